#pragma once

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace roomtest {

// A hostile client that starts ENet handshakes and never finishes them: raw CONNECT datagrams
// from one loopback address, each with its own connection id, resent on request and never
// acknowledged.
class HandshakeFlood {
public:
    // from: a loopback address of the sender (127.0.0.2, ...); port: the server's.
    HandshakeFlood(const std::string& from, std::uint16_t port, int connections) : count_(connections) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        bound_ = socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        server_.sin_family = AF_INET;
        server_.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &server_.sin_addr);
    }
    ~HandshakeFlood() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    HandshakeFlood(const HandshakeFlood&) = delete;
    HandshakeFlood& operator=(const HandshakeFlood&) = delete;

    bool Bound() const { return bound_; }

    // Sends every CONNECT (again: the same connection ids, as a client's retransmission would), and
    // throws away whatever the server answered.
    void Send() {
        for (int i = 0; i < count_; ++i) {
            const std::vector<std::uint8_t> d = Connect(static_cast<std::uint32_t>(i));
            ::sendto(socket_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&server_),
                     sizeof server_);
        }
        std::uint8_t sink[2048];
        while (::recv(socket_, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }

private:
    static std::vector<std::uint8_t> Connect(std::uint32_t id) {
        std::vector<std::uint8_t> d(4 + sizeof(ENetProtocolConnect));
        const enet_uint16 peerId = ENET_HOST_TO_NET_16(ENET_PROTOCOL_MAXIMUM_PEER_ID);
        std::memcpy(d.data(), &peerId, 2);  // no sent time, no compression: a two-byte header
        ENetProtocolConnect c{};
        c.header.command = static_cast<enet_uint8>(static_cast<int>(ENET_PROTOCOL_COMMAND_CONNECT) |
                                                   static_cast<int>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
        c.header.channelID = 0xFF;
        c.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
        c.outgoingPeerID = ENET_HOST_TO_NET_16(static_cast<enet_uint16>(id & 0xFFF));
        c.incomingSessionID = 0xFF;
        c.outgoingSessionID = 0xFF;
        c.mtu = ENET_HOST_TO_NET_32(1400);
        c.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
        c.channelCount = ENET_HOST_TO_NET_32(2);
        c.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
        c.packetThrottleAcceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
        c.packetThrottleDeceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
        c.connectID = ENET_HOST_TO_NET_32(0x5eed0000u + id);
        std::memcpy(d.data() + 2, &c, sizeof c);
        d.resize(2 + sizeof c);
        return d;
    }

    int socket_ = -1;
    bool bound_ = false;
    int count_;
    sockaddr_in server_{};
};

}  // namespace roomtest

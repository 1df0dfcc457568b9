/*
 * Builds protocol messages and drives one ENet connection to a server on loopback, with none of
 * the room client's own logic in between. The constructor only starts the connection, so a test
 * calls WaitConnected before Send. Incoming events are handled only while Pump runs, directly or
 * through the two Wait methods. Pump turns them into the connected and closed flags, the cause and
 * the list of received messages, which CountReceived and HasReceived then search.
 */
#pragma once

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/EnetSupport.h"
#include "platform/room/Protocol.h"

namespace roomtest {

using room::protocol::Kind;

// The writer takes count before any field is written, so the caller states it up front and keeps
// it in step with the callback: Hello writes one Int and four Strs and passes 5.
inline room::Bytes Message(Kind kind, const std::function<void(room::MessageWriter&)>& fields,
                           std::uint32_t count) {
    room::MessageWriter w(static_cast<std::uint8_t>(kind), count);
    fields(w);
    return w.Take();
}

inline room::Bytes Hello(const std::string& version = "1.0", const std::string& userId = "") {
    return Message(
        Kind::Hello,
        [&](room::MessageWriter& w) {
            w.Int(room::protocol::kVersion).Str("boardgames").Str(version).Str(userId).Str("raw");
        },
        5);
}

// A bare ENet connection that sends whatever bytes it is given.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) {
        room::EnsureEnetInitialized();
        host_ = enet_host_create(nullptr, 1, room::protocol::kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer_ = enet_host_connect(host_, &address, room::protocol::kChannelCount, 0);
    }
    ~RawPeer() {
        // Tells the server at once, without waiting for an answer that nobody would pump for. A
        // peer that never connected or is already closed has nobody to tell.
        if (peer_ && connected_ && !closed_)
            enet_peer_disconnect_now(peer_, 0);
        enet_host_destroy(host_);
    }

    bool WaitConnected(int timeoutMs = 2000) {
        return Pump([&] { return connected_; }, timeoutMs);
    }
    void Send(const room::Bytes& bytes) {
        // ENet copies the bytes into the packet, so the caller's buffer may go away after the
        // call. Without the flush the packet would wait for the next Pump.
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    // Waits for the server to close the connection; its reason is then in cause().
    bool WaitClosed(int timeoutMs = 2000) {
        return Pump([&] { return closed_; }, timeoutMs);
    }
    // The condition is tested between rounds of events and once more at the end, so one that comes
    // true in the last round still counts.
    bool Pump(const std::function<bool()>& done, int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done() && std::chrono::steady_clock::now() < until) {
            ENetEvent event;
            // Waits up to 1 ms for each event, which also keeps the outer loop from spinning while
            // the connection is quiet. After a disconnect the host is no longer serviced.
            while (!closed_ && enet_host_service(host_, &event, 1) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    connected_ = true;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    // Copied out first, because the data goes away with the packet.
                    received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                }
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    closed_ = true;
                    // The number the other side passed with its disconnect; ENet gives 0 when the
                    // connection timed out instead.
                    cause = static_cast<room::DisconnectCause>(event.data);
                }
            }
        }
        return done();
    }
    std::size_t CountReceived(Kind kind) const {
        std::size_t n = 0;
        for (const room::Bytes& b : received) {
            // The empty check comes first, so the reader is never built on a message without a
            // kind byte.
            n += !b.empty() &&
                 room::MessageReader(b.data(), b.size()).Kind() == static_cast<std::uint8_t>(kind);
        }
        return n;
    }
    bool HasReceived(Kind kind) const {
        for (const room::Bytes& b : received) {
            if (!b.empty() &&
                room::MessageReader(b.data(), b.size()).Kind() == static_cast<std::uint8_t>(kind))
                return true;
        }
        return false;
    }

    room::DisconnectCause cause = room::DisconnectCause::None;
    std::vector<room::Bytes> received;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool closed_ = false;
};

}  // namespace roomtest

// room-attack: hostile load on a room server on loopback, to measure what the server holds and
// what other rooms still get meanwhile. Bounded in count and time; prints one JSON line.
#include <CLI/CLI.hpp>

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/EnetSupport.h"
#include "platform/room/Protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
using room::protocol::Kind;

room::Bytes Message(Kind kind, std::uint32_t fields, const std::function<void(room::MessageWriter&)>& write) {
    room::MessageWriter w(static_cast<std::uint8_t>(kind), fields);
    write(w);
    return w.Take();
}

room::Bytes Hello() {
    return Message(Kind::Hello, 5, [](room::MessageWriter& w) {
        w.Int(room::protocol::kVersion).Str("room-bench").Str("bench").Str("").Str("attacker");
    });
}

// One UDP socket with any number of ENet connections to the server.
struct Socket {
    ENetHost* host = nullptr;
    std::vector<ENetPeer*> peers;
    int connected = 0;
    int closed = 0;
    std::int64_t received = 0;

    Socket(const ENetAddress& server, std::size_t connections) {
        host = enet_host_create(nullptr, connections, room::protocol::kChannelCount, 0, 0);
        for (std::size_t i = 0; host && i < connections; ++i)
            peers.push_back(enet_host_connect(host, &server, room::protocol::kChannelCount, 0));
    }
    ~Socket() {
        if (host)
            enet_host_destroy(host);
    }
    void Service(int waitMs = 0) {
        ENetEvent e;
        while (host && enet_host_service(host, &e, static_cast<enet_uint32>(waitMs)) > 0) {
            waitMs = 0;
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                ++connected;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                ++closed;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                ++received;
                enet_packet_destroy(e.packet);
            }
        }
    }
    static void Send(ENetPeer* peer, const room::Bytes& b) {
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string server = "127.0.0.1:5055";
    std::string mode = "silent";
    int seconds = 10;
    int count = 4000;
    CLI::App app{
        "room-attack: hostile clients against a room server on loopback, for measurements.\n"
        "Modes: silent (COUNT connections from two sockets that never say hello), rooms (one client\n"
        "creating and leaving rooms as fast as it can), slow (one sender and COUNT peers that read\n"
        "once a second), flood (COUNT clients sending 64 KB messages of 65,000 empty elements).\n"
        "Prints {\"mode\":...,\"held\":connections still open at the end,...} as JSON."};
    app.add_option("--server", server, "Room server address, HOST:PORT (loopback)")->capture_default_str();
    app.add_option("--mode", mode, "silent, rooms, slow or flood")
        ->check(CLI::IsMember({"silent", "rooms", "slow", "flood"}))
        ->capture_default_str();
    app.add_option("--seconds", seconds, "How long the attack lasts")
        ->check(CLI::Range(1, 300))
        ->capture_default_str();
    app.add_option("--count", count, "Connections (silent), readers (slow) or flooders (flood)")
        ->check(CLI::Range(1, 4000))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    room::EnsureEnetInitialized();
    std::string host;
    std::uint16_t port = 0;
    if (!room::ParseHostPort(server, &host, &port) || (host != "127.0.0.1" && host != "localhost")) {
        std::fprintf(stderr, "room-attack: only a loopback server (127.0.0.1:PORT) is attacked\n");
        return 2;
    }
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::int64_t actions = 0;
    std::vector<std::unique_ptr<Socket>> sockets;

    if (mode == "silent") {
        sockets.push_back(std::make_unique<Socket>(address, count / 2));
        sockets.push_back(std::make_unique<Socket>(address, count - count / 2));
        while (Clock::now() < until) {
            for (auto& s : sockets)
                s->Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else if (mode == "rooms") {
        sockets.push_back(std::make_unique<Socket>(address, 1));
        Socket& s = *sockets.back();
        while (s.connected == 0 && Clock::now() < until)
            s.Service(5);
        Socket::Send(s.peers[0], Hello());
        room::RoomOptions options;
        options.emptyRoomTtlMs = 300000;
        options.customProperties["blob"] = room::Value(std::string(60000, 'p'));
        while (Clock::now() < until && s.closed == 0) {
            room::MessageWriter create(static_cast<std::uint8_t>(Kind::CreateRoom), 2);
            create.Str("");
            room::protocol::Write(create, options);
            Socket::Send(s.peers[0], create.Take());
            Socket::Send(s.peers[0],
                         Message(Kind::LeaveRoom, 1, [](room::MessageWriter& w) { w.Bool(false); }));
            actions += 1;
            s.Service();
            if (actions % 64 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else if (mode == "slow") {
        sockets.push_back(std::make_unique<Socket>(address, 1));  // the sender
        for (int i = 0; i < count; ++i)
            sockets.push_back(std::make_unique<Socket>(address, 1));
        for (int i = 0; i < 200; ++i) {
            for (auto& s : sockets)
                s->Service(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (auto& s : sockets) {
            Socket::Send(s->peers[0], Hello());
            Socket::Send(s->peers[0], Message(Kind::JoinOrCreateRoom, 2, [](room::MessageWriter& w) {
                             w.Str("slow-attack");
                             room::protocol::Write(w, room::RoomOptions{});
                         }));
            s->Service(5);
        }
        const room::Bytes event = Message(Kind::RaiseEvent, 3, [](room::MessageWriter& w) {
            w.Int(1).Arr({room::Value(std::string(1000, 'e'))}).Int(0);
        });
        auto lastRead = Clock::now();
        while (Clock::now() < until) {
            Socket::Send(sockets[0]->peers[0], event);
            ++actions;
            sockets[0]->Service();
            if (Clock::now() - lastRead > std::chrono::seconds(1)) {
                for (std::size_t i = 1; i < sockets.size(); ++i)
                    sockets[i]->Service();
                lastRead = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    } else {
        for (int i = 0; i < count; ++i)
            sockets.push_back(std::make_unique<Socket>(address, 1));
        const room::Bytes heavy = Message(Kind::RaiseEvent, 3, [](room::MessageWriter& w) {
            w.Int(1).Arr(room::Value::Array(65000, room::Value(room::Value::Array{}))).Int(0);
        });
        std::vector<bool> said(sockets.size(), false);
        while (Clock::now() < until) {
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                Socket& s = *sockets[i];
                s.Service();
                if (s.closed > 0) {
                    // Cut off: come back with a new connection, as an attacker would.
                    sockets[i] = std::make_unique<Socket>(address, 1);
                    said[i] = false;
                    continue;
                }
                if (s.connected > 0 && !said[i]) {
                    Socket::Send(s.peers[0], Hello());
                    Socket::Send(s.peers[0], Message(Kind::JoinOrCreateRoom, 2, [](room::MessageWriter& w) {
                                     w.Str("flood-attack");
                                     room::protocol::Write(w, room::RoomOptions{});
                                 }));
                    said[i] = true;
                }
                if (said[i]) {
                    Socket::Send(s.peers[0], heavy);
                    ++actions;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int held = 0;
    for (auto& s : sockets) {
        s->Service();
        held += s->connected - s->closed;
    }
    std::printf("{\"mode\":\"%s\",\"held\":%d,\"actions\":%lld}\n", mode.c_str(), held,
                static_cast<long long>(actions));
    return 0;
}

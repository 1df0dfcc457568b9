// room-attack: hostile load on a room server on loopback, to measure what the server holds and
// what other rooms still get meanwhile. Bounded in count and time; prints one JSON line.
#include <CLI/CLI.hpp>

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/EnetSupport.h"
#include "platform/room/Protocol.h"
#include "tests/room/HandshakeFlood.h"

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

// A hello as this user, with a ticket from the matchmaker (empty: none), which names the user.
room::Bytes HelloAs(const std::string& user, const std::string& ticket) {
    return Message(Kind::Hello, 7, [&](room::MessageWriter& w) {
        w.Int(room::protocol::kVersion)
            .Str("room-bench")
            .Str("bench")
            .Str(user)
            .Str("attacker")
            .Str("")
            .Str(ticket);
    });
}

room::Bytes Create(const std::string& name, const room::RoomOptions& options) {
    room::MessageWriter w(static_cast<std::uint8_t>(Kind::CreateRoom), 2);
    w.Str(name);
    room::protocol::Write(w, options);
    return w.Take();
}

room::Bytes Leave() {
    return Message(Kind::LeaveRoom, 1, [](room::MessageWriter& w) { w.Bool(false); });
}

std::string Loopback(int i) {
    return "127.0.0." + std::to_string(i);
}

// One UDP socket with any number of ENet connections to the server.
struct Socket {
    ENetHost* host = nullptr;
    std::vector<ENetPeer*> peers;
    int connected = 0;
    int closed = 0;
    std::int64_t received = 0;
    bool keepRedirects = false;
    std::vector<std::pair<std::string, std::string>> redirects;  // address, ticket

    // from: the loopback address to send from (empty: any).
    Socket(const ENetAddress& server, std::size_t connections, const std::string& from = {}) {
        ENetAddress local{};
        if (!from.empty())
            enet_address_set_host_ip(&local, from.c_str());
        host = enet_host_create(from.empty() ? nullptr : &local, connections, room::protocol::kChannelCount,
                                0, 0);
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
                if (keepRedirects && room::protocol::PeekKind(e.packet->data, e.packet->dataLength) ==
                                         static_cast<int>(Kind::Redirect)) {
                    const room::MessageReader m(e.packet->data, e.packet->dataLength);
                    redirects.emplace_back(room::codec::ReadString(m.Field(0), 256),
                                           room::codec::ReadString(m.Field(1), 4096));
                }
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
        "once a second), flood (COUNT clients sending 64 KB messages of 65,000 empty elements),\n"
        "handshakes (COUNT unfinished ENet handshakes from each of five addresses, resent every 3 s),\n"
        "random (2,000 empty rooms made from 40 addresses, following redirects to room nodes, then COUNT "
        "clients asking 200 random joins a\n"
        "second each), reconnect (one address, 127.0.0.2, making rooms and coming back on a new\n"
        "connection after every twenty) and names (COUNT clients asking named creates as fast as they can: "
        "run it against\n"
        "--nodes N, where names are reserved in the directory).\n"
        "Prints {\"mode\":...,\"held\":connections still open at the end,...} as JSON."};
    app.add_option("--server", server, "Room server address, HOST:PORT (loopback)")->capture_default_str();
    app.add_option("--mode", mode, "silent, rooms, slow, flood, handshakes, random, reconnect or names")
        ->check(
            CLI::IsMember({"silent", "rooms", "slow", "flood", "handshakes", "random", "reconnect", "names"}))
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
    std::int64_t answered = 0;    // random: answers the askers got
    std::int64_t reconnects = 0;  // reconnect: connections made anew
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
    } else if (mode == "handshakes") {
        std::vector<std::unique_ptr<roomtest::HandshakeFlood>> senders;
        for (int a = 0; a < 5; ++a)
            senders.push_back(std::make_unique<roomtest::HandshakeFlood>(Loopback(2 + a), port, count));
        while (Clock::now() < until) {
            const auto round = Clock::now();
            for (auto& h : senders) {
                h->Send();
                actions += count;
            }
            while (Clock::now() < until && Clock::now() - round < std::chrono::seconds(3))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else if (mode == "random") {
        // The rooms: 250 connections from 40 addresses, each making 8 empty rooms that wait 300 s.
        room::RoomOptions empty;
        empty.emptyRoomTtlMs = 300000;
        empty.customProperties["mode"] = room::Value("quick");
        empty.propertiesListedInLobby = {"mode"};
        // With room nodes the creates are sent on to a node: the maker follows, as a client would.
        std::vector<std::unique_ptr<Socket>> makers;
        std::vector<std::unique_ptr<Socket>> onNodes;
        for (int i = 0; i < 400; ++i) {
            makers.push_back(std::make_unique<Socket>(address, 1, Loopback(10 + i % 40)));
            makers.back()->keepRedirects = true;
        }
        const auto madeBy = Clock::now() + std::chrono::seconds(5);
        std::vector<int> step(makers.size(), 0);
        while (Clock::now() < madeBy) {
            for (std::size_t i = 0; i < makers.size(); ++i) {
                Socket& m = *makers[i];
                m.Service();
                for (const auto& [to, ticket] : m.redirects) {
                    std::string host;
                    std::uint16_t nodePort = 0;
                    // An address without a host means the host of the matchmaker.
                    if (!room::ParseHostPort(to.starts_with(":") ? "127.0.0.1" + to : to, &host, &nodePort))
                        continue;
                    ENetAddress node = address;
                    node.port = nodePort;
                    onNodes.push_back(
                        std::make_unique<Socket>(node, 1, Loopback(10 + static_cast<int>(i) % 40)));
                    onNodes.back()->redirects.emplace_back("maker" + std::to_string(i),
                                                           ticket);  // what it will say
                }
                m.redirects.clear();
                if (m.connected == 0 || step[i] >= 6)
                    continue;
                if (step[i] == 0)
                    Socket::Send(m.peers[0], HelloAs("maker" + std::to_string(i), ""));
                else
                    Socket::Send(m.peers[0], Create("", empty)), Socket::Send(m.peers[0], Leave());
                ++step[i];
            }
            for (auto& n : onNodes) {
                n->Service();
                if (n->connected > 0 && !n->redirects.empty()) {
                    Socket::Send(n->peers[0],
                                 HelloAs(n->redirects.front().first, n->redirects.front().second));
                    Socket::Send(n->peers[0], Create("", empty));
                    Socket::Send(n->peers[0], Leave());
                    n->redirects.clear();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (auto& m : makers)
            sockets.push_back(std::move(m));
        for (auto& n : onNodes)
            sockets.push_back(std::move(n));
        // The askers: random joins no room matches, each a pass over every room where rooms are not indexed.
        const room::Bytes ask = Message(Kind::JoinRandomRoom, 2, [](room::MessageWriter& w) {
            w.Map({{"mode", room::Value("master")}}).Int(0);
        });
        std::vector<std::unique_ptr<Socket>> askers;
        for (int i = 0; i < count; ++i)
            askers.push_back(std::make_unique<Socket>(address, 1, Loopback(60 + i % 40)));
        std::vector<bool> said(askers.size(), false);
        auto next = Clock::now();
        while (Clock::now() < until) {
            for (std::size_t i = 0; i < askers.size(); ++i) {
                Socket& a = *askers[i];
                a.Service();
                if (a.connected > 0 && !said[i]) {
                    Socket::Send(a.peers[0], Hello());
                    said[i] = true;
                } else if (said[i] && a.closed == 0) {
                    Socket::Send(a.peers[0], ask);
                    ++actions;
                }
            }
            next += std::chrono::milliseconds(5);  // 200 a second each
            std::this_thread::sleep_until(next);
        }
        for (auto& a : askers) {
            a->Service(0);
            answered += a->received;
        }
        for (auto& a : askers)
            sockets.push_back(std::move(a));
    } else if (mode == "reconnect") {
        // Twenty rooms a connection, left empty to wait 300 s; then a new connection, as if that started
        // afresh.
        room::RoomOptions empty;
        empty.emptyRoomTtlMs = 300000;
        while (Clock::now() < until) {
            Socket s(address, 1, Loopback(2));
            while (s.connected == 0 && s.closed == 0 && Clock::now() < until)
                s.Service(1);
            if (s.connected == 0)
                continue;
            Socket::Send(s.peers[0], Hello());
            for (int i = 0; i < 20; ++i) {
                Socket::Send(s.peers[0], Create("", empty));
                Socket::Send(s.peers[0], Leave());
                ++actions;
            }
            for (int i = 0; i < 20; ++i)
                s.Service(1);
            ++reconnects;
        }
    } else if (mode == "names") {
        for (int i = 0; i < count; ++i)
            sockets.push_back(std::make_unique<Socket>(address, 1, Loopback(10 + i % 40)));
        std::vector<bool> said(sockets.size(), false);
        std::uint64_t n = 0;
        while (Clock::now() < until) {
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                Socket& s = *sockets[i];
                s.Service();
                if (s.connected > 0 && !said[i]) {
                    Socket::Send(s.peers[0], Hello());
                    said[i] = true;
                } else if (said[i] && s.closed == 0) {
                    Socket::Send(s.peers[0],
                                 Create("code" + std::to_string(n++) + "_snl", room::RoomOptions{}));
                    ++actions;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    std::printf("{\"mode\":\"%s\",\"held\":%d,\"actions\":%lld,\"answered\":%lld,\"reconnects\":%lld}\n",
                mode.c_str(), held, static_cast<long long>(actions), static_cast<long long>(answered),
                static_cast<long long>(reconnects));
    return 0;
}

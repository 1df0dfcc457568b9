// The room service spread over room nodes: threads of one process, and processes that share a
// directory in a real Redis server, on loopback; and what the operator's status says of their rooms.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/room/EnetClient.h"
#include "server/nodes/Ticket.h"
#include "tests/room/PlayerSettings.h"
#include "tests/room/RawPeer.h"
#include "tests/room/Recorder.h"
#include "tests/room/RedisServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"

namespace roomtest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A server with no backend unless args ask for one.
std::vector<std::string> WithoutBackendUnlessAsked(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--http") == args.end())
        args.insert(args.end(), {"--http", "none"});
    return args;
}

testsupport::ChildProcess StartServer(std::vector<std::string> args) {
    args = WithoutBackendUnlessAsked(std::move(args));
    testsupport::RunOptions options;
    options.mergeOutput = true;
    return testsupport::ChildProcess(testsupport::BuiltBinary("boardgames-server"), args, options);
}

std::string Loopback(std::uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

std::uint16_t PortOf(const std::string& address) {
    return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

// Serves every client until done() holds or the time is up.
bool PumpAll(const std::vector<room::EnetClient*>& clients, const std::function<bool()>& done,
             int timeoutMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        for (room::EnetClient* c : clients)
            c->Service();
        if (done())
            return true;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return false;
}

// A room client with its notices written down.
struct Player {
    explicit Player(const std::string& nick) : nick(nick), record(client) {}
    bool Connect(std::uint16_t frontPort) {
        room::ConnectSettings s = PlayerSettings(nick, Loopback(frontPort));
        s.userId = nick;
        s.sessionToken = token;
        return client.Connect(s) && PumpAll({&client}, [&] { return client.IsConnectedAndReady(); });
    }
    std::uint16_t Port() const { return PortOf(client.LinkAddress()); }

    std::string nick;
    std::string token;  // its backend session, where the server runs a backend
    room::EnetClient client;
    Recorder record;
};

room::RoomOptions KeptPlaces() {
    room::RoomOptions o;
    o.playerTtlMs = 60000;
    o.emptyRoomTtlMs = 60000;
    return o;
}

// a and b exchange an event each way.
void ExpectTheyPlay(Player& a, Player& b) {
    const std::size_t aHad = a.record.events.size();
    const std::size_t bHad = b.record.events.size();
    ASSERT_TRUE(a.client.RaiseEvent(7, {room::Value(1)}));
    ASSERT_TRUE(b.client.RaiseEvent(7, {room::Value(2)}));
    ASSERT_TRUE(PumpAll({&a.client, &b.client},
                        [&] { return a.record.events.size() > aHad && b.record.events.size() > bHad; }))
        << a.record.Joined() << " | " << b.record.Joined();
    EXPECT_EQ(a.record.events.back().content[0].AsInt(), 2);
    EXPECT_EQ(b.record.events.back().content[0].AsInt(), 1);
}

TEST(RoomNodes, ThreadsOfOneProcessServeRoomsOnTheirOwnPorts) {
    const std::uint16_t front = testsupport::FreeLoopbackPort();
    testsupport::ChildProcess server =
        StartServer({"--listen", Loopback(front), "--nodes", "3", "--node-fill-rooms", "0"});
    ASSERT_TRUE(server.WaitForOutput("listening on " + Loopback(front))) << server.Output();

    // Three creators land on three nodes, none of them the matchmaker's port.
    std::vector<std::unique_ptr<Player>> creators;
    std::set<std::uint16_t> ports;
    for (int i = 0; i < 3; ++i) {
        creators.push_back(std::make_unique<Player>("creator" + std::to_string(i)));
        Player& c = *creators.back();
        ASSERT_TRUE(c.Connect(front)) << c.record.Joined();
        room::RoomOptions o = KeptPlaces();
        o.customProperties["table"] = room::Value(i);
        o.propertiesListedInLobby = {"table"};
        ASSERT_TRUE(c.client.CreateRoom("threads" + std::to_string(i), o));
        ASSERT_TRUE(PumpAll({&c.client}, [&] { return c.client.InRoom(); })) << c.record.Joined();
        EXPECT_NE(c.Port(), front);
        ports.insert(c.Port());
    }
    EXPECT_EQ(ports.size(), 3u) << "each room on the least-loaded node";

    // A named join and a random join reach the creator's node, and the players hear each other.
    Player named("named"), random("random");
    ASSERT_TRUE(named.Connect(front));
    ASSERT_TRUE(named.client.JoinRoom("threads1"));
    ASSERT_TRUE(PumpAll({&named.client, &creators[1]->client}, [&] { return named.client.InRoom(); }))
        << named.record.Joined();
    EXPECT_EQ(named.Port(), creators[1]->Port());
    ASSERT_NO_FATAL_FAILURE(ExpectTheyPlay(*creators[1], named));

    ASSERT_TRUE(random.Connect(front));
    ASSERT_TRUE(random.client.JoinRandomRoom({{"table", room::Value(2)}}));
    ASSERT_TRUE(PumpAll({&random.client}, [&] { return random.client.InRoom(); })) << random.record.Joined();
    EXPECT_EQ(random.client.CurrentRoom()->name, "threads2");
    EXPECT_EQ(random.Port(), creators[2]->Port());
    ASSERT_NO_FATAL_FAILURE(ExpectTheyPlay(*creators[2], random));

    // A player whose connection dropped rejoins through the matchmaker and finds its node again.
    named.client.Disconnect();
    ASSERT_TRUE(PumpAll({&named.client, &creators[1]->client}, [&] {
        return creators[1]->record.Has("player-left:2:inactive");
    })) << creators[1]->record.Joined();
    ASSERT_TRUE(named.client.RejoinRoom("threads1"));
    ASSERT_TRUE(PumpAll({&named.client, &creators[1]->client}, [&] { return named.client.InRoom(); }))
        << named.record.Joined();
    EXPECT_EQ(named.Port(), creators[1]->Port());
    EXPECT_EQ(named.client.Settings().serverAddress, Loopback(front)) << "the matchmaker stays its server";
    ASSERT_NO_FATAL_FAILURE(ExpectTheyPlay(*creators[1], named));

    // A random join never sends a player back to a room where it holds a place: the next oldest one.
    Player& leaver = *creators[0];
    ASSERT_TRUE(leaver.client.LeaveRoom(true));
    ASSERT_TRUE(PumpAll({&leaver.client}, [&] { return leaver.record.Has("left-room"); }));
    ASSERT_TRUE(leaver.client.JoinRandomRoom());
    ASSERT_TRUE(PumpAll({&leaver.client}, [&] { return leaver.client.InRoom(); })) << leaver.record.Joined();
    EXPECT_EQ(leaver.client.CurrentRoom()->name, "threads1");
    EXPECT_EQ(leaver.Port(), creators[1]->Port());

    // A join of a room that does not exist fails as it always did.
    Player lost("lost");
    ASSERT_TRUE(lost.Connect(front));
    ASSERT_TRUE(lost.client.JoinRoom("nowhere"));
    ASSERT_TRUE(PumpAll({&lost.client}, [&] { return lost.record.HasPrefix("join-failed"); }));
    EXPECT_TRUE(lost.record.Has("join-failed:GameDoesNotExist")) << lost.record.Joined();

    server.Signal(SIGUSR1);
    EXPECT_TRUE(server.WaitForOutput("counters: rooms=3 rooms_created=3")) << server.Output();
}

// Two players join-or-create one name: the first is sent to a node, and the second asks before the
// first has arrived there. One makes the room and the other joins it, as with one service.
TEST(RoomNodes, AJoinOrCreateMeetsTheOneStillOnItsWayToTheNode) {
    const std::uint16_t front = testsupport::FreeLoopbackPort();
    testsupport::ChildProcess server = StartServer({"--listen", Loopback(front), "--nodes", "2"});
    ASSERT_TRUE(server.WaitForOutput("listening on " + Loopback(front))) << server.Output();

    Player first("first"), second("second");
    ASSERT_TRUE(first.Connect(front));
    ASSERT_TRUE(second.Connect(front));
    ASSERT_TRUE(first.client.JoinOrCreateRoom("meeting", KeptPlaces()));
    first.client.Service();  // the request leaves; its redirect waits unread
    std::this_thread::sleep_for(milliseconds(200));

    ASSERT_TRUE(second.client.JoinOrCreateRoom("meeting", KeptPlaces()));
    ASSERT_TRUE(PumpAll({&second.client},
                        [&] { return second.client.InRoom() || second.record.HasPrefix("join-failed"); }))
        << second.record.Joined();
    ASSERT_TRUE(second.client.InRoom()) << second.record.Joined();

    ASSERT_TRUE(PumpAll({&first.client, &second.client},
                        [&] { return first.client.InRoom() || first.record.HasPrefix("join-failed"); }));
    ASSERT_TRUE(first.client.InRoom()) << first.record.Joined();
    EXPECT_EQ(first.Port(), second.Port());
    ASSERT_NO_FATAL_FAILURE(ExpectTheyPlay(first, second));
}

// New rooms gather on one node, but not on a node whose connections reach half of what it takes:
// the players still to join its rooms need the places.
TEST(RoomNodes, ANodeHalfFullOfConnectionsGetsNoMoreRooms) {
    const std::uint16_t front = testsupport::FreeLoopbackPort();
    testsupport::ChildProcess server = StartServer(
        {"--listen", Loopback(front), "--nodes", "2", "--max-clients", "4", "--node-heartbeat-ms", "50"});
    ASSERT_TRUE(server.WaitForOutput("listening on " + Loopback(front))) << server.Output();

    Player a("a"), b("b"), c("c");
    ASSERT_TRUE(a.Connect(front));
    ASSERT_TRUE(a.client.CreateRoom("first", KeptPlaces()));
    ASSERT_TRUE(PumpAll({&a.client}, [&] { return a.client.InRoom(); })) << a.record.Joined();
    ASSERT_TRUE(b.Connect(front));
    ASSERT_TRUE(b.client.JoinRoom("first"));
    ASSERT_TRUE(PumpAll({&a.client, &b.client}, [&] { return b.client.InRoom(); })) << b.record.Joined();
    // Heartbeats say so, and the matchmaker reads them.
    PumpAll(
        {&a.client, &b.client}, [] { return false; }, 600);

    ASSERT_TRUE(c.Connect(front));
    ASSERT_TRUE(c.client.CreateRoom("second", KeptPlaces()));
    ASSERT_TRUE(PumpAll({&a.client, &b.client, &c.client}, [&] { return c.client.InRoom(); }))
        << c.record.Joined();
    EXPECT_EQ(a.Port(), b.Port());
    EXPECT_NE(c.Port(), a.Port()) << "a node holding 2 of its 4 connections";
}

constexpr const char* kSecret = "a test secret of the room nodes, not a real one";

// One matchmaker front and two room nodes, each a process, sharing a directory in Redis.
class RoomNodeProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        if (RedisServer::Binary().empty())
            GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
        redis_ = std::make_unique<RedisServer>();
        ASSERT_TRUE(redis_->Ready()) << redis_->Output();
        secretFile_ = dir_ / "node-secret";
        std::ofstream(secretFile_) << kSecret << "\n";
        std::filesystem::permissions(secretFile_, std::filesystem::perms::owner_read);
        // The nodes first, so that the front knows both from its first look at the directory.
        for (const char* id : {"a", "b"}) {
            const std::uint16_t port = testsupport::FreeLoopbackPort();
            nodePorts_[id] = port;
            nodes_[id] = Start({"--role", "node", "--node-id", id, "--listen", Loopback(port)});
            ASSERT_TRUE(nodes_[id]->WaitForOutput("room node " + std::string(id) + " serves at"))
                << nodes_[id]->Output();
        }
        frontPort_ = testsupport::FreeLoopbackPort();
        // Each room to the least-loaded node, so that the rooms of a test play on both nodes.
        std::vector<std::string> front = {
            "--role", "front", "--listen", Loopback(frontPort_), "--node-fill-rooms", "0"};
        for (const std::string& a : FrontArgs())
            front.push_back(a);
        front_ = Start(front);
        ASSERT_TRUE(front_->WaitForOutput("listening on " + Loopback(frontPort_))) << front_->Output();
    }
    // What else the front runs with.
    virtual std::vector<std::string> FrontArgs() { return {}; }

    std::unique_ptr<testsupport::ChildProcess> Start(std::vector<std::string> args) {
        args = WithoutBackendUnlessAsked(std::move(args));
        args.insert(args.end(), {"--redis", redis_->Address(), "--node-secret-file", secretFile_,
                                 "--node-heartbeat-ms", "200", "--node-expiry-ms", "1000"});
        testsupport::RunOptions options;
        options.mergeOutput = true;
        return std::make_unique<testsupport::ChildProcess>(testsupport::BuiltBinary("boardgames-server"),
                                                           args, options);
    }

    // A player in a new room of this name, on whichever node the matchmaker chose.
    void Create(Player& p, const std::string& room, const room::RoomOptions& options = KeptPlaces()) {
        ASSERT_TRUE(p.Connect(frontPort_)) << p.record.Joined();
        ASSERT_TRUE(p.client.CreateRoom(room, options));
        ASSERT_TRUE(PumpAll({&p.client}, [&] { return p.client.InRoom(); })) << p.record.Joined();
    }
    void Join(Player& p, Player& creator, const std::string& room) {
        ASSERT_TRUE(p.Connect(frontPort_)) << p.record.Joined();
        ASSERT_TRUE(p.client.JoinRoom(room));
        ASSERT_TRUE(PumpAll({&p.client, &creator.client}, [&] { return p.client.InRoom(); }))
            << p.record.Joined();
        EXPECT_EQ(p.Port(), creator.Port());
    }

    testsupport::TempDir dir_{"bg-room-nodes"};
    std::unique_ptr<RedisServer> redis_;
    std::string secretFile_;
    std::uint16_t frontPort_ = 0;
    std::unique_ptr<testsupport::ChildProcess> front_;
    std::map<std::string, std::uint16_t> nodePorts_;
    std::map<std::string, std::unique_ptr<testsupport::ChildProcess>> nodes_;
};

TEST_F(RoomNodeProcesses, RoomsLandOnBothNodesAndANameIsTakenOnce) {
    Player a("a"), b("b");
    ASSERT_NO_FATAL_FAILURE(Create(a, "first"));
    ASSERT_NO_FATAL_FAILURE(Create(b, "second"));
    EXPECT_EQ((std::set<std::uint16_t>{a.Port(), b.Port()}),
              (std::set<std::uint16_t>{nodePorts_["a"], nodePorts_["b"]}));

    // Two creates of one name at once, each asked of another node (a and b stay on their nodes when they
    // leave): one room, and the other hears the name is taken.
    ASSERT_TRUE(a.client.LeaveRoom(false));
    ASSERT_TRUE(b.client.LeaveRoom(false));
    ASSERT_TRUE(PumpAll({&a.client, &b.client},
                        [&] { return a.record.Has("left-room") && b.record.Has("left-room"); }));
    ASSERT_TRUE(a.client.CreateRoom("contested"));
    ASSERT_TRUE(b.client.CreateRoom("contested"));
    ASSERT_TRUE(PumpAll({&a.client, &b.client},
                        [&] {
                            return (a.client.InRoom() || a.record.HasPrefix("create-failed")) &&
                                   (b.client.InRoom() || b.record.HasPrefix("create-failed"));
                        }))
        << a.record.Joined() << " | " << b.record.Joined();
    EXPECT_NE(a.client.InRoom(), b.client.InRoom()) << a.record.Joined() << " | " << b.record.Joined();
    Recorder& loser = a.client.InRoom() ? b.record : a.record;
    EXPECT_TRUE(loser.Has("create-failed:GameIdAlreadyExists")) << loser.Joined();

    // A random join through the front finds the room that one node lists, with its properties.
    Player lister("lister"), seeker("seeker");
    room::RoomOptions listed = KeptPlaces();
    listed.customProperties = {{"mode", room::Value("quick")}, {"stake", room::Value(50)}};
    listed.propertiesListedInLobby = {"mode"};
    ASSERT_NO_FATAL_FAILURE(Create(lister, "listed", listed));
    ASSERT_TRUE(seeker.Connect(frontPort_));
    ASSERT_TRUE(seeker.client.JoinRandomRoom({{"mode", room::Value("quick")}}));
    ASSERT_TRUE(PumpAll({&seeker.client, &lister.client}, [&] { return seeker.client.InRoom(); }))
        << seeker.record.Joined();
    EXPECT_EQ(seeker.client.CurrentRoom()->name, "listed");
    EXPECT_EQ(seeker.Port(), lister.Port());
    ASSERT_NO_FATAL_FAILURE(ExpectTheyPlay(lister, seeker));
    // A property that is not listed for the lobby matches nothing.
    Player picky("picky");
    ASSERT_TRUE(picky.Connect(frontPort_));
    ASSERT_TRUE(picky.client.JoinRandomRoom({{"stake", room::Value(50)}}));
    ASSERT_TRUE(PumpAll({&picky.client}, [&] { return picky.record.HasPrefix("random-failed"); }));
    EXPECT_TRUE(picky.record.Has("random-failed:NoMatchFound")) << picky.record.Joined();
}

TEST_F(RoomNodeProcesses, AKilledNodeLeavesTheOtherNodesRoomsPlaying) {
    Player a1("a1"), a2("a2"), b1("b1"), b2("b2");
    ASSERT_NO_FATAL_FAILURE(Create(a1, "room-one"));
    ASSERT_NO_FATAL_FAILURE(Create(b1, "room-two"));
    ASSERT_NO_FATAL_FAILURE(Join(a2, a1, "room-one"));
    ASSERT_NO_FATAL_FAILURE(Join(b2, b1, "room-two"));
    ASSERT_NE(a1.Port(), b1.Port());
    const std::string doomed = a1.Port() == nodePorts_["a"] ? "a" : "b";
    Player& victim = a1;
    Player& survivor1 = b1;
    Player& survivor2 = b2;

    nodes_[doomed]->Kill();
    // Mid-game: the living room keeps relaying while the dead one's players find out.
    int sent = 0;
    ASSERT_TRUE(PumpAll(
        {&a1.client, &a2.client, &b1.client, &b2.client},
        [&] {
            if (victim.client.InRoom())
                victim.client.RaiseEvent(3, {room::Value(0)});
            if (sent < 200 && survivor1.client.RaiseEvent(3, {room::Value(sent)}))
                ++sent;
            return a1.record.HasPrefix("disconnected") && a2.record.HasPrefix("disconnected");
        },
        5000))
        << a1.record.Joined() << " | " << a2.record.Joined();
    EXPECT_TRUE(a1.record.Has("disconnected:Timeout")) << a1.record.Joined();
    EXPECT_TRUE(a2.record.Has("disconnected:Timeout")) << a2.record.Joined();
    EXPECT_FALSE(survivor1.record.HasPrefix("disconnected")) << survivor1.record.Joined();
    ASSERT_TRUE(PumpAll({&b1.client, &b2.client},
                        [&] { return static_cast<int>(survivor2.record.events.size()) >= sent; }))
        << survivor2.record.events.size() << " of " << sent;
    for (int i = 0; i < sent; ++i)
        EXPECT_EQ(survivor2.record.events[static_cast<std::size_t>(i)].content[0].AsInt(), i);
    ASSERT_NO_FATAL_FAILURE(ExpectTheyPlay(b1, b2));

    // Once the node's heartbeat lapsed, a rejoin of its room says why it fails.
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(a1.client.RejoinRoom("room-one"));
    ASSERT_TRUE(PumpAll({&a1.client}, [&] { return a1.record.HasPrefix("join-failed"); }))
        << a1.record.Joined();
    EXPECT_TRUE(a1.record.Has("join-failed:GameDoesNotExist")) << a1.record.Joined();
    ASSERT_FALSE(a1.record.failures.empty());
    EXPECT_EQ(a1.record.failures.back(), "the server of room \"room-one\" stopped");
    EXPECT_TRUE(a1.client.IsConnectedAndReady()) << "back on the matchmaker";

    // A new room goes to the node that lives.
    ASSERT_TRUE(a1.client.CreateRoom("room-three"));
    ASSERT_TRUE(PumpAll({&a1.client}, [&] { return a1.client.InRoom(); })) << a1.record.Joined();
    EXPECT_EQ(a1.Port(), b1.Port());
}

TEST(RoomNodeSettings, ProcessesThatCannotShareADirectorySayWhyAndStop) {
    testsupport::TempDir dir("bg-node-settings");
    const std::string shortSecret = dir / "short";
    std::ofstream(shortSecret) << "tiny-secret\n";
    const std::string goodSecret = dir / "good";
    std::ofstream(goodSecret) << kSecret;
    const std::string nowhere = Loopback(testsupport::FreeLoopbackPort(testsupport::Transport::Tcp));
    const std::string listen = Loopback(testsupport::FreeLoopbackPort());
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--role", "node"}, "needs --redis HOST:PORT"},
        {{"--role", "front", "--redis", nowhere}, "need --node-secret-file"},
        {{"--redis", nowhere, "--nodes", "0", "--node-secret-file", goodSecret}, "--redis needs room nodes"},
        {{"--role", "front", "--redis", nowhere, "--node-secret-file", dir / "missing"},
         "cannot read the node secret file"},
        {{"--role", "front", "--redis", nowhere, "--node-secret-file", shortSecret}, "shorter than 16 bytes"},
        {{"--role", "node", "--redis", nowhere, "--node-secret-file", goodSecret}, "cannot reach Redis"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--listen", listen});
        SCOPED_TRACE(testsupport::CommandLine(args));
        testsupport::ChildProcess server = StartServer(args);
        EXPECT_EQ(server.WaitExit(seconds(10)), 1);
        EXPECT_NE(server.Output().find(c.says), std::string::npos) << server.Output();
        EXPECT_EQ(server.Output().find("tiny-secret"), std::string::npos) << "a secret is never shown";
    }
}

// A hello to a node with this ticket, signed with this secret.
room::Bytes HelloWithTicket(const std::string& userId, const std::string& ticket) {
    return Message(
        Kind::Hello,
        [&](room::MessageWriter& w) {
            w.Int(room::protocol::kVersion)
                .Str("boardgames")
                .Str("1.0")
                .Str(userId)
                .Str("raw")
                .Str("")
                .Str(ticket);
        },
        7);
}

std::int64_t UnixMs() {
    return std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(RoomNodeProcesses, ANodeRefusesTicketsItDidNotGetFromTheMatchmaker) {
    const server::nodes::TicketSigner signer(kSecret);
    auto ticket = [&](const std::string& user, std::int64_t expires, const std::string& node = "a",
                      const std::string& nonce = "n1") {
        server::nodes::Ticket t;
        t.op = Kind::JoinRoom;
        t.space = "boardgames\n1.0";
        t.room = "the-room";
        t.userId = user;
        t.node = node;
        t.expiresUnixMs = expires;
        t.nonce = nonce;
        return signer.Sign(t);
    };
    const std::int64_t later = UnixMs() + 60000;
    struct Case {
        const char* what;
        std::string user;
        std::string ticket;
        const char* logged;  // what the node logs of it
    };
    const Case cases[] = {
        {"forged", "u1", server::nodes::TicketSigner("another secret entirely").Sign({}), "a forged ticket"},
        {"garbled", "u1", "not-a-ticket", "a ticket that is not one"},
        {"expired", "u1", ticket("u1", UnixMs() - 1000, "a", "n2"), "an expired ticket"},
        {"another user's", "intruder", ticket("u1", later, "a", "n3"), "a ticket for another user"},
        {"another node's", "u1", ticket("u1", later, "b", "n4"), "a ticket for another room server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer peer(nodePorts_["a"]);
        ASSERT_TRUE(peer.WaitConnected());
        peer.Send(HelloWithTicket(c.user, c.ticket));
        ASSERT_TRUE(peer.WaitClosed(3000));
        EXPECT_EQ(peer.cause, room::DisconnectCause::InvalidTicket);
        EXPECT_FALSE(peer.HasReceived(Kind::Welcome));
        EXPECT_TRUE(nodes_["a"]->WaitForOutput(c.logged, seconds(3))) << nodes_["a"]->Output();
    }

    // A good ticket admits once, for its own room only; the same ticket again is refused.
    const std::string good = ticket("u1", later, "a", "n5");
    RawPeer first(nodePorts_["a"]);
    ASSERT_TRUE(first.WaitConnected());
    first.Send(HelloWithTicket("u1", good));
    ASSERT_TRUE(first.Pump([&] { return first.HasReceived(Kind::Welcome); }, 3000));
    first.Send(Message(
        Kind::JoinRoom, [](room::MessageWriter& w) { w.Str("some-other-room"); }, 1));
    ASSERT_TRUE(first.Pump([&] { return first.HasReceived(Kind::OperationFailed); }, 3000));
    EXPECT_TRUE(nodes_["a"]->WaitForOutput("with a ticket for JoinRoom of room \"the-room\"", seconds(3)))
        << nodes_["a"]->Output();
    RawPeer replayed(nodePorts_["a"]);
    ASSERT_TRUE(replayed.WaitConnected());
    replayed.Send(HelloWithTicket("u1", good));
    ASSERT_TRUE(replayed.WaitClosed(3000));
    EXPECT_EQ(replayed.cause, room::DisconnectCause::InvalidTicket);
    EXPECT_TRUE(nodes_["a"]->WaitForOutput("a ticket already used", seconds(3)));

    // And a hello with no ticket at all does not get past a node.
    RawPeer bare(nodePorts_["a"]);
    ASSERT_TRUE(bare.WaitConnected());
    bare.Send(Hello());
    ASSERT_TRUE(bare.WaitClosed(3000));
    EXPECT_EQ(bare.cause, room::DisconnectCause::NotAuthenticated);
    EXPECT_EQ(front_->Output().find(kSecret), std::string::npos) << "the secret is never logged";
    EXPECT_EQ(nodes_["a"]->Output().find(kSecret), std::string::npos);
}

// --- the operator's status of the rooms ---

using nlohmann::json;

constexpr const char* kOperatorKey = "an operator key of the room node tests";

// What a server with a backend and the operator's key runs with (files in dir, HTTP on httpPort).
std::vector<std::string> BackendArgs(const testsupport::TempDir& dir, std::uint16_t httpPort) {
    const std::string keyFile = dir / "operator.key";
    std::ofstream(keyFile) << kOperatorKey << "\n";
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read);
    return {
        "--http", Loopback(httpPort), "--database", "sqlite:" + (dir / "backend.db"), "--operator-key-file",
        keyFile};
}

struct Answer {
    int status = 0;
    json body;
};

Answer HttpCall(std::uint16_t port, const std::string& method, const std::string& path,
                const std::string& bearer, const json& body = nullptr) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(10, 0);
    httplib::Headers headers;
    if (!bearer.empty())
        headers.emplace("Authorization", "Bearer " + bearer);
    const httplib::Result r =
        method == "GET" ? http.Get(path, headers) : http.Post(path, headers, body.dump(), "application/json");
    if (!r)
        return {};
    return {r->status, json::parse(r->body, nullptr, false)};
}

// A player of the backend: its session token.
std::string Login(std::uint16_t httpPort, const std::string& nick) {
    const Answer a = HttpCall(httpPort, "POST", "/login", "",
                              {{"device", "device of " + nick + std::string(32, '.')}, {"name", nick}});
    EXPECT_TRUE(a.status == 200 || a.status == 201) << a.body.dump();
    return a.body.is_object() ? a.body.value("token", "") : "";
}

// The room service's part of the operator's status, once holds() is true of it (the players' clients
// served meanwhile), or the last one read.
json WaitForRoomStatus(std::uint16_t httpPort, const std::vector<room::EnetClient*>& clients,
                       const std::function<bool(const json&)>& holds, int timeoutMs = 5000) {
    json rooms;
    int pass = 0;
    PumpAll(
        clients,
        [&] {
            if (pass++ % 25 != 0)
                return false;
            const Answer a = HttpCall(httpPort, "GET", "/operator/status", kOperatorKey);
            rooms = a.status == 200 ? a.body["rooms"] : json{{"answer", a.status}, {"body", a.body}};
            return rooms.contains("rooms") && holds(rooms);
        },
        timeoutMs);
    return rooms;
}

// The listed room of this name, or null.
json ListedRoom(const json& rooms, const std::string& name) {
    for (const json& r : rooms.value("rooms", json::array())) {
        if (r.value("name", "") == name)
            return r;
    }
    return nullptr;
}

// A room is made on each of two nodes (node threads, or one service with none); the creator of the
// first loads a level.
TEST(OperatorRoomStatus, OneProcessListsTheRoomsOfItsNodesWithTheirNode) {
    struct Case {
        const char* nodes;
        std::set<std::string> nodeIds;  // where the two rooms are
    };
    const Case cases[] = {{"2", {"node-1", "node-2"}}, {"0", {""}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--nodes ") + c.nodes);
        testsupport::TempDir dir("bg-operator-rooms");
        const std::uint16_t front = testsupport::FreeLoopbackPort();
        const std::uint16_t http = testsupport::FreeLoopbackPort(testsupport::Transport::Tcp);
        std::vector<std::string> args = BackendArgs(dir, http);
        args.insert(args.end(), {"--listen", Loopback(front), "--nodes", c.nodes, "--node-fill-rooms", "0"});
        testsupport::ChildProcess server = StartServer(args);
        ASSERT_TRUE(server.WaitForOutput("listening on " + Loopback(front))) << server.Output();

        Player first("first"), second("second");
        for (Player* p : {&first, &second}) {
            p->token = Login(http, p->nick);
            ASSERT_TRUE(p->Connect(front)) << p->record.Joined();
            ASSERT_TRUE(p->client.CreateRoom(p->nick + "_snl", KeptPlaces()));
            ASSERT_TRUE(PumpAll({&p->client}, [&] { return p->client.InRoom(); })) << p->record.Joined();
        }
        first.client.SetAutomaticallySyncScene(true);
        first.client.LoadLevel("Snl_GamePlay");

        const json rooms = WaitForRoomStatus(http, {&first.client, &second.client}, [](const json& s) {
            return s["rooms"].size() == 2 && ListedRoom(s, "first_snl").value("level", "") == "Snl_GamePlay";
        });
        ASSERT_EQ(rooms["rooms"].size(), 2u) << rooms.dump(1);
        const json one = ListedRoom(rooms, "first_snl");
        ASSERT_TRUE(one.is_object()) << rooms.dump(1);
        EXPECT_EQ(one["level"], "Snl_GamePlay") << rooms.dump(1);
        EXPECT_EQ(one["state"], "live");
        EXPECT_EQ(one["space"], "boardgames\n1.0");
        EXPECT_EQ(one["players"], 1);
        EXPECT_EQ(one["active"], 1);
        EXPECT_EQ(one["open"], true);
        EXPECT_EQ(one["visible"], true);
        const std::set<std::string> nodeIds = {rooms["rooms"][0]["node"], rooms["rooms"][1]["node"]};
        EXPECT_EQ(nodeIds, c.nodeIds);
        EXPECT_EQ(rooms["counters"]["rooms"], 2);
        EXPECT_EQ(rooms["counters"]["rooms_created"], 2);
        EXPECT_EQ(rooms["counters"]["players_in_rooms"], 2);
        EXPECT_EQ(rooms["counters"]["rooms_lost"], 0);
        EXPECT_EQ(rooms["roomsTotal"], 2);
        EXPECT_TRUE(rooms["counters"].contains("connections")) << rooms.dump(1);
    }
}

// The front, with its backend, of two node processes.
class OperatorViewOfNodeProcesses : public RoomNodeProcesses {
protected:
    std::vector<std::string> FrontArgs() override {
        httpPort_ = testsupport::FreeLoopbackPort(testsupport::Transport::Tcp);
        return BackendArgs(dir_, httpPort_);
    }
    std::uint16_t httpPort_ = 0;
};

TEST_F(OperatorViewOfNodeProcesses, TheFrontListsEveryNodesRoomsAndAKilledNodesRoomsAsLost) {
    Player ann("ann"), bo("bo");
    ann.token = Login(httpPort_, "ann");
    bo.token = Login(httpPort_, "bo");
    ASSERT_NO_FATAL_FAILURE(Create(ann, "ann-room"));
    ASSERT_NO_FATAL_FAILURE(Create(bo, "bo-room"));
    ASSERT_NE(ann.Port(), bo.Port()) << "one room on each node";
    const std::string annNode = ann.Port() == nodePorts_["a"] ? "a" : "b";
    const std::string boNode = annNode == "a" ? "b" : "a";
    ann.client.SetAutomaticallySyncScene(true);
    ann.client.LoadLevel("Snl_GamePlay");

    // The front holds no room itself: what it shows comes from the directory.
    json rooms = WaitForRoomStatus(httpPort_, {&ann.client, &bo.client}, [](const json& s) {
        return s["rooms"].size() == 2 && ListedRoom(s, "ann-room").value("level", "") == "Snl_GamePlay";
    });
    ASSERT_EQ(rooms["rooms"].size(), 2u) << rooms.dump(1);
    EXPECT_EQ(ListedRoom(rooms, "ann-room")["node"], annNode);
    EXPECT_EQ(ListedRoom(rooms, "bo-room")["node"], boNode);
    EXPECT_EQ(ListedRoom(rooms, "ann-room")["level"], "Snl_GamePlay") << rooms.dump(1);
    EXPECT_EQ(ListedRoom(rooms, "bo-room")["active"], 1);
    EXPECT_EQ(rooms["counters"]["rooms"], 2);
    EXPECT_EQ(rooms["counters"]["players_in_rooms"], 2);
    EXPECT_EQ(rooms["counters"]["rooms_created"], 2);
    // Only the operator reads it.
    EXPECT_EQ(HttpCall(httpPort_, "GET", "/operator/status", "").status, 403);
    EXPECT_EQ(HttpCall(httpPort_, "GET", "/operator/status", ann.token).status, 403);

    nodes_[annNode]->Kill();
    rooms = WaitForRoomStatus(httpPort_, {&bo.client}, [](const json& s) {
        return ListedRoom(s, "ann-room").value("state", "") == "lost";
    });
    EXPECT_EQ(ListedRoom(rooms, "ann-room")["state"], "lost") << rooms.dump(1);
    EXPECT_EQ(ListedRoom(rooms, "ann-room")["node"], annNode);
    EXPECT_EQ(ListedRoom(rooms, "bo-room")["state"], "live") << rooms.dump(1);
    EXPECT_EQ(rooms["counters"]["rooms"], 1);
    EXPECT_EQ(rooms["counters"]["rooms_lost"], 1);
    EXPECT_EQ(rooms["counters"]["players_in_rooms"], 1);
    EXPECT_EQ(rooms["roomsTotal"], 2);

    // With the directory gone the status still answers, and says why it lists no rooms rather than
    // counting none.
    redis_.reset();
    const Answer gone = HttpCall(httpPort_, "GET", "/operator/status", kOperatorKey);
    ASSERT_EQ(gone.status, 200) << gone.body.dump();
    EXPECT_NE(gone.body["rooms"].value("roomsError", "").find("room directory: "), std::string::npos)
        << gone.body.dump(1);
    EXPECT_TRUE(gone.body["rooms"]["rooms"].empty());
    EXPECT_FALSE(gone.body["rooms"]["counters"].contains("rooms")) << gone.body.dump(1);
    EXPECT_TRUE(gone.body["rooms"]["counters"].contains("connections"));
}

}  // namespace
}  // namespace roomtest

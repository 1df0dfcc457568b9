// A place that drops and rejoins within the player time to live gets what it missed, in order, then
// the live traffic: on the in-process hub, over loopback, and with the server binary and a paused client.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/room/EnetClient.h"
#include "platform/room/NetworkView.h"
#include "server/Hub.h"
#include "server/HubClient.h"
#include "tests/room/PlayerSettings.h"
#include "tests/room/Recorder.h"
#include "tests/room/ServerFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"

namespace roomtest {
namespace {

using room::Replay;
using room::RpcTarget;
using room::Value;

constexpr int kView = 1;

// Events and calls of view 1's "RpcMove" as one ordered list: "e<code>:<sender>:<first value>" and
// "r:<sender>:<first value>:<sender's user id>".
struct Traffic : room::RoomListener {
    explicit Traffic(room::RoomClient& c) : client(c), view(kView, &c) {
        client.AddListener(this);
        view.RegisterRpc("RpcMove", [this](const Value::Array& args, const room::RpcInfo& info) {
            seen.push_back("r:" + std::to_string(info.sender.actorNumber) + ":" +
                           std::to_string(args.at(0).AsInt()) + ":" + info.sender.userId);
        });
    }
    ~Traffic() override { client.RemoveListener(this); }
    void OnEvent(const room::EventData& e) override {
        seen.push_back("e" + std::to_string(e.code) + ":" + std::to_string(e.sender) + ":" +
                       std::to_string(e.content.empty() ? -1 : e.content[0].AsInt()));
    }
    void OnRoomResumed(Replay) override { seen.push_back("resumed"); }

    room::RoomClient& client;
    room::NetworkView view;
    std::vector<std::string> seen;
};

// ---------------------------------------------------------------------------------------------
// on the hub

struct Device {
    explicit Device(room::Hub& hub) : client(hub.CreateClient()), rec(*client), traffic(*client) {}
    std::unique_ptr<room::HubClient> client;
    Recorder rec;
    Traffic traffic;
};

class ReplayOnHubTest : public ::testing::Test {
protected:
    explicit ReplayOnHubTest(server::RoomServiceSettings settings = room::Hub::TestSettings())
        : hub_(std::move(settings)) {}

    Device& NewDevice(const std::string& nick) {
        devices_.push_back(std::make_unique<Device>(hub_));
        Device& d = *devices_.back();
        d.client->Connect(PlayerSettings(nick));
        Frames(2);
        return d;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            for (auto& d : devices_)
                d->client->Service();
        }
    }
    // a creates the room (actor 1, the master), b joins it (actor 2).
    void Pair(Device& a, Device& b, int playerTtlMs = 10000) {
        room::RoomOptions o;
        o.maxPlayers = 4;
        o.playerTtlMs = playerTtlMs;
        ASSERT_TRUE(a.client->CreateRoom("4242_snl", o));
        Frames(1);
        ASSERT_TRUE(b.client->JoinRoom("4242_snl"));
        Frames(2);
        ASSERT_TRUE(b.client->InRoom());
    }
    void Rejoin(Device& d) {
        ASSERT_TRUE(d.client->RejoinRoom("4242_snl"));
        Frames(3);  // reconnect, welcome, rejoin
        ASSERT_TRUE(d.client->InRoom()) << d.rec.Joined();
    }
    const server::ServerCounters& Counters() { return hub_.Service().Counters(); }

    room::Hub hub_;
    std::vector<std::unique_ptr<Device>> devices_;
};

TEST_F(ReplayOnHubTest, MissedEventsAndCallsArriveInOrderThenLiveOnesWithNoGapOrRepeat) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    // a sends one event and one call every frame, while b drops, stays away and comes back.
    int sent = 0;
    auto send = [&] {
        a.client->RaiseEvent(7, {Value(sent)});
        a.traffic.view.Rpc("RpcMove", RpcTarget::Others, {Value(sent)});
        ++sent;
        Frames(1);
    };
    for (int i = 0; i < 3; ++i)
        send();
    hub_.DropConnection(*b.client);
    for (int i = 0; i < 20; ++i)
        send();
    ASSERT_EQ(Counters().replayLogs, 1u);
    EXPECT_GT(Counters().replayBytes, 0u);
    ASSERT_TRUE(b.client->RejoinRoom("4242_snl"));
    for (int i = 0; i < 6; ++i)
        send();
    Frames(2);
    ASSERT_TRUE(b.client->InRoom()) << b.rec.Joined();
    EXPECT_EQ(b.client->JoinReplay(), Replay::Complete);
    EXPECT_EQ(b.client->LocalPlayer().actorNumber, 2);
    EXPECT_FALSE(b.client->LocalPlayer().isInactive);

    // Every value once, in the order sent, each stamped with its true sender.
    const std::string aUser = a.client->LocalPlayer().userId;
    std::vector<std::string> expected;
    for (int i = 0; i < sent; ++i) {
        expected.push_back("e7:1:" + std::to_string(i));
        expected.push_back("r:1:" + std::to_string(i) + ":" + aUser);
    }
    std::vector<std::string> got = b.traffic.seen;
    const auto resumed = std::find(got.begin(), got.end(), "resumed");
    ASSERT_NE(resumed, got.end());
    // Everything missed came before the notice; some live traffic after it.
    EXPECT_GE(resumed - got.begin(), 2 * 23);
    EXPECT_LT(resumed - got.begin(), 2 * sent);
    got.erase(resumed);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(Counters().replayLogs, 0u) << "what was kept for the inactive place is freed once replayed";
}

TEST_F(ReplayOnHubTest, MessagesThatNeverReachedTheDroppedClientAreReplayedToo) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    // Sent while b's place was still active, but b's connection ends before it takes them in.
    for (int i = 0; i < 3; ++i)
        a.client->RaiseEvent(7, {Value(i)});
    b.client->Disconnect();
    a.client->RaiseEvent(7, {Value(3)});
    Frames(1);
    EXPECT_TRUE(b.traffic.seen.empty());
    Rejoin(b);
    EXPECT_EQ(b.traffic.seen, (std::vector<std::string>{"e7:1:0", "e7:1:1", "e7:1:2", "e7:1:3", "resumed"}));
    EXPECT_EQ(b.client->JoinReplay(), Replay::Complete);

    // Beyond what an active place keeps, the rejoin is told that some are gone.
    for (int i = 4; i < 4 + 65; ++i)
        a.client->RaiseEvent(7, {Value(i)});
    b.client->Disconnect();
    Frames(1);
    Rejoin(b);
    EXPECT_EQ(b.client->JoinReplay(), Replay::Lost);
    EXPECT_EQ(b.traffic.seen.back(), "resumed");
    EXPECT_EQ(b.traffic.seen.size(), 6u) << "nothing of a gap is delivered";
}

TEST_F(ReplayOnHubTest, BothEndsCountTheSameMessagesSoNothingIsSkippedOrRepeated) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    // An event to the master client only, and a refused transfer (an answer, not room traffic).
    b.client->RaiseEvent(198, {Value(1)}, room::ReceiverGroup::MasterClient);
    room::NetworkView view(6, a.client.get());
    ASSERT_TRUE(view.TransferOwnership(2));
    Frames(1);
    EXPECT_FALSE(view.TransferOwnership(1));
    Frames(1);
    ASSERT_EQ(view.OwnerActorNr(), 2);
    a.client->Disconnect();
    b.client->RaiseEvent(7, {Value(2)});
    b.client->RaiseEvent(7, {Value(3)});
    Frames(1);
    Rejoin(a);
    EXPECT_EQ(a.client->JoinReplay(), Replay::Complete);
    EXPECT_EQ(a.traffic.seen, (std::vector<std::string>{"e198:2:1", "e7:2:2", "e7:2:3", "resumed"}));
    // And again from the number the replay ended on.
    a.client->Disconnect();
    b.client->RaiseEvent(7, {Value(4)});
    Frames(1);
    Rejoin(a);
    EXPECT_EQ(a.client->JoinReplay(), Replay::Complete);
    EXPECT_EQ(a.traffic.seen.back(), "resumed");
    EXPECT_EQ(a.traffic.seen[a.traffic.seen.size() - 2], "e7:2:4");
    EXPECT_EQ(a.traffic.seen.size(), 6u);
}

TEST_F(ReplayOnHubTest, TheRoomMovesOnDuringTheReplayAndEndsAsTheOthersSeeIt) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    // b, the master's successor, holds a view; the master drops.
    room::NetworkView ownedA(5, a.client.get()), ownedB(5, b.client.get());
    ASSERT_TRUE(ownedA.TransferOwnership(2));
    b.client->SetAutomaticallySyncScene(true);
    Frames(1);
    hub_.DropConnection(*a.client);
    Frames(1);
    ASSERT_TRUE(b.client->IsMasterClient());
    // While a is away: a property, a player who comes and goes, a view handed on, a level, events between.
    Device& c = NewDevice("c");
    b.client->RaiseEvent(1, {Value(10)});
    b.client->SetCustomProperties({{"turn", Value(2)}});
    ASSERT_TRUE(c.client->JoinRoom("4242_snl"));
    Frames(1);
    ASSERT_TRUE(c.client->InRoom());
    c.client->RaiseEvent(3, {Value(11)});
    b.client->SetCustomProperties({{"turn", Value(3)}});
    c.client->LeaveRoom(false);
    Frames(1);
    b.client->LoadLevel("Snl_GamePlay");
    b.client->RaiseEvent(5, {Value(12)});
    Frames(1);
    // The level load gave the view back to the level; the new master gives it to a.
    ASSERT_TRUE(ownedB.TransferOwnership(1));
    Frames(1);

    // a rejoins and hears it all in the order it happened.
    std::vector<std::string> loads;
    a.client->SetSceneLoader([&](const std::string& level) { loads.push_back(level); });
    a.client->SetAutomaticallySyncScene(true);
    a.rec.lines.clear();
    Rejoin(a);
    Frames(2);
    EXPECT_EQ(a.traffic.seen, (std::vector<std::string>{"e1:2:10", "e3:3:11", "e5:2:12", "resumed"}));
    // a was the master when it dropped; b was while a was away.
    EXPECT_EQ(a.rec.Joined(),
              "connected joined properties entered:3:c master:2 properties player-left:3 master:1 "
              "resumed:Complete");
    EXPECT_EQ(loads, std::vector<std::string>{"Snl_GamePlay"});
    // Both now see the same room.
    for (Device* d : {&a, &b}) {
        SCOPED_TRACE(d == &a ? "a" : "b");
        const room::RoomInfo* r = d->client->CurrentRoom();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->masterClientId, 1);
        EXPECT_EQ(r->level, "Snl_GamePlay");
        EXPECT_EQ(r->options.customProperties.at("turn").AsInt(), 3);
        ASSERT_EQ(r->players.size(), 2u);
        EXPECT_FALSE(r->players[0].isInactive);
        EXPECT_FALSE(r->players[1].isInactive);
        EXPECT_EQ(d->client->ViewOwner(5), 1);
    }
    EXPECT_TRUE(a.client->IsMasterClient());
}

TEST_F(ReplayOnHubTest, MessagesAfterAReplayedLevelLoadWaitForTheNextFrame) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    a.client->SetAutomaticallySyncScene(true);
    hub_.DropConnection(*b.client);
    a.client->RaiseEvent(10, {Value(1)});
    a.client->LoadLevel("Snl_GamePlay");
    a.client->RaiseEvent(7, {Value(2)});
    Frames(1);
    // The engine builds a loaded level at the end of its frame: what follows the load is for that level.
    std::size_t seenAtLoad = 0;
    b.client->SetSceneLoader([&](const std::string&) { seenAtLoad = b.traffic.seen.size(); });
    b.client->SetAutomaticallySyncScene(true);
    ASSERT_TRUE(b.client->RejoinRoom("4242_snl"));
    Frames(2);  // reconnect, welcome
    b.client->Service();
    EXPECT_EQ(seenAtLoad, 1u);
    EXPECT_EQ(b.traffic.seen, std::vector<std::string>{"e10:1:1"}) << "nothing after the load in its frame";
    b.client->Service();
    EXPECT_EQ(b.traffic.seen, (std::vector<std::string>{"e10:1:1", "e7:1:2", "resumed"}));
}

TEST_F(ReplayOnHubTest, AFreshJoinAndARejoinWithNothingMissedReplayNothing) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    EXPECT_EQ(b.client->JoinReplay(), Replay::None);
    EXPECT_FALSE(b.rec.HasPrefix("resumed"));
    EXPECT_EQ(Counters().replayLogs, 0u) << "nothing is kept while every place is active";
    ASSERT_TRUE(b.client->LeaveRoom(true));
    Frames(1);
    Rejoin(b);
    EXPECT_EQ(b.client->JoinReplay(), Replay::Complete);
    EXPECT_EQ(b.traffic.seen, std::vector<std::string>{"resumed"});
    EXPECT_EQ(b.rec.lines.back(), "resumed:Complete");
}

TEST_F(ReplayOnHubTest, KeptTrafficIsFreedWhenThePlaceIsGivenUpOrTheRoomCloses) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b, 3000);
    hub_.DropConnection(*b.client);
    a.client->RaiseEvent(7, {Value(1)});
    Frames(1);
    ASSERT_EQ(Counters().replayLogs, 1u);
    // The place's time to live runs out: its log goes with it.
    hub_.AdvanceMs(3000);
    Frames(1);
    EXPECT_TRUE(a.rec.Has("player-left:2"));
    EXPECT_EQ(Counters().replayLogs, 0u);
    ASSERT_TRUE(b.client->RejoinRoom("4242_snl"));
    Frames(3);
    EXPECT_TRUE(b.rec.Has("join-failed:RejoinRefused")) << b.rec.Joined();

    // Both places inactive, each keeping what the other sent last; the room closes when both expire.
    Device& c = NewDevice("c");
    ASSERT_TRUE(c.client->JoinRoom("4242_snl"));
    Frames(1);
    a.client->LeaveRoom(true);
    c.client->RaiseEvent(7, {Value(2)});
    c.client->LeaveRoom(true);
    Frames(1);
    EXPECT_EQ(Counters().replayLogs, 2u);
    EXPECT_EQ(hub_.Service().RoomCount(), 1u);
    hub_.AdvanceMs(3000);
    hub_.AdvanceMs(1);
    EXPECT_EQ(hub_.Service().RoomCount(), 0u);
    EXPECT_EQ(Counters().replayLogs, 0u);
    EXPECT_EQ(Counters().replayBytes, 0u);
}

// Places kept in rooms flooded with traffic fill the server's total for replays; an honest place that
// missed a little still gets all of it: the largest logs give up their oldest messages first.
class ReplayShareTest : public ReplayOnHubTest {
protected:
    static server::RoomServiceSettings Shared() {
        server::RoomServiceSettings s = room::Hub::TestSettings();
        s.replay.maxBytes = 64 * 1024;
        s.replay.maxTotalBytes = 128 * 1024;
        return s;
    }
    ReplayShareTest() : ReplayOnHubTest(Shared()) {}
};

TEST_F(ReplayShareTest, RoomsFloodingTheirKeptPlacesDoNotEmptyAnHonestReplay) {
    std::vector<Device*> flooders;
    for (int r = 0; r < 4; ++r) {
        Device& attacker = NewDevice("attacker" + std::to_string(r));
        Device& kept = NewDevice("kept" + std::to_string(r));
        room::RoomOptions o;
        o.playerTtlMs = 60000;
        const std::string name = "flood" + std::to_string(r);
        ASSERT_TRUE(attacker.client->CreateRoom(name, o));
        Frames(1);
        ASSERT_TRUE(kept.client->JoinRoom(name));
        Frames(2);
        hub_.DropConnection(*kept.client);
        flooders.push_back(&attacker);
    }
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    hub_.DropConnection(*b.client);
    // The floods fill the total and stop; then the honest room plays on.
    for (int i = 0; i < 20; ++i) {
        for (Device* f : flooders) {
            for (int k = 0; k < 5; ++k)
                f->client->RaiseEvent(9, {Value(std::string(1000, 'f'))});
        }
        Frames(1);
    }
    EXPECT_GT(Counters().replayBytes, 100u * 1024) << "the floods did not fill the total";
    for (int i = 0; i < 20; ++i) {
        a.client->RaiseEvent(7, {Value(i), Value(std::string(200, 'h'))});
        Frames(1);
    }
    EXPECT_LE(Counters().replayBytes, 128u * 1024);
    Rejoin(b);
    Frames(1);
    EXPECT_EQ(b.client->JoinReplay(), Replay::Complete) << b.rec.Joined();
    EXPECT_EQ(b.traffic.seen.size(), 21u);  // the 20 events, then resumed
}

struct BoundCase {
    const char* name;
    server::ReplayLimits limits;
    int missed;        // events sent while the place is inactive
    int payloadBytes;  // of each
    Replay expected;
};

class ReplayBoundTest : public ReplayOnHubTest, public ::testing::WithParamInterface<BoundCase> {
protected:
    static server::RoomServiceSettings WithLimits(const server::ReplayLimits& limits) {
        server::RoomServiceSettings s = room::Hub::TestSettings();
        s.replay = limits;
        return s;
    }
    ReplayBoundTest() : ReplayOnHubTest(WithLimits(GetParam().limits)) {}
};

TEST_P(ReplayBoundTest, APlaceThatMissedMoreThanIsKeptIsToldItsReplayIsLost) {
    const BoundCase& tc = GetParam();
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Pair(a, b);
    hub_.DropConnection(*b.client);
    for (int i = 0; i < tc.missed; ++i)
        a.client->RaiseEvent(7,
                             {Value(i), Value(std::string(static_cast<std::size_t>(tc.payloadBytes), 'x'))});
    a.client->SetCustomProperties({{"turn", Value(9)}});
    Frames(1);
    Rejoin(b);
    Frames(1);
    EXPECT_EQ(b.client->JoinReplay(), tc.expected);
    if (tc.expected == Replay::Complete) {
        EXPECT_EQ(b.traffic.seen.size(), static_cast<std::size_t>(tc.missed) + 1);
    } else {
        // Told, with nothing of a gap delivered, and the room as it is now.
        EXPECT_EQ(b.traffic.seen, std::vector<std::string>{"resumed"});
        EXPECT_EQ(b.rec.lines.back(), "resumed:Lost");
        EXPECT_EQ(b.client->CurrentRoom()->options.customProperties.at("turn").AsInt(), 9);
        EXPECT_FALSE(b.client->LocalPlayer().isInactive);
        EXPECT_EQ(Counters().replaysLost, 1u);
    }
    // Live traffic flows again either way.
    a.client->RaiseEvent(7, {Value(100)});
    Frames(1);
    EXPECT_EQ(b.traffic.seen.back(), "e7:1:100");
    EXPECT_EQ(Counters().replayLogs, 0u);
}

server::ReplayLimits Limits(std::size_t messages, std::size_t bytes, std::size_t total = 64 << 20) {
    server::ReplayLimits limits;
    limits.maxMessages = messages;
    limits.maxBytes = bytes;
    limits.maxTotalBytes = total;
    return limits;
}

// The property change sent after the events counts too.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ReplayBoundTest,
    ::testing::Values(BoundCase{"AtTheMessageLimit", Limits(6, 1 << 20), 5, 8, Replay::Complete},
                      BoundCase{"OverTheMessageLimit", Limits(6, 1 << 20), 6, 8, Replay::Lost},
                      BoundCase{"OverTheByteLimit", Limits(1000, 4096), 4, 1024, Replay::Lost},
                      BoundCase{"OverTheServersTotal", Limits(1000, 1 << 20, 2048), 2, 1024, Replay::Lost},
                      BoundCase{"NothingKept", Limits(0, 1 << 20), 0, 8, Replay::Lost}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// over loopback, the real server in the test's process

struct NetDevice {
    room::EnetClient client;
    Recorder rec{client};
    Traffic traffic{client};
};

class ReplayOverEnetTest : public ServerFixture {};

TEST_F(ReplayOverEnetTest, AClosedTransportRejoinsAndGetsWhatItMissedThenLiveTraffic) {
    NetDevice a, b;
    auto pumpUntil = [&](const std::function<bool()>& done, int timeoutMs = 3000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            a.client.Service();
            b.client.Service();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    ASSERT_TRUE(a.client.Connect(Settings("a")));
    ASSERT_TRUE(b.client.Connect(Settings("b")));
    ASSERT_TRUE(pumpUntil([&] { return a.client.IsConnectedAndReady() && b.client.IsConnectedAndReady(); }));
    room::RoomOptions o;
    o.maxPlayers = 2;
    o.playerTtlMs = 10000;
    ASSERT_TRUE(a.client.CreateRoom("replay", o));
    ASSERT_TRUE(pumpUntil([&] { return a.client.InRoom(); }));
    ASSERT_TRUE(b.client.JoinRoom("replay"));
    ASSERT_TRUE(pumpUntil([&] { return b.client.InRoom() && a.rec.Has("entered:2:b"); }));

    b.client.Disconnect();
    ASSERT_TRUE(pumpUntil([&] { return a.rec.Has("player-left:2:inactive"); })) << a.rec.Joined();
    constexpr int kMissed = 50;
    for (int i = 0; i < kMissed; ++i) {
        a.client.RaiseEvent(7, {Value(i)});
        a.traffic.view.Rpc("RpcMove", RpcTarget::Others, {Value(i)});
    }
    pumpUntil([] { return false; }, 50);
    a.rec.lines.clear();
    ASSERT_TRUE(b.client.RejoinRoom("replay"));
    ASSERT_TRUE(pumpUntil([&] { return a.rec.Has("entered:2:b"); }));
    for (int i = kMissed; i < kMissed + 5; ++i)
        a.client.RaiseEvent(7, {Value(i)});
    ASSERT_TRUE(pumpUntil([&] { return b.traffic.seen.size() == 2 * kMissed + 1 + 5; }))
        << b.traffic.seen.size() << " " << b.rec.Joined();

    const std::string aUser = a.client.LocalPlayer().userId;
    std::vector<std::string> expected;
    for (int i = 0; i < kMissed; ++i) {
        expected.push_back("e7:1:" + std::to_string(i));
        expected.push_back("r:1:" + std::to_string(i) + ":" + aUser);
    }
    expected.push_back("resumed");
    for (int i = kMissed; i < kMissed + 5; ++i)
        expected.push_back("e7:1:" + std::to_string(i));
    EXPECT_EQ(b.traffic.seen, expected);
    EXPECT_EQ(b.client.JoinReplay(), Replay::Complete);
}

// ---------------------------------------------------------------------------------------------
// the server binary, and a client process paused beyond the server's drop detection

struct PausedCase {
    const char* name;
    std::string settingsFile;  // the server's settings, as an operator writes them
    int missed;
    const char* resumed;
};

class ReplayWithPausedClientTest : public ::testing::TestWithParam<PausedCase> {};

TEST_P(ReplayWithPausedClientTest, APausedClientRejoinsAndCatchesUp) {
    const PausedCase& tc = GetParam();
    const std::uint16_t port = testsupport::FreeLoopbackPort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> args = {"--http", "none", "--listen", address, "--peer-timeout-ms", "500"};
    testsupport::TempDir dir("bg-replay");
    const std::string settings = dir / "server.ini";
    std::ofstream(settings) << tc.settingsFile;
    args.insert(args.end(), {"--config", settings});
    testsupport::RunOptions merged;
    merged.mergeOutput = true;
    testsupport::ChildProcess server(testsupport::BuiltBinary("boardgames-server"), args, merged);
    ASSERT_TRUE(server.WaitForOutput("listening on " + address)) << server.Output();

    NetDevice a;
    auto pumpUntil = [&](const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            a.client.Service();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    const room::ConnectSettings s = PlayerSettings("a", address);
    ASSERT_TRUE(a.client.Connect(s));
    ASSERT_TRUE(pumpUntil([&] { return a.client.IsConnectedAndReady(); }));
    room::RoomOptions o;
    o.maxPlayers = 2;
    o.playerTtlMs = 20000;
    ASSERT_TRUE(a.client.CreateRoom("4242chess", o));
    ASSERT_TRUE(pumpUntil([&] { return a.client.InRoom(); }));

    testsupport::ChildProcess peer(testsupport::BuiltBinary("room_replay_peer"), {address, "4242chess", "b"});
    ASSERT_TRUE(pumpUntil([&] { return a.rec.Has("entered:2:b"); })) << peer.Output();
    a.client.RaiseEvent(7, {Value(0)});
    ASSERT_TRUE(pumpUntil([&] { return peer.Output().find("event 7 1 0") != std::string::npos; }))
        << peer.Output();

    // Paused past the server's drop detection: what is sent before the server notices never arrives,
    // what is sent after is kept for the inactive place.
    peer.Signal(SIGSTOP);
    const int beforeNoticed = tc.missed / 4;
    for (int i = 1; i <= beforeNoticed; ++i) {
        a.client.RaiseEvent(7, {Value(i)});
        a.traffic.view.Rpc("RpcMove", RpcTarget::Others, {Value(i)});
    }
    ASSERT_TRUE(pumpUntil([&] { return a.rec.Has("player-left:2:inactive"); })) << a.rec.Joined();
    for (int i = beforeNoticed + 1; i <= tc.missed; ++i) {
        a.client.RaiseEvent(7, {Value(i)});
        a.traffic.view.Rpc("RpcMove", RpcTarget::Others, {Value(i)});
    }
    pumpUntil([] { return false; }, 100);
    server.Signal(SIGUSR1);
    EXPECT_TRUE(server.WaitForOutput("replay_logs=1 ", std::chrono::seconds(5))) << server.Output();
    a.rec.lines.clear();
    peer.Signal(SIGCONT);
    // It notices the dropped connection itself, rejoins and catches up.
    ASSERT_TRUE(pumpUntil([&] { return a.rec.Has("entered:2:b"); }, 10000)) << peer.Output();
    // Replayed or lost, what was kept for the inactive place is gone once it is back.
    server.Signal(SIGUSR1);
    EXPECT_TRUE(server.WaitForOutput("replay_logs=0 ", std::chrono::seconds(5))) << server.Output();
    a.client.RaiseEvent(7, {Value(tc.missed + 1)});
    a.client.RaiseEvent(99, {});
    EXPECT_EQ(peer.WaitExit(std::chrono::seconds(10)), 0) << peer.Output();

    // What it printed, past its first join: what was sent while it was paused, each once and in order,
    // as far as it got it (what reached its socket before the pause ended arrives live; a lost replay
    // leaves the rest out), then the notice, then the live events.
    std::istringstream lines(peer.Output());
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("dropped", 0) != 0 && line != "joined")
            got.push_back(line);
    }
    std::vector<std::string> sent = {"event 7 1 0"};
    for (int i = 1; i <= tc.missed; ++i) {
        sent.push_back("event 7 1 " + std::to_string(i));
        sent.push_back("rpc 1 " + std::to_string(i));
    }
    const auto resumed = std::find(got.begin(), got.end(), std::string("resumed ") + tc.resumed);
    ASSERT_NE(resumed, got.end()) << peer.Output();
    const std::vector<std::string> before(got.begin(), resumed);
    ASSERT_LE(before.size(), sent.size()) << peer.Output();
    EXPECT_EQ(before, std::vector<std::string>(sent.begin(),
                                               sent.begin() + static_cast<std::ptrdiff_t>(before.size())))
        << peer.Output();
    if (std::string(tc.resumed) == "Complete") {
        EXPECT_EQ(before.size(), sent.size()) << peer.Output();
    } else {
        EXPECT_LT(before.size(), sent.size()) << peer.Output();
    }
    EXPECT_EQ(std::vector<std::string>(resumed + 1, got.end()),
              (std::vector<std::string>{"event 7 1 " + std::to_string(tc.missed + 1), "event 99 1 -1"}))
        << peer.Output();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Server, ReplayWithPausedClientTest,
    ::testing::Values(PausedCase{"Complete", "# defaults\n", 40, "Complete"},
                      PausedCase{"OverTheLimit", "replay-max-messages = 10\n", 40, "Lost"}),
    [](const ::testing::TestParamInfo<PausedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace roomtest

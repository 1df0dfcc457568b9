// The in-process hub on virtual time, and the process-wide client accessor.
#include <gtest/gtest.h>

#include "platform/room/NetworkView.h"
#include "platform/room/OfflineClient.h"
#include "server/Hub.h"
#include "server/HubClient.h"
#include "tests/room/Recorder.h"

namespace roomtest {
namespace {

using room::Value;

// Pairs one hub client with the recorder that listens to it. The member order matters: rec is
// built from *client, so client has to be declared first, and destruction in reverse order takes
// the recorder away before the client it refers to.
struct Device {
    explicit Device(room::Hub& hub) : client(hub.CreateClient()), rec(*client) {}
    std::unique_ptr<room::HubClient> client;
    Recorder rec;
};

// All tests here run on one thread. A request made on a client shows its outcome once Frame()
// calls Service(), and hub time moves only through AdvanceMs. hub_ is declared before devices_ so
// that the clients are destroyed while their hub still exists.
class HubTest : public ::testing::Test {
protected:
    // The returned reference stays valid when more devices are added, because the vector holds
    // pointers and its growth does not move the devices themselves. The two frames also service
    // the devices made earlier, so their waiting notices are delivered too.
    Device& NewDevice(const std::string& nick) {
        devices_.push_back(std::make_unique<Device>(hub_));
        Device& d = *devices_.back();
        room::ConnectSettings s;
        s.appId = "boardgames";
        s.gameVersion = "1.0";
        s.nickName = nick;
        d.client->Connect(s);
        Frames(2);  // the link comes up, then the welcome arrives
        return d;
    }
    // One frame on every device.
    void Frame() {
        // Devices are serviced in order of creation, so what a later device causes during its own
        // Service() reaches an earlier one in the next frame at the soonest.
        for (auto& d : devices_)
            d->client->Service();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    room::Hub hub_;
    std::vector<std::unique_ptr<Device>> devices_;
};

TEST_F(HubTest, NoticesArriveOnlyFromService) {
    Device& a = NewDevice("a");
    EXPECT_TRUE(a.rec.Has("connected"));
    ASSERT_TRUE(a.client->CreateRoom("1_snl"));
    EXPECT_FALSE(a.rec.Has("joined")) << "a notice arrived outside Service()";
    // A true result from CreateRoom means only that the request was taken; the client stays in
    // Joining until Service() delivers the answer.
    EXPECT_EQ(a.client->State(), room::ClientState::Joining);
    a.client->Service();
    EXPECT_TRUE(a.rec.Has("joined"));
    Device& b = NewDevice("b");
    ASSERT_TRUE(b.client->JoinRoom("1_snl"));
    // The result is not looked at here; a's empty event list at the end of the test is what shows
    // that nothing was sent.
    b.client->RaiseEvent(7, {Value(3)});  // refused: not in the room yet
    Frame();
    EXPECT_TRUE(b.client->InRoom());
    EXPECT_TRUE(a.rec.Has("entered:2:b"));
    EXPECT_TRUE(a.rec.events.empty());
}

TEST_F(HubTest, APlayedTurnOnVirtualTime) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    room::RoomOptions o;
    o.maxPlayers = 2;
    o.playerTtlMs = 5000;
    ASSERT_TRUE(a.client->CreateRoom("77_snl", o));
    Frame();
    ASSERT_TRUE(b.client->JoinRoom("77_snl"));
    Frame();
    Frame();
    a.client->RaiseEvent(7, {Value(6)});
    a.client->RaiseEvent(2, {Value(room::Vector3{1, 2, 0}), Value(1)});
    a.client->RaiseEvent(1, {Value(room::Vector3{1, 2, 0}), Value(1), Value(1)});
    Frame();
    // One frame delivers all three events in the order they were raised: index 0 is code 7, and
    // index 2 is the last one, whose third value is 1.
    ASSERT_EQ(b.rec.events.size(), 3u);
    EXPECT_EQ(b.rec.events[0].code, 7);
    EXPECT_EQ(b.rec.events[2].content.at(2).AsInt(), 1);

    // Server time is the hub's virtual time, on every device.
    hub_.AdvanceMs(1500);
    Frame();
    EXPECT_EQ(a.client->ServerTimeMs(), 1500);
    EXPECT_EQ(b.client->ServerTimeMs(), 1500);

    // A lost connection keeps the place for the player time to live, then gives it up.
    hub_.DropConnection(*b.client);
    Frame();
    EXPECT_TRUE(b.rec.Has("disconnected:Timeout"));
    EXPECT_TRUE(a.rec.Has("player-left:2:inactive"));
    // One millisecond short of the 5000 allowed. Has() must compare whole lines for the check
    // below, since "player-left:2:inactive" is already recorded and begins with the same text.
    hub_.AdvanceMs(4999);
    Frame();
    EXPECT_FALSE(a.rec.Has("player-left:2"));
    // Asked for while disconnected: the client first has to reconnect by itself, which is why
    // three frames follow.
    ASSERT_TRUE(b.client->RejoinRoom("77_snl"));
    Frames(3);  // reconnect, welcome, rejoin
    EXPECT_TRUE(b.client->InRoom()) << b.rec.Joined();
    // The same actor number and the same user id show that b took back its old place and was not
    // added as a new player.
    EXPECT_EQ(b.client->LocalPlayer().actorNumber, 2);
    EXPECT_EQ(b.client->LocalPlayer().userId, a.client->PlayerList()[1].userId);
    hub_.DropConnection(*b.client);
    // The time is counted afresh from the second drop, and exactly 5000 is enough to lose the
    // place, where 4999 was not.
    hub_.AdvanceMs(5000);
    Frame();
    EXPECT_EQ(a.rec.lines.back(), "player-left:2");
    EXPECT_EQ(a.client->CurrentRoom()->players.size(), 1u);
}

TEST_F(HubTest, OldRoomMessagesAreDroppedAfterLeaving) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    Device& c = NewDevice("c");
    a.client->CreateRoom("old");
    c.client->CreateRoom("new");
    Frame();
    b.client->JoinRoom("old");
    Frame();
    // a's event is already in b's inbox when b leaves and joins elsewhere.
    a.client->RaiseEvent(1, {Value("stale")});
    // No frame runs between these calls, so b handles the old event only after it has asked for
    // the other room. Were it let through, b would record two events instead of one.
    b.client->LeaveRoom(false);
    b.client->JoinRoom("new");
    c.client->RaiseEvent(1, {Value("fresh")});
    Frames(2);
    ASSERT_EQ(b.rec.events.size(), 1u);
    EXPECT_EQ(b.rec.events[0].content.at(0).AsString(), "fresh");
}

TEST_F(HubTest, AHandlerTypeErrorEndsOnlyThatHandling) {
    Device& a = NewDevice("a");
    Device& b = NewDevice("b");
    a.client->CreateRoom("t");
    Frame();
    b.client->JoinRoom("t");
    Frame();
    struct Strict : room::RoomListener {
        int handled = 0;
        // Adds up the indexes it could read: the string event throws before the addition, so only
        // the event with 1 counts.
        void OnEvent(const room::EventData& e) override {
            const std::int64_t index = e.content.at(0).AsInt();  // throws on a string
            handled += static_cast<int>(index);
        }
    } strict;
    b.client->AddListener(&strict);
    // Both views carry id 3, which is how a call sent through va finds the handler registered on
    // vb.
    room::NetworkView va(3, a.client.get()), vb(3, b.client.get());
    int moves = 0;
    vb.RegisterRpc("RpcMove",
                   [&](const Value::Array& args, const room::RpcInfo&) { moves += args.at(0).AsInt(); });
    // Good and bad messages share one frame, each bad one ahead of a good one, so an exception
    // that ended the whole Service() call would lose the good ones.
    a.client->RaiseEvent(10, {Value("not an index"), Value("avatar")});
    a.client->RaiseEvent(10, {Value(1), Value("avatar")});
    va.Rpc("RpcMove", room::RpcTarget::Others, {Value("e2e4")});
    va.Rpc("RpcMove", room::RpcTarget::Others, {Value(5)});
    Frame();
    EXPECT_EQ(strict.handled, 1);
    EXPECT_EQ(b.rec.events.size(), 2u) << "the other listener still heard both";
    EXPECT_EQ(moves, 5);
    // strict lives on this test's stack while the client lives until the fixture is torn down, so
    // it must be taken off the list here.
    b.client->RemoveListener(&strict);
}

TEST_F(HubTest, DisconnectThenConnectAtOnceStillTellsTheDisconnect) {
    Device& a = NewDevice("a");
    a.client->CreateRoom("Quillon");
    Frame();
    a.client->LeaveRoom(true);
    // Connect follows with no Service() between, so the disconnect notice is still undelivered
    // when the new connection starts. It has to come first, which "connected" as the last line
    // confirms.
    a.client->Disconnect();
    room::ConnectSettings s = a.client->Settings();
    ASSERT_TRUE(a.client->Connect(s));
    Frames(2);
    EXPECT_TRUE(a.rec.Has("disconnected:ClientDisconnect")) << a.rec.Joined();
    EXPECT_EQ(a.rec.lines.back(), "connected");
    EXPECT_TRUE(a.client->IsConnectedAndReady());
}

TEST_F(HubTest, ListenersMayLeaveAndJoinFromInsideANotice) {
    Device& a = NewDevice("a");
    struct JoinOnFail : room::RoomListener {
        room::RoomClient* client = nullptr;
        int tries = 0;
        void OnJoinRandomFailed(room::ErrorCode, const std::string&) override {
            ++tries;
            // Runs inside Service(), while a notice is being delivered. The hub has no rooms, so
            // the first frame brings the failure and this request, and the second brings the new
            // room.
            client->CreateRoom("4242snl");
        }
    } creator;
    creator.client = a.client.get();
    a.client->AddListener(&creator);
    a.client->JoinRandomRoom({{"snl", Value("1")}}, 2);
    Frame();
    Frame();
    EXPECT_EQ(creator.tries, 1);
    EXPECT_TRUE(a.client->InRoom());
    a.client->RemoveListener(&creator);
}

TEST(ProcessWideClient, DefaultsToAnOfflineClientAndCanBeReplaced) {
    room::RoomClient& offline = room::Client();
    EXPECT_FALSE(offline.InRoom());
    EXPECT_FALSE(offline.IsConnected());
    EXPECT_FALSE(offline.LeaveRoom(true));
    EXPECT_EQ(offline.CurrentRoom(), nullptr);
    EXPECT_TRUE(offline.PlayerList().empty());
    EXPECT_FALSE(offline.IsMasterClient());
    EXPECT_FALSE(offline.RaiseEvent(1, {}));
    // Levels load locally without a room.
    std::string loaded;
    offline.SetSceneLoader([&](const std::string& n) { loaded = n; });
    offline.SetAutomaticallySyncScene(true);
    offline.LoadLevel("MenuScene");
    EXPECT_EQ(loaded, "MenuScene");
    // The default client outlives this test and the loader refers to the local string, so both
    // settings are put back before the string goes away.
    offline.SetSceneLoader(nullptr);
    offline.SetAutomaticallySyncScene(false);

    room::Hub hub;
    auto client = hub.CreateClient();
    {
        room::ScopedClient installed(*client);
        EXPECT_EQ(&room::Client(), client.get());
        // Declared after installed, so it is destroyed first and leaves the client's list while
        // that client is still installed.
        room::NetworkView view(5);  // registers with the installed client
        EXPECT_EQ(client->FindView(5), &view);
    }
    EXPECT_EQ(&room::Client(), &offline);
    EXPECT_EQ(client->FindView(5), nullptr);
    // A client destroyed while installed does not leave a dangling accessor.
    {
        auto shortLived = hub.CreateClient();
        // Unlike ScopedClient, nothing here puts the former client back; the accessor can return
        // to the offline one only through the client's destruction.
        room::SetClient(shortLived.get());
    }
    EXPECT_EQ(&room::Client(), &offline);
}

}  // namespace
}  // namespace roomtest

namespace roomtest {
namespace {

TEST_F(HubTest, NamesThatAreNotWellFormedAreRefused) {
    Device& a = NewDevice("a");
    struct Case {
        std::string name;
        bool wellFormed;
    };
    const Case cases[] = {
        {"4242_snl", true},       {"77snl", true},       {"Quillon", true},
        {"a-b.c", true},          {"12 34_snl", false},  {" 1234_snl", false},
        {"12\n34_snl", false},    {"12\t_chess", false}, {"\xC3\xA9t\xC3\xA9_snl", false},
        {"1234;drop_snl", false}, {"../x_snl", false},   {std::string(128, 'a'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from the previous name would otherwise satisfy the checks for this one.
        a.rec.lines.clear();
        // Even a malformed name is accepted at the call; the refusal arrives as a notice in the
        // next frame.
        ASSERT_TRUE(a.client->CreateRoom(c.name));
        Frame();
        EXPECT_EQ(a.client->InRoom(), c.wellFormed) << a.rec.Joined();
        if (!c.wellFormed) {
            EXPECT_TRUE(a.rec.Has("create-failed:InvalidRequest")) << a.rec.Joined();
            // A join by such a name is refused the same way, not reported as a missing room.
            ASSERT_TRUE(a.client->JoinRoom(c.name));
            Frame();
            EXPECT_TRUE(a.rec.Has("join-failed:InvalidRequest")) << a.rec.Joined();
        } else {
            a.client->LeaveRoom(false);
            Frame();
        }
    }
    // An empty name still lets the server choose one.
    ASSERT_TRUE(a.client->CreateRoom(""));
    Frame();
    EXPECT_TRUE(a.client->InRoom());
}

}  // namespace
}  // namespace roomtest

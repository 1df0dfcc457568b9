// The room service end to end: the real server on loopback and real network clients.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/room/NetworkView.h"
#include "tests/room/ServerFixture.h"

namespace roomtest {
namespace {

using room::ErrorCode;
using room::ReceiverGroup;
using room::RoomOptions;
using room::RpcTarget;
using room::Value;

// Sets the player limit alone and leaves the other options at their defaults; callers add to the
// result what else they need.
RoomOptions MaxPlayers(int n) {
    RoomOptions o;
    o.maxPlayers = n;
    return o;
}

using RoomServiceTest = ServerFixture;

// Three clients in one room: a created it (actor 1, the master), then b (2) and c (3) joined.
class RoomOfThreeTest : public ServerFixture {
protected:
    // Holds references, so `auto [a, b, c] = Players()` gives names for the fixture's own clients
    // and copies none of them.
    struct Three {
        TestClient& a;
        TestClient& b;
        TestClient& c;
    };

    // The order of the calls fixes the actor numbers the tests rely on: the creator gets 1 and the
    // joiners 2 and 3. The last wait is for a, which has to hear of both joins before a test
    // starts.
    void SetUp() override {
        ServerFixture::SetUp();
        a_ = &NewClient("a");
        b_ = &NewClient("b");
        c_ = &NewClient("c");
        ASSERT_TRUE(CreateAndWait(*a_, "three"));
        ASSERT_TRUE(JoinAndWait(*b_, "three"));
        ASSERT_TRUE(JoinAndWait(*c_, "three"));
        ASSERT_TRUE(PumpUntil([&] { return a_->client.CurrentRoom()->PlayerCount() == 3; }));
    }
    Three Players() { return {*a_, *b_, *c_}; }

    // Not owned: the clients live in the fixture's clients_.
    TestClient* a_ = nullptr;
    TestClient* b_ = nullptr;
    TestClient* c_ = nullptr;
};

TEST_F(RoomServiceTest, CreateAndJoinByName) {
    TestClient& a = NewClient("alice");
    TestClient& b = NewClient("bob");
    ASSERT_TRUE(CreateAndWait(a, "4242_snl", MaxPlayers(2)));
    ASSERT_TRUE(JoinAndWait(b, "4242_snl"));
    // The recorder keeps each callback as a line of text, here the actor number and nickname of
    // the player who entered.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("entered:2:bob"); })) << a.rec.Joined();

    // Creator and joiner learn of the room by different ways, one from the entry event and one
    // from its own join, and must end up with the same picture.
    for (TestClient* c : {&a, &b}) {
        const room::RoomInfo* r = c->client.CurrentRoom();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, "4242_snl");
        EXPECT_EQ(r->options.maxPlayers, 2);
        EXPECT_EQ(r->PlayerCount(), 2);
        const auto players = c->client.PlayerList();
        ASSERT_EQ(players.size(), 2u);
        EXPECT_EQ(players[0].actorNumber, 1);
        EXPECT_EQ(players[0].nickName, "alice");
        EXPECT_EQ(players[0].userId, a.client.LocalPlayer().userId);
        EXPECT_EQ(players[1].actorNumber, 2);
        EXPECT_EQ(players[1].nickName, "bob");
        EXPECT_FALSE(players[1].userId.empty());
        EXPECT_NE(players[0].userId, players[1].userId);
    }
    EXPECT_TRUE(a.client.IsMasterClient());
    EXPECT_TRUE(a.rec.masterWhenJoined);
    EXPECT_FALSE(b.client.IsMasterClient());
    EXPECT_EQ(b.client.LocalPlayer().actorNumber, 2);

    // A full room, a missing room and a taken name are refused with their reasons.
    TestClient& c = NewClient("carol");
    // JoinRoom returning true means only that the request was taken. The refusal comes later as a
    // callback, so the test has to pump for it.
    ASSERT_TRUE(c.client.JoinRoom("4242_snl"));
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("join-failed:GameFull"); })) << c.rec.Joined();
    ASSERT_TRUE(c.client.JoinRoom("9999_snl"));
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("join-failed:GameDoesNotExist"); })) << c.rec.Joined();
    ASSERT_TRUE(c.client.CreateRoom("4242_snl", MaxPlayers(2)));
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("create-failed:GameIdAlreadyExists"); })) << c.rec.Joined();
    // Three refusals in a row leave the client connected and outside any room; the creation that
    // follows depends on that.
    EXPECT_FALSE(c.client.InRoom());
    EXPECT_TRUE(c.client.IsConnectedAndReady());

    // With no name the server chooses one, which another client can then join.
    ASSERT_TRUE(CreateAndWait(c, ""));
    const std::string chosen = c.client.CurrentRoom()->name;
    EXPECT_FALSE(chosen.empty());
    TestClient& d = NewClient("dave");
    ASSERT_TRUE(JoinAndWait(d, chosen));

    // Join or create: creates when missing, joins when present.
    TestClient& e = NewClient("erin");
    TestClient& f = NewClient("frank");
    ASSERT_TRUE(e.client.JoinOrCreateRoom("r5000", MaxPlayers(2)));
    ASSERT_TRUE(PumpUntil([&] { return e.client.InRoom(); }));
    ASSERT_TRUE(f.client.JoinOrCreateRoom("r5000", MaxPlayers(2)));
    ASSERT_TRUE(PumpUntil([&] { return f.client.InRoom(); }));
    // Actor 2 shows that f joined e's room. Had it created one of its own, it would be actor 1.
    EXPECT_EQ(f.client.LocalPlayer().actorNumber, 2);
}

TEST_F(RoomServiceTest, ClosedRoomRefusesJoinsAndPropertiesReachEveryone) {
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "props"));
    ASSERT_TRUE(JoinAndWait(b, "props"));
    ASSERT_TRUE(a.client.SetCustomProperties({{"snl", Value("SnlPrivateRoomClassicPrivate_500")}}));
    ASSERT_TRUE(a.client.SetRoomOpen(false));
    // The two changes are separate requests, so the wait asks for both. Waiting for the property
    // alone could end before the room is seen closed.
    ASSERT_TRUE(PumpUntil([&] {
        const room::RoomInfo* r = b.client.CurrentRoom();
        return r && !r->options.isOpen && r->options.customProperties.count("snl");
    }));
    EXPECT_TRUE(b.rec.Has("properties"));
    EXPECT_EQ(b.client.CurrentRoom()->options.customProperties.at("snl").AsString(),
              "SnlPrivateRoomClassicPrivate_500");
    TestClient& c = NewClient("c");
    ASSERT_TRUE(c.client.JoinRoom("props"));
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("join-failed:GameClosed"); })) << c.rec.Joined();
}

// One row of the random-join table: the room the owner creates, what the seeker asks for, and
// whether the two should meet. An expectedMax of 0 asks for no particular maximum.
struct RandomCase {
    const char* name;
    RoomOptions room;
    Value::Map expected;
    int expectedMax;
    bool joins;
};

// The property is set on the room either way. listed decides only whether the lobby may match on
// it, which is the difference the unlisted case tests.
RoomOptions Listed(int maxPlayers, const std::string& key, const std::string& value, bool listed = true) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.customProperties[key] = Value(value);
    if (listed)
        o.propertiesListedInLobby.push_back(key);
    return o;
}

TEST_F(RoomServiceTest, RandomJoinMatchesOnlyOpenVisibleRoomsWithListedProperties) {
    RoomOptions closed = Listed(2, "snl", "1");
    closed.isOpen = false;
    RoomOptions hidden = Listed(2, "snl", "1");
    hidden.isVisible = false;
    // The refused rows stay close to the first one, so the reason for a refusal is plain. In the
    // "full room" row both maximums are 1: the maximum matches, and only the owner filling the
    // single place can cause the refusal.
    const RandomCase cases[] = {
        {"matching property and maximum", Listed(2, "snl", "1"), {{"snl", Value("1")}}, 2, true},
        {"no expectations", RoomOptions{}, {}, 0, true},
        {"other maximum", Listed(2, "snl", "1"), {{"snl", Value("1")}}, 4, false},
        {"other value", Listed(2, "snl", "1"), {{"snl", Value("2")}}, 2, false},
        {"property not listed for the lobby", Listed(2, "snl", "1", false), {{"snl", Value("1")}}, 2, false},
        {"closed room", closed, {{"snl", Value("1")}}, 2, false},
        {"invisible room", hidden, {{"snl", Value("1")}}, 2, false},
        {"full room", Listed(1, "snl", "1"), {{"snl", Value("1")}}, 1, false},
        {"chess expected, snl room", Listed(2, "snl", "3"), {{"chess", Value("3")}}, 2, false},
    };
    int n = 0;
    for (const RandomCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case in its own game version, so that the cases never see each other's rooms.
        const std::string version = "case" + std::to_string(n++);
        // Owners of earlier cases are not disconnected, so their rooms may still be open. In a
        // shared version the "no expectations" row could match one of those.
        TestClient& owner = NewClient("owner", version);
        TestClient& seeker = NewClient("seeker", version);
        ASSERT_TRUE(CreateAndWait(owner, "", tc.room));
        ASSERT_TRUE(seeker.client.JoinRandomRoom(tc.expected, tc.expectedMax));
        // Waits for either outcome, so a wrong result fails at once in the checks below instead of
        // running into the time limit.
        ASSERT_TRUE(
            PumpUntil([&] { return seeker.client.InRoom() || seeker.rec.HasPrefix("random-failed"); }));
        if (tc.joins) {
            EXPECT_TRUE(seeker.client.InRoom()) << seeker.rec.Joined();
            // The server chose the room's name, so comparing names is how the test knows that the
            // seeker found this owner's room.
            EXPECT_EQ(seeker.client.CurrentRoom()->name, owner.client.CurrentRoom()->name);
        } else {
            EXPECT_TRUE(seeker.rec.Has("random-failed:NoMatchFound")) << seeker.rec.Joined();
            EXPECT_TRUE(seeker.client.IsConnectedAndReady());
        }
    }
}

// b differs from a only in its version and c only in its application. Versions are compared as
// text, so "1" and "1.0" are two different ones.
TEST_F(RoomServiceTest, ClientsOfDifferentVersionsOrApplicationsNeverMeet) {
    TestClient& a = NewClient("a", "1.0");
    TestClient& b = NewClient("b", "1");
    TestClient& c = NewClient("c", "1.0", "otherapp");
    ASSERT_TRUE(CreateAndWait(a, "Quillon", MaxPlayers(2)));
    for (TestClient* other : {&b, &c}) {
        ASSERT_TRUE(other->client.JoinRoom("Quillon"));
        ASSERT_TRUE(PumpUntil([&] { return other->rec.Has("join-failed:GameDoesNotExist"); }))
            << other->rec.Joined();
        // With no expectations, a's open room would match if the spaces were mixed, so
        // NoMatchFound is the stronger check beside the lookup by name.
        ASSERT_TRUE(other->client.JoinRandomRoom({}, 0));
        ASSERT_TRUE(PumpUntil([&] { return other->rec.Has("random-failed:NoMatchFound"); }));
        // The same name is free in another version.
        ASSERT_TRUE(CreateAndWait(*other, "Quillon", MaxPlayers(2)));
        // Actor 1 means that the client is the first in a new room, not the second in a's.
        EXPECT_EQ(other->client.LocalPlayer().actorNumber, 1);
    }
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 1);
}

TEST_F(RoomOfThreeTest, MasterSwitchesToTheNextPlayerWhenTheMasterLeaves) {
    auto [a, b, c] = Players();
    EXPECT_TRUE(a.client.IsMasterClient());

    ASSERT_TRUE(a.client.LeaveRoom(false));
    // Leaving takes effect locally at once, before anything is pumped. The server's confirmation
    // arrives later as "left-room".
    EXPECT_FALSE(a.client.InRoom());
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("master:2") && c.rec.Has("master:2"); }))
        << b.rec.Joined() << " | " << c.rec.Joined();
    EXPECT_TRUE(b.rec.Has("player-left:1"));
    EXPECT_TRUE(b.rec.masterWhenLeft) << "the new master is known when the departure is heard";
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_FALSE(c.client.IsMasterClient());
    // c is not the new master but must agree on who is: the lowest remaining actor number, 2, and
    // then 3 once b is gone.
    EXPECT_EQ(c.client.CurrentRoom()->masterClientId, 2);
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("left-room"); }));
    EXPECT_TRUE(a.client.IsConnectedAndReady());

    // The master losing its connection switches the master too.
    b.client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("master:3"); })) << c.rec.Joined();
    EXPECT_TRUE(c.client.IsMasterClient());
}

// A player who quits right after a burst of moves (the winning turn, then the app closed): ENet's send
// window holds some of them back, and a connection cut off at once would lose those for good. The client
// disconnects and is served on, or is destroyed at once as when the app quits.
class LastWordsTest : public ServerFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LastWordsTest, EventsSentJustBeforeTheEndStillArrive) {
    const bool quits = GetParam();
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "last_words"));
    ASSERT_TRUE(JoinAndWait(b, "last_words"));
    // 300 events with 200 bytes of filler each are 60,000 bytes, queued without any pumping in
    // between, so much of it is still unsent when the end comes.
    constexpr int kCount = 300;
    const std::string filler(200, 'x');
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(a.client.RaiseEvent(2, {Value(i), Value(filler)}, ReceiverGroup::Others));
    // Erasing the entry destroys the client, and the reference a dangles from then on. The rest of
    // the test may use only b.
    if (quits)
        std::erase_if(clients_, [&](const auto& c) { return c.get() == &a; });
    else
        a.client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return b.rec.events.size() == kCount; }))
        << b.rec.events.size() << " of " << kCount << " arrived";
    // The count alone could hide a wrong order; the last event must carry the last index, 299.
    EXPECT_EQ(b.rec.events.back().content.at(0).AsInt(), kCount - 1);
    // And the server heard the goodbye: the place is left at once, not after a time-out.
    ASSERT_TRUE(PumpUntil([&] { return b.rec.HasPrefix("player-left:1"); }, 500)) << b.rec.Joined();
}

// Bool() supplies false and then true, named after the ending that each one tests.
INSTANTIATE_TEST_SUITE_P(Ends, LastWordsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AppQuits" : "Disconnects"; });

TEST_F(RoomOfThreeTest, EventsArriveInOrderOnlyAtTheChosenReceivers) {
    auto [a, b, c] = Players();

    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(a.client.RaiseEvent(7, {Value(i)}, ReceiverGroup::Others));
    // All includes the sender, so b hears its own event. That gives b and c 200 + 1 events each,
    // and a gets two: this one and c's event to the master.
    ASSERT_TRUE(b.client.RaiseEvent(15, {Value(2), Value("3_17_0_")}, ReceiverGroup::All));
    ASSERT_TRUE(c.client.RaiseEvent(198, {}, ReceiverGroup::MasterClient));
    ASSERT_TRUE(PumpUntil([&] {
        return b.rec.events.size() == kCount + 1 && c.rec.events.size() == kCount + 1 &&
               a.rec.events.size() == 2;
    })) << a.rec.events.size()
        << " " << b.rec.events.size() << " " << c.rec.events.size();
    // The counts already match here. Pumping on gives an event sent to a wrong receiver time to
    // arrive and break the exact counts below.
    PumpFor(100);

    for (TestClient* r : {&b, &c}) {
        ASSERT_EQ(r->rec.events.size(), kCount + 1u);
        // Each sender's events in the order sent (another sender's may fall in between).
        int next = 0;
        int fromB = 0;
        // Order is promised per sender, so a's events are checked against a running counter, while
        // b's single event may stand anywhere among them.
        for (const room::EventData& e : r->rec.events) {
            if (e.sender == 1) {
                EXPECT_EQ(e.code, 7);
                EXPECT_EQ(e.content.at(0).AsInt(), next++);
            } else {
                EXPECT_EQ(e.sender, 2);
                EXPECT_EQ(e.code, 15);
                EXPECT_EQ(e.content.at(1).AsString(), "3_17_0_");
                ++fromB;
            }
        }
        EXPECT_EQ(next, kCount);
        EXPECT_EQ(fromB, 1);
    }
    // The master heard the event to all and the one to the master only, not its own.
    ASSERT_EQ(a.rec.events.size(), 2u);
    EXPECT_EQ(a.rec.events[0].code, 15);
    EXPECT_EQ(a.rec.events[1].code, 198);
    EXPECT_EQ(a.rec.events[1].sender, 3);
}

TEST_F(RoomServiceTest, AServerThatWaitsBetweenPassesStillDeliversEverythingInOrder) {
    // Done before any client is made, so that every connection runs against the paced server. 2000
    // microseconds is a pass every 2 ms at most.
    RestartServer([](server::EnetServerSettings& s) { s.minPassIntervalUs = 2000; });
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "paced"));
    ASSERT_TRUE(JoinAndWait(b, "paced"));
    constexpr int kCount = 100;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(a.client.RaiseEvent(1, {Value(i)}));
        ASSERT_TRUE(b.client.RaiseEvent(2, {Value(i)}));
        // One millisecond is half the server's interval, so sends from both sides pile up between
        // passes, which is where a reordering would show.
        PumpFor(1);
    }
    // Each client gets exactly the other's 100 events: with no receivers named, the sender does
    // not hear its own.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.events.size() == kCount && b.rec.events.size() == kCount; }))
        << a.rec.events.size() << " " << b.rec.events.size();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(b.rec.events[static_cast<std::size_t>(i)].content.at(0).AsInt(), i);
        EXPECT_EQ(a.rec.events[static_cast<std::size_t>(i)].content.at(0).AsInt(), i);
    }
}

TEST_F(RoomServiceTest, EventContentOfEveryTypeArrivesUnchanged) {
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "types"));
    ASSERT_TRUE(JoinAndWait(b, "types"));
    // Covers the awkward values: an integer beyond 32 bits (1 << 40), bytes holding 0 and 255, an
    // empty array nested in a map, and a value with nothing in it. The fractions are exact in
    // binary, so plain equality is a fair test.
    const Value::Array content = {
        Value(-5),
        Value(std::int64_t{1} << 40),
        Value(0.25),
        Value(true),
        Value("avatar_3"),
        Value(room::Bytes{0, 255, 7}),
        Value(room::Vector3{1.5f, -2.0f, 0.0f}),
        Value(Value::Array{Value(1), Value("x")}),
        Value(Value::Map{{"k", Value(Value::Array{})}}),
        Value(),
    };
    ASSERT_TRUE(a.client.RaiseEvent(2, content));
    ASSERT_TRUE(PumpUntil([&] { return b.rec.events.size() == 1; }));
    EXPECT_EQ(b.rec.events[0].content, content);
}

TEST_F(RoomOfThreeTest, RemoteCallsToAllViaServerArriveInOneOrderEverywhere) {
    auto [a, b, c] = Players();

    std::vector<std::string> seen[3];
    std::vector<std::unique_ptr<room::NetworkView>> views;
    TestClient* all[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        // All three views carry the id 1, each on its own client. The shared id is what ties a
        // call made on one client to the handlers on the others.
        views.push_back(std::make_unique<room::NetworkView>(1, &all[i]->client));
        // Each call is logged as sender, index and user id, such as "1:12:" followed by the id. i
        // is captured by value, since the loop variable is gone when the handler runs.
        views.back()->RegisterRpc("RpcMove", [&seen, i](const Value::Array& args, const room::RpcInfo& info) {
            seen[i].push_back(std::to_string(info.sender.actorNumber) + ":" +
                              std::to_string(args.at(0).AsInt()) + ":" + info.sender.userId);
        });
        views.back()->RegisterRpc("RpcOfferDraw", [&seen, i](const Value::Array&, const room::RpcInfo& info) {
            seen[i].push_back("offer:" + std::to_string(info.sender.actorNumber));
        });
    }
    constexpr int kEach = 50;
    for (int k = 0; k < kEach; ++k) {
        ASSERT_TRUE(views[0]->Rpc("RpcMove", RpcTarget::AllViaServer, {Value(k)}));
        ASSERT_TRUE(views[1]->Rpc("RpcMove", RpcTarget::AllViaServer, {Value(k)}));
        // Servicing both senders after each pair mixes their calls on the way to the server, so
        // the common order has to come from the server.
        a.client.Service();
        b.client.Service();
    }
    ASSERT_TRUE(views[2]->Rpc("RpcOfferDraw", RpcTarget::Others));
    // Both movers get 2 * 50 moves and the one offer, 101 in all. c gets the 100 moves only,
    // because Others leaves out the caller.
    ASSERT_TRUE(PumpUntil([&] {
        return seen[0].size() == 2 * kEach + 1 && seen[1].size() == 2 * kEach + 1 &&
               seen[2].size() == 2 * kEach;
    })) << seen[0].size()
        << " " << seen[1].size() << " " << seen[2].size();

    // The same order on every device, the senders included; each sender's calls in its own order.
    std::vector<std::string> movesA, movesB;
    // c has no offer in its log, and the offer may fall anywhere among the moves, so it is taken
    // out before the logs are compared.
    for (const std::string& s : seen[0]) {
        if (s.rfind("offer", 0) != 0)
            movesA.push_back(s);
    }
    for (const std::string& s : seen[1]) {
        if (s.rfind("offer", 0) != 0)
            movesB.push_back(s);
    }
    EXPECT_EQ(movesA, seen[2]);
    EXPECT_EQ(movesB, seen[2]);
    // Indexed by actor number: slots 1 and 2 are used and slot 0 stays idle.
    int next[3] = {0, 0, 0};
    for (const std::string& s : seen[2]) {
        const int sender = s[0] - '0';
        // The search from position 2 skips the first colon and finds the second, so "1:12:" plus
        // an id is cut to "1:12". Reading the sender from one character works because the actor
        // numbers here have one digit.
        EXPECT_EQ(s.substr(0, s.find(':', 2)), std::to_string(sender) + ":" + std::to_string(next[sender]++));
    }
    // The user id is what follows the last colon. The first move in the common order is a's, which
    // called first.
    EXPECT_EQ(seen[2][0].substr(seen[2][0].rfind(':') + 1), a.client.LocalPlayer().userId);
    // The call to others reached both others, not its sender.
    EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), "offer:3"), 1);
    EXPECT_EQ(std::count(seen[1].begin(), seen[1].end(), "offer:3"), 1);
}

TEST_F(RoomServiceTest, LevelLoadIsFollowedByTheOthersAndByLateJoiners) {
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    std::vector<std::string> loadedA, loadedB, loadedC, loadedD;
    a.client.SetSceneLoader([&](const std::string& n) { loadedA.push_back(n); });
    b.client.SetSceneLoader([&](const std::string& n) { loadedB.push_back(n); });
    // Both clients turn synchronisation on before they enter the room, so neither can miss a load.
    a.client.SetAutomaticallySyncScene(true);
    b.client.SetAutomaticallySyncScene(true);
    ASSERT_TRUE(CreateAndWait(a, "lvl"));
    ASSERT_TRUE(JoinAndWait(b, "lvl"));

    // The other player's own load stays local.
    b.client.LoadLevel("HomeScreen");
    // Checked without pumping: LoadLevel runs the caller's own loader at once. b is not the
    // master, so its load goes no further.
    EXPECT_EQ(loadedB, std::vector<std::string>{"HomeScreen"});
    a.client.LoadLevel("Snl_GamePlay");
    EXPECT_EQ(loadedA, std::vector<std::string>{"Snl_GamePlay"});
    // b's second load is the one it follows from a, the master.
    ASSERT_TRUE(PumpUntil([&] { return loadedB.size() == 2; }));
    EXPECT_EQ(loadedB.back(), "Snl_GamePlay");
    EXPECT_EQ(b.client.CurrentRoom()->level, "Snl_GamePlay");

    // A late joiner with synchronisation on loads the room's level before it hears it joined.
    TestClient& c = NewClient("c");
    bool loadedBeforeJoined = false;
    c.client.SetSceneLoader([&](const std::string& n) {
        loadedC.push_back(n);
        // The loader looks at whether "joined" has been recorded yet, which catches the order of
        // the two callbacks from inside the first.
        loadedBeforeJoined = !c.rec.Has("joined");
    });
    c.client.SetAutomaticallySyncScene(true);
    ASSERT_TRUE(JoinAndWait(c, "lvl"));
    EXPECT_EQ(loadedC, std::vector<std::string>{"Snl_GamePlay"});
    EXPECT_TRUE(loadedBeforeJoined);

    // One with synchronisation off does not, nor does it follow later loads.
    TestClient& d = NewClient("d");
    d.client.SetSceneLoader([&](const std::string& n) { loadedD.push_back(n); });
    ASSERT_TRUE(JoinAndWait(d, "lvl"));
    a.client.LoadLevel("scene_Victory");
    ASSERT_TRUE(PumpUntil([&] { return loadedB.size() == 3 && loadedC.size() == 2; }));
    // Nothing should reach d, and that can be seen only after giving a stray load time to arrive.
    PumpFor(50);
    EXPECT_TRUE(loadedD.empty());
    // Both loads are a's own. The master does not load a second time when its change goes round.
    EXPECT_EQ(loadedA.size(), 2u);
}

TEST_F(RoomOfThreeTest, OnlyTheOwnerTransfersAView) {
    auto [a, b, c] = Players();
    // One view per client with the same id, so they stand for the same object on three devices.
    room::NetworkView va(11, &a.client), vb(11, &b.client), vc(11, &c.client);

    // A level-owned view is the master client's.
    EXPECT_EQ(va.OwnerActorNr(), 0);
    EXPECT_TRUE(va.IsMine());
    EXPECT_FALSE(vb.IsMine());

    EXPECT_TRUE(va.TransferOwnership(2));
    // a's true return says only that the request went out. The wait is for the other two, which
    // learn the owner from the server.
    ASSERT_TRUE(PumpUntil([&] { return vb.OwnerActorNr() == 2 && vc.OwnerActorNr() == 2; }));
    EXPECT_TRUE(vb.IsMine());
    EXPECT_FALSE(va.IsMine());

    // Neither the master nor a third player can take it from its owner.
    EXPECT_FALSE(vc.TransferOwnership(3));
    EXPECT_FALSE(va.TransferOwnership(1));
    // Leaves time for a wrongly sent transfer to come back before the owner is checked on all
    // three.
    PumpFor(150);
    EXPECT_EQ(va.OwnerActorNr(), 2);
    EXPECT_EQ(vb.OwnerActorNr(), 2);
    EXPECT_EQ(vc.OwnerActorNr(), 2);

    // The owner gives it on; a late joiner learns the owner with the room.
    EXPECT_TRUE(vb.TransferOwnership(3));
    ASSERT_TRUE(PumpUntil([&] { return va.OwnerActorNr() == 3 && vc.IsMine(); }));
    TestClient& d = NewClient("d");
    ASSERT_TRUE(JoinAndWait(d, "three"));
    // The view is made after the join, so the owner must come from the room state that the client
    // received on joining, not from an event the view heard.
    room::NetworkView vd(11, &d.client);
    EXPECT_EQ(vd.OwnerActorNr(), 3);

    // An owner gone for good gives its views back to the level.
    ASSERT_TRUE(c.client.LeaveRoom(false));
    ASSERT_TRUE(PumpUntil([&] { return va.OwnerActorNr() == 0 && vd.OwnerActorNr() == 0; }));
    // Owner 0 means the level, and a level-owned view belongs to the master, which is still a.
    EXPECT_TRUE(va.IsMine());
}

TEST_F(RoomServiceTest, RejoinWithinThePlayerTimeToLiveAndRefusalAfterIt) {
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    RoomOptions o = MaxPlayers(2);
    // The kept place lasts 400 ms. The steps from b's first leaving up to its rejoin have to fit
    // into that time.
    o.playerTtlMs = 400;
    o.emptyRoomTtlMs = 1000;
    ASSERT_TRUE(CreateAndWait(a, "1234_snl", o));
    ASSERT_TRUE(JoinAndWait(b, "1234_snl"));

    // Leaving as inactive keeps the place and the actor number.
    ASSERT_TRUE(b.client.LeaveRoom(true));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("player-left:2:inactive"); })) << a.rec.Joined();
    // PlayerCount leaves inactive players out, while FindPlayer still finds them.
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 1);
    ASSERT_TRUE(a.client.CurrentRoom()->FindPlayer(2));
    EXPECT_TRUE(a.client.CurrentRoom()->FindPlayer(2)->isInactive);
    // The kept place counts against the maximum.
    TestClient& c = NewClient("c");
    ASSERT_TRUE(c.client.JoinRoom("1234_snl"));
    // One active player and one kept place make 2 of 2, although PlayerCount says 1.
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("join-failed:GameFull"); })) << c.rec.Joined();

    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("left-room"); }));
    // User ids are public in the room: another client claiming b's cannot take b's place.
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& impostor = *clients_.back();
    room::ConnectSettings stolen = Settings("impostor");
    stolen.userId = b.client.LocalPlayer().userId;
    ASSERT_TRUE(impostor.client.Connect(stolen));
    ASSERT_TRUE(PumpUntil([&] { return impostor.client.IsConnectedAndReady(); }));
    // Both ways in are tried. A rejoin is refused because the user id alone does not earn the
    // place, and a plain join is refused because that id already has one. b itself can still
    // rejoin afterwards.
    ASSERT_TRUE(impostor.client.RejoinRoom("1234_snl"));
    ASSERT_TRUE(PumpUntil([&] { return impostor.rec.Has("join-failed:RejoinRefused"); }))
        << impostor.rec.Joined();
    ASSERT_TRUE(impostor.client.JoinRoom("1234_snl"));
    ASSERT_TRUE(PumpUntil([&] { return impostor.rec.Has("join-failed:UserAlreadyInRoom"); }))
        << impostor.rec.Joined();
    ASSERT_TRUE(b.client.RejoinRoom("1234_snl"));
    ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom(); })) << b.rec.Joined();
    EXPECT_EQ(b.client.LocalPlayer().actorNumber, 2);
    ASSERT_TRUE(PumpUntil([&] { return a.client.CurrentRoom()->PlayerCount() == 2; }));

    // A lost connection leaves the place inactive too; RejoinRoom reconnects first.
    b.client.Disconnect();
    // The last line is compared because the same line is already recorded from b's first leaving;
    // Has would be true at once and wait for nothing.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.lines.back() == "player-left:2:inactive"; })) << a.rec.Joined();
    ASSERT_TRUE(b.client.RejoinRoom("1234_snl"));
    ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom(); })) << b.rec.Joined();
    EXPECT_EQ(b.client.LocalPlayer().actorNumber, 2);

    // After the time to live the place is gone: the others hear it, the rejoin is refused.
    ASSERT_TRUE(b.client.LeaveRoom(true));
    // This line without "inactive" marks the final departure. It comes only after the 400 ms have
    // run out, hence the longer limit of 3000 ms.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.lines.back() == "player-left:2"; }, 3000)) << a.rec.Joined();
    EXPECT_EQ(a.client.CurrentRoom()->FindPlayer(2), nullptr);
    ASSERT_TRUE(b.client.RejoinRoom("1234_snl"));
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("join-failed:RejoinRefused"); })) << b.rec.Joined();
    // And a new player gets a new actor number.
    ASSERT_TRUE(JoinAndWait(c, "1234_snl"));
    // Number 2 was b's and is not given out again, though its place is free.
    EXPECT_EQ(c.client.LocalPlayer().actorNumber, 3);
}

TEST_F(RoomServiceTest, EmptyRoomLivesForItsTimeToLiveThenCloses) {
    TestClient& a = NewClient("a");
    RoomOptions o;
    o.emptyRoomTtlMs = 300;
    ASSERT_TRUE(CreateAndWait(a, "ttl", o));
    ASSERT_TRUE(a.client.LeaveRoom(false));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("left-room"); }));
    // Still there at once...
    ASSERT_TRUE(JoinAndWait(a, "ttl"));
    // Actor 2 shows that this is the same room, kept alive while empty. A fresh room would have
    // given 1.
    EXPECT_EQ(a.client.LocalPlayer().actorNumber, 2);
    ASSERT_TRUE(a.client.LeaveRoom(false));
    // ...and gone after its time to live.
    PumpFor(600);
    ASSERT_TRUE(a.client.JoinRoom("ttl"));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("join-failed:GameDoesNotExist"); })) << a.rec.Joined();
}

TEST_F(RoomServiceTest, ClientKilledMidGameIsNoticedAsHavingLeft) {
    TestClient& a = NewClient("a");
    ASSERT_TRUE(CreateAndWait(a, "4242chess", MaxPlayers(2)));
    // The other device is a process of its own, killed without a word to the server.
    const std::string peer = std::string(BG_BIN_DIR) + "/room_test_peer";
    std::vector<std::string> args = {peer, address_, "4242chess", "doomed"};
    // posix_spawn needs a null-terminated array of pointers. They point into the strings of args,
    // which must not change or go away before the spawn.
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, peer.c_str(), nullptr, nullptr, argv.data(), environ), 0) << peer;
    // Kept in a variable instead of asserted here: a failing ASSERT returns at once and would
    // leave the child running and unreaped.
    const bool joined =
        PumpUntil([&] { return a.rec.Has("entered:2:doomed") && a.rec.events.size() > 2; }, 4000);
    // SIGKILL cannot be caught, so no code of the peer gets to say goodbye.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(joined) << a.rec.Joined();
    // Confirms that the peer died from the signal. Had it exited by itself, it might have left the
    // room in the ordinary way.
    ASSERT_TRUE(WIFSIGNALED(status));
    // With no goodbye the server has to notice the silence itself, so the wait is longer than for
    // an ordinary leaving.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("player-left:2"); }, 5000)) << a.rec.Joined();
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 1);
    EXPECT_TRUE(a.client.IsMasterClient());
}

TEST_F(RoomServiceTest, ServerTimeIsTheSameOnEveryClient) {
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    // Let the first pings settle the clocks.
    PumpFor(400);
    ASSERT_GE(a.client.RoundTripUs(), 0);
    ASSERT_GE(b.client.RoundTripUs(), 0);
    const std::int64_t ta = a.client.ServerTimeMs();
    const std::int64_t tb = b.client.ServerTimeMs();
    // The clocks are compared within 10 ms, since each client works out the server's time on its
    // own and the two are read one after the other.
    EXPECT_NEAR(static_cast<double>(ta), static_cast<double>(tb), 10.0);
    EXPECT_GT(ta, 0);
    PumpFor(50);
    // 50 ms were pumped. Asking for 40 allows the estimate to be corrected a little in between.
    EXPECT_GE(a.client.ServerTimeMs(), ta + 40);
    // ServerTime is the same clock in seconds, so 1500 ms reads as 1.5.
    EXPECT_NEAR(a.client.ServerTime(), a.client.ServerTimeMs() / 1000.0, 0.01);
}

TEST_F(RoomServiceTest, LeavingDropsWhatTheOldRoomStillSends) {
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "old"));
    ASSERT_TRUE(JoinAndWait(b, "old"));
    // b leaves and joins another room at once, while a's events to the old room are on their way.
    for (int i = 0; i < 20; ++i)
        a.client.RaiseEvent(1, {Value(i)});
    // b has not been pumped since a raised its 20 events, so none of them can have reached its
    // recorder before it leaves.
    ASSERT_TRUE(b.client.LeaveRoom(false));
    TestClient& c = NewClient("c");
    ASSERT_TRUE(CreateAndWait(c, "new"));
    ASSERT_TRUE(JoinAndWait(b, "new"));
    ASSERT_TRUE(c.client.RaiseEvent(9, {Value("fresh")}));
    // Ends at the first event of any kind. If a stale one from the old room slipped through, the
    // checks on count and code below would fail.
    ASSERT_TRUE(PumpUntil([&] { return !b.rec.events.empty(); }));
    PumpFor(50);
    ASSERT_EQ(b.rec.events.size(), 1u);
    EXPECT_EQ(b.rec.events[0].code, 9);
    EXPECT_EQ(b.client.CurrentRoom()->name, "new");
}

TEST_F(RoomServiceTest, OutsideARoomTheClientRefusesRoomOperations) {
    TestClient& a = NewClient("a");
    // These return false straight away, with no pumping: the client itself knows that it is in no
    // room and does not trouble the server.
    EXPECT_FALSE(a.client.RaiseEvent(1, {}));
    EXPECT_FALSE(a.client.Rpc(1, "RpcMove", RpcTarget::AllViaServer, {}));
    EXPECT_FALSE(a.client.SetRoomOpen(false));
    EXPECT_FALSE(a.client.TransferOwnership(1, 1));
    EXPECT_FALSE(a.client.LeaveRoom(true));
    EXPECT_TRUE(a.client.JoinLobby());
    ASSERT_TRUE(PumpUntil([&] { return a.client.InLobby(); }));
    EXPECT_TRUE(a.rec.Has("lobby"));
    // From the lobby into a room and back to the lobby.
    ASSERT_TRUE(CreateAndWait(a, "lob"));
    ASSERT_TRUE(a.client.LeaveRoom(true));
    // InLobby is true as soon as the room is left, without joining the lobby again.
    EXPECT_TRUE(a.client.InLobby());
}

TEST_F(RoomServiceTest, AClientThatStopsListeningForALongFrameStaysConnected) {
    // Built by hand because the shorter disconnect time-out has to be in the settings before
    // connecting.
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& a = *clients_.back();
    room::ConnectSettings s = Settings("a");
    s.disconnectTimeoutMs = 600;  // the silence that counts as a lost server
    ASSERT_TRUE(a.client.Connect(s));
    ASSERT_TRUE(PumpUntil([&] { return a.client.IsConnectedAndReady(); }));
    ASSERT_TRUE(CreateAndWait(a, "long-frame"));
    // A frame far longer than that silence: nothing is serviced meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // A lost connection is reported while the client is serviced, so it is this pumping after the
    // 1500 ms of silence that would bring out a wrong "disconnected".
    PumpFor(300);
    EXPECT_FALSE(a.rec.HasPrefix("disconnected")) << a.rec.Joined();
    EXPECT_TRUE(a.client.InRoom());
}

TEST_F(RoomServiceTest, UnreachableServerReportsAFailedConnection) {
    TestClient& a = NewClient("a");
    // The client comes connected from NewClient, so it first has to go offline. Its own disconnect
    // is recorded with a reason different from a failed connection.
    a.client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("disconnected:ClientDisconnect"); }));
    room::ConnectSettings s = Settings("b");
    // Nothing is expected to listen on port 1, so the attempt ends in failure, and the 300 ms
    // time-out bounds the wait.
    s.serverAddress = "127.0.0.1:1";
    s.connectTimeoutMs = 300;
    ASSERT_TRUE(a.client.Connect(s));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("disconnected:ConnectFailed"); }, 3000)) << a.rec.Joined();
    EXPECT_FALSE(a.client.IsConnected());
    s.serverAddress = "not an address";
    // Even an address that makes no sense is accepted here and reported by the same callback, so
    // callers have one place to handle a failed connection.
    ASSERT_TRUE(a.client.Connect(s));
    // The number of lines is awaited because "disconnected:ConnectFailed" is already there from
    // the attempt before, and Has would succeed at once.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.lines.size() >= 4; }));
    EXPECT_EQ(a.rec.lines.back(), "disconnected:ConnectFailed");
}

}  // namespace
}  // namespace roomtest

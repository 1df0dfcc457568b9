// The older waiting screen of a fixed room name and the game start signal, on the in-process hub.
#include <gtest/gtest.h>

#include "online_snl/GameInitScript.h"
#include "online_snl/MultiplayerWatingRoom.h"
#include "tests/online_tables/HubFixture.h"

namespace {

class OlderWaitingRoomTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // The component is wired by hand to bare objects. Their names differ from the fields: game
        // is "Connecting", gm2 is "Lobby", gm3 is "InRoom" and joinButton is "Start", and the
        // checks below use these object names.
        engine::Engine::RegisterScene("OlderWaitingProbe", [](engine::Engine& e) {
            auto* room = e.CreateObject("Room")->Add<MultiplayerWatingRoom>();
            room->game = e.CreateObject("Connecting");
            room->gm2 = e.CreateObject("Lobby");
            room->gm3 = e.CreateObject("InRoom");
            room->p1 = e.CreateObject("P1");
            room->p2 = e.CreateObject("P2");
            room->joinButton = e.CreateObject("Start");
        });
        engine::Engine::RegisterScene(
            "GameStartProbe", [](engine::Engine& e) { e.CreateObject("Init")->Add<GameInitScript>(); });
    }
    // Hidden objects are searched too, and a missing object counts as not shown, so a false result
    // does not prove that the object exists.
    bool Shown(const char* name) {
        engine::Object* o = e.FindIncludingInactive(name);
        return o && o->activeSelf();
    }
};

TEST_F(OlderWaitingRoomTest, FixedRoomOnItsOwnGameVersionWithTheSlotRule) {
    ASSERT_TRUE(Load("OlderWaitingProbe"));
    EXPECT_TRUE(Shown("Connecting"));
    ASSERT_TRUE(e.RunUntil([&] { return Shown("Lobby"); }, 2));
    EXPECT_FALSE(Shown("Connecting"));
    EXPECT_EQ(client->Settings().gameVersion, "1");
    auto* room = e.FindFirst<MultiplayerWatingRoom>();
    EXPECT_EQ(room->k, 1);
    room->CreateRoom();
    ASSERT_TRUE(e.RunUntil([&] { return Shown("InRoom"); }, 2));
    EXPECT_EQ(client->CurrentRoom()->name, "Quillon");
    // With the creator alone in the room only the first slot shows. The second slot and Start wait
    // for another player.
    EXPECT_TRUE(Shown("P1"));
    EXPECT_FALSE(Shown("P2"));
    EXPECT_FALSE(Shown("Start"));

    // A client of the menu's version never finds the room; one of version "1" does.
    ConnectPeer("Bob", "1.0");
    // A true result only means that the request was taken. The refusal comes later as a notice, so
    // frames must run before it is looked for.
    ASSERT_TRUE(peer->JoinRoom("Quillon"));
    e.RunFrames(3);
    EXPECT_TRUE(peerNotices->Has("join-failed:GameDoesNotExist")) << peerNotices->Joined();
    ConnectPeer("Cy", "1");
    ASSERT_TRUE(peer->JoinRoom("Quillon"));
    e.RunFrames(3);
    EXPECT_TRUE(Shown("P2"));
    EXPECT_TRUE(Shown("Start"));
    // Back to one player, the room must withdraw Start again, as it did not show it before Cy
    // came.
    peer->LeaveRoom(false);
    e.RunFrames(3);
    EXPECT_FALSE(Shown("Start"));

    // The state checks follow with no frame in between, so LeaveGame has to reset the screen and
    // the scene syncing at once. The lobby then comes back without a further call, which shows
    // that the component reconnects by itself.
    room->LeaveGame();
    EXPECT_TRUE(Shown("Connecting"));
    EXPECT_EQ(room->k, 0);
    EXPECT_FALSE(client->AutomaticallySyncScene());
    ASSERT_TRUE(e.RunUntil([&] { return Shown("Lobby"); }, 2)) << "connected again";
}

// Bob creates the room and this device only joins it, yet the signal goes out when roomOwner is
// true. The flag in ShellState decides, not who made the room.
TEST_F(OlderWaitingRoomTest, OnlyTheRoomOwnerSendsTheGameStartSignal) {
    ConnectPeer("Bob");
    ASSERT_TRUE(peer->CreateRoom("3_snl"));
    e.RunFrames(2);
    room::ConnectSettings s;
    s.appId = "boardgames";
    s.gameVersion = "1.0";
    client->Connect(s);
    e.RunFrames(2);
    ASSERT_TRUE(client->JoinRoom("3_snl"));
    e.RunFrames(3);
    for (bool owner : {false, true}) {
        SCOPED_TRACE(owner);
        // Each pass counts only its own events, so those of the pass before must go first.
        peerNotices->events.clear();
        // The flag has to be set before the load, because loading the scene is all that triggers
        // the signal.
        ShellState::Instance().roomOwner = owner;
        ASSERT_TRUE(Load("GameStartProbe"));
        e.RunFrames(3);
        ASSERT_EQ(peerNotices->events.size(), owner ? 1u : 0u);
        if (owner) {
            EXPECT_EQ(peerNotices->events[0].code, 198);
            EXPECT_TRUE(peerNotices->events[0].content.empty());
        }
    }
}

}  // namespace

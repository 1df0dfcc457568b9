// The chess room manager on the in-process hub: connect, lobby, the preferred room; a failed named join; a
// device already in a room; the time-out.
#include <gtest/gtest.h>

#include "online_chess/RoomManager.h"
#include "platform/online/RoomListenerComponent.h"
#include "platform/room/OfflineClient.h"
#include "tests/online_tables/HubFixture.h"

namespace {

using MultiPlayerChess::RoomManager;

class RoomManagerTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        engine::Engine::RegisterScene("RoomManagerProbe", [](engine::Engine& e) {
            engine::Object* o = e.CreateObject("RoomManager");
            auto* manager = o->Add<RoomManager>();
            // The manager gets its listener by assignment, so both components are put on one
            // object and joined here.
            manager->listener = o->Add<online::RoomListenerComponent>();
        });
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // null manager.
        ASSERT_TRUE(Load("RoomManagerProbe"));
        e.RunFrames(2);
        manager = e.FindFirst<RoomManager>();
    }
    RoomManager* manager = nullptr;
};

TEST_F(RoomManagerTest, ConnectsJoinsTheLobbyAndThenThePreferredRoom) {
    // The hub fixture leaves the client disconnected, so the single call below has to do the
    // connecting, the lobby and the room.
    ASSERT_EQ(client->State(), room::ClientState::Disconnected);
    manager->JoinOrCreateRoom("r1");
    ASSERT_TRUE(e.RunUntil([&] { return client->InRoom(); }, 5));
    EXPECT_EQ(client->Settings().gameVersion, "1");
    EXPECT_EQ(client->CurrentRoom()->name, "r1");
    EXPECT_EQ(client->CurrentRoom()->options.maxPlayers, 2);
    e.RunFor(1);
    EXPECT_FALSE(manager->DidTimeout);

    // Already in a room: another call changes nothing and does not time out.
    manager->JoinOrCreateRoom("other");
    e.RunFor(2);
    EXPECT_EQ(client->CurrentRoom()->name, "r1");
    EXPECT_FALSE(manager->DidTimeout);
}

TEST_F(RoomManagerTest, AFailedNamedJoinCreatesARoomOfTheServicesChoosing) {
    // Bob must use the manager's own game version. Under another one his room would not be found,
    // and the join would fail for the wrong reason.
    ConnectPeer("Bob", RoomManager::kGameVersion);
    room::RoomOptions one;
    // Bob fills the only place by creating the room, so a named join finds the room but cannot
    // enter.
    one.maxPlayers = 1;
    ASSERT_TRUE(peer->CreateRoom("full", one));
    e.RunFrames(3);
    manager->JoinOrCreateRoom("full");
    ASSERT_TRUE(e.RunUntil([&] { return client->InRoom(); }, 5));
    // The name is not known beforehand, so it is only checked to be present and different. The
    // limit of 2 shows that the manager's own options were used and not Bob's.
    EXPECT_NE(client->CurrentRoom()->name, "full");
    EXPECT_FALSE(client->CurrentRoom()->name.empty());
    EXPECT_EQ(client->CurrentRoom()->options.maxPlayers, 2);
}

TEST_F(RoomManagerTest, GivesUpAfterItsTimeOut) {
    room::OfflineClient offline;
    // Puts the offline client in place of the hub's for this scope, so no connection comes about
    // and only the time-out can end the attempt.
    room::ScopedClient nowhere(offline);
    manager->JoinOrCreateRoom("r2");
    // The two runs straddle the limit: the first stops 5 seconds before it, the second ends 5
    // seconds after it.
    e.RunFor(RoomManager::kTimeoutSeconds - 5);
    EXPECT_FALSE(manager->DidTimeout);
    e.RunFor(10);
    EXPECT_TRUE(manager->DidTimeout);
}

}  // namespace

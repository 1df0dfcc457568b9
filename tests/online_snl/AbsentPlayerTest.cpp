// Only the turn holder's device runs the turn's countdown, so a device that stops without a word must not
// leave the other waiting for ever: the game waits for a dropped player's return as long as the room keeps
// the place, saying so on the screen, and the player who stayed wins once the other is gone for good. A
// device that is refused its own place gives up and returns to the menu. The room's clock is the hub's here:
// it moves only when the test says.
#include <gtest/gtest.h>

#include <functional>

#include "online_snl/AbsentPlayerWatch.h"
#include "tests/online_snl/OnlineSnlFixture.h"

namespace {

using room::Value;
using SNLMain::AbsentPlayerWatch;

class AbsentPlayerTest : public OnlineSnlFixture {
public:
    static constexpr double kPlaceSeconds = 60;  // the fixture's room keeps a place this long

    void RunFor(double seconds) { e->RunFor(seconds); }

protected:
    AbsentPlayerWatch* watch() const { return e->FindFirst<AbsentPlayerWatch>(true); }
    std::string Status() const {
        engine::Object* line = driver->Resolve("Canvas/Status");
        return line && line->activeInHierarchy()
                   ? harness::Driver::TextOf(*driver->Resolve("Canvas/Status/Text"))
                   : "";
    }
    // The device (the friend, seat 1) watches the creator's turn.
    void StartWatching() {
        StartAs(false);
        e->RunFor(0.5);
        ASSERT_EQ(gm()->currentPlayer, 0);
        ASSERT_EQ(Status(), "");
    }
    void ExpectWonByTheFriend() {
        ASSERT_TRUE(e->RunUntil([&] { return e->sceneName() == "scene_Victory"; }, 5)) << Status();
        ASSERT_EQ(SNLMain::MultiPlayerGameManager::winner_Id.size(), 1u);
        EXPECT_EQ(SNLMain::MultiPlayerGameManager::winner_Id[0], 2);
        EXPECT_EQ(SNLMain::MultiPlayerGameManager::Winner_name[0], "Red");
    }
};

struct Departure {
    const char* name;
    std::function<void(AbsentPlayerTest&, room::Hub&, room::HubClient& creator)> leave;
    const char* message;
};

class DepartureTest : public AbsentPlayerTest, public ::testing::WithParamInterface<Departure> {
public:
    void Run() {
        StartWatching();
        GetParam().leave(*this, hub, *master);
        e->RunFor(0.2);
        EXPECT_EQ(Status(), GetParam().message);
        EXPECT_TRUE(engine::Log::Contains(std::string("Online game: ") + GetParam().message));
        // The message stays readable before the victory scene; no die is offered meanwhile.
        EXPECT_EQ(e->sceneName(), "Snl_GamePlay");
        EXPECT_FALSE(Interactable(1));
        ExpectWonByTheFriend();
    }
};

TEST_P(DepartureTest, ThePlayerWhoStayedWinsWithAClearMessage) {
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DepartureTest,
    ::testing::Values(
        // Out of the room without the exit panel's event 6 (another client of the same account, a crash of
        // the game code).
        Departure{"LeftTheRoomForGood",
                  [](AbsentPlayerTest&, room::Hub&, room::HubClient& creator) { creator.LeaveRoom(false); },
                  "Your friend left the game. You win!"},
        // The app killed: the room keeps the place for its time to live, then gives it up.
        Departure{"PlaceExpiredAfterALostConnection",
                  [](AbsentPlayerTest& t, room::Hub& hub, room::HubClient& creator) {
                      hub.DropConnection(creator);
                      t.RunFor(1);
                      hub.AdvanceMs(static_cast<std::int64_t>(AbsentPlayerTest::kPlaceSeconds * 1000) + 1);
                  },
                  "Your friend left the game. You win!"},
        // Its place given up by the room before this device heard that it was lost.
        Departure{"PlaceExpiredInOneGo",
                  [](AbsentPlayerTest&, room::Hub& hub, room::HubClient& creator) {
                      hub.DropConnection(creator);
                      hub.AdvanceMs(static_cast<std::int64_t>(AbsentPlayerTest::kPlaceSeconds * 1000) + 1);
                  },
                  "Your friend left the game. You win!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbsentPlayerTest, ADroppedPlayerIsWaitedForAndTheGameGoesOnWhenTheyReturn) {
    StartWatching();
    hub.DropConnection(*master);
    e->RunFor(1);
    EXPECT_EQ(Status(), "Your friend lost the connection. Waiting for them: 60 s");
    EXPECT_TRUE(engine::Log::Contains("Online game: the other player lost the connection; waiting for them"));
    hub.AdvanceMs(20000);
    e->RunFor(1);
    EXPECT_EQ(Status(), "Your friend lost the connection. Waiting for them: 40 s");
    EXPECT_EQ(e->sceneName(), "Snl_GamePlay");

    // The creator takes its place back and hands the turn over, as its device would after a pause.
    ASSERT_TRUE(master->RejoinRoom("4242_snl"));
    ASSERT_TRUE(e->RunUntil([&] { return master->InRoom(); }, 2));
    e->RunFor(0.2);
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(engine::Log::Contains("Online game: the other player is back"));
    PeerSends(SNLMain::TurnHandOver::kCode, {Value(BlockPosition(0)), Value(0), Value(1)});
    e->RunFor(1.2);
    EXPECT_EQ(gm()->currentPlayer, 1);
    EXPECT_TRUE(Interactable(1));

    // Long after the place's time, nothing ends the game that goes on.
    hub.AdvanceMs(static_cast<std::int64_t>(kPlaceSeconds * 1000) * 2);
    e->RunFor(2);
    EXPECT_EQ(e->sceneName(), "Snl_GamePlay");
    EXPECT_EQ(Status(), "");
}

TEST_F(AbsentPlayerTest, ADeviceThatCannotTakeItsPlaceBackReturnsToTheMenu) {
    StartWatching();
    hub.DropConnection(*device);
    // The room gives the place up before the device is back: the rejoin is refused.
    hub.AdvanceMs(static_cast<std::int64_t>(kPlaceSeconds * 1000) + 1);
    ASSERT_TRUE(e->RunUntil([&] { return Status() == "The connection is lost. The game is over."; }, 2));
    EXPECT_TRUE(engine::Log::Contains("Online game: the connection is lost; taking the place back"));
    EXPECT_TRUE(engine::Log::Contains("Taking the place in room 4242_snl back"));
    EXPECT_FALSE(Interactable(0));
    EXPECT_FALSE(Interactable(1));
    ASSERT_TRUE(e->RunUntil([&] { return e->sceneName() == "MenuScene"; }, 5));
    // The menu connects afresh; nothing takes the device back into the old room.
    e->RunFor(2);
    EXPECT_EQ(e->sceneName(), "MenuScene");
    EXPECT_FALSE(device->InRoom());
    EXPECT_EQ(Balance(), kStartCoins - kStake);  // the stake of a game given up is lost
}

TEST_F(AbsentPlayerTest, AGameThatEndedIsNotWon) {
    // The creator's clean leave (event 6) decides the game; its place lost afterwards changes nothing.
    StartWatching();
    PeerSends(SNLMain::PlayerExit::kCode, {Value(SNLMain::PlayerExit::kMasterClient)});
    master->LeaveRoom(true);
    ExpectWonByTheFriend();
    EXPECT_FALSE(engine::Log::Contains("Online game: Your friend"));
}

}  // namespace

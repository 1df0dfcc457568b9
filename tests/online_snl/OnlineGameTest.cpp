// The online game on one device, against a raw client that plays the other device: seats and dice at the
// start, a turn as the turn holder plays it and tells it, the other device's events replayed, the finish, the
// stake and the payout, leaving and forfeit.
#include <gtest/gtest.h>

#include "online_snl/VictoryController.h"
#include "tests/online_snl/OnlineSnlFixture.h"

namespace {

using room::Value;
using SNLMain::MultiPlayerGameManager;

class OnlineGameTest : public OnlineSnlFixture {
protected:
    // Runs until the device hands the turn over (its event 1 reaches the raw client) or the time passes.
    bool WaitForHandOver(size_t count, double seconds = 20) {
        return e->RunUntil([&] { return Heard(1).size() >= count; }, seconds);
    }
};

class OnlineGameSeatsTest : public OnlineGameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OnlineGameSeatsTest, SeatsGoByActorNumberAndOnlyTheMastersDieStarts) {
    const bool asMaster = GetParam();
    StartAs(asMaster);
    EXPECT_EQ(gm()->OwnerOf(0), 1);
    EXPECT_EQ(gm()->OwnerOf(1), 2);
    EXPECT_EQ(gm()->currentPlayer, 0);
    EXPECT_EQ(MultiPlayerGameManager::RoomName, "4242_snl");
    EXPECT_FALSE(device->AutomaticallySyncScene());
    // Seat 0's die is highlighted on both devices; only the creator may roll it, with a countdown.
    EXPECT_TRUE(Highlighted(0));
    EXPECT_FALSE(Highlighted(1));
    EXPECT_EQ(Interactable(0), asMaster);
    EXPECT_FALSE(Interactable(1));
    EXPECT_EQ(die(0)->IsInvoking("AfterCountdownOver"), asMaster);
    EXPECT_FALSE(die(1)->IsInvoking("AfterCountdownOver"));
    // The avatars of the room: the creator's on seat 0.
    EXPECT_EQ(token(0)->sprite, "avatar_2");
    EXPECT_EQ(token(1)->sprite, "avatar_7");
    // The board of the room, and the stake of the game taken on this device.
    ASSERT_EQ(gm()->snl_Controller.size(), 15u);
    EXPECT_EQ(gm()->snl_Controller[1]->GetBlockName(), "Snake");
    EXPECT_EQ(Balance(), kStartCoins - kStake);
    ASSERT_EQ(coins->size(), 1u);
    EXPECT_EQ(coins->front().match, "room-4242_snl");
    // The creator's device gives the tokens' and dice's views to their seats' players, for both devices.
    e->RunFor(0.1);
    if (asMaster) {
        EXPECT_EQ(peer->ViewOwner(token(0)->viewId), 1);
        EXPECT_EQ(peer->ViewOwner(token(1)->viewId), 2);
        EXPECT_EQ(peer->ViewOwner(die(1)->viewId), 2);
        EXPECT_TRUE(die(0)->pv->IsMine());
        EXPECT_FALSE(die(1)->pv->IsMine());
    }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, OnlineGameSeatsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Creator" : "Friend"; });

TEST_F(OnlineGameTest, ASixKeepsTheTurnAsOftenAsItComes) {
    StartAs(true);
    Force(0, 6);
    const int expected[] = {1, 7, 13, 19, 25};  // entry onto the first block, then six blocks a time
    for (size_t roll = 0; roll < std::size(expected); ++roll) {
        SCOPED_TRACE("roll " + std::to_string(roll + 1));
        ASSERT_TRUE(Interactable(0));
        TapDie(0);
        EXPECT_FALSE(Interactable(0));
        ASSERT_TRUE(WaitForHandOver(roll + 1));
        EXPECT_EQ(token(0)->CurrentPos, expected[roll]);
        const auto handOver = SNLMain::DecodeTurnHandOver(Heard(1).back(), {2, 1, 1}, 100);
        ASSERT_TRUE(handOver);
        EXPECT_EQ(handOver->blockIndex, expected[roll]);
        EXPECT_EQ(handOver->nextSeat, 0);
        EXPECT_EQ(gm()->currentPlayer, 0);
    }
    // Every roll and every step went to the other device.
    EXPECT_EQ(Heard(7).size(), std::size(expected));
    EXPECT_EQ(Heard(2).size(), 1u + 6 * 4);
}

struct Landing {
    const char* name;
    int from, roll;
    int end;            // block index after the turn
    int nextSeat;       // who rolls next
    std::uint8_t told;  // the landing's event, or 0
};

class OnlineLandingTest : public OnlineGameTest, public ::testing::WithParamInterface<Landing> {};

TEST_P(OnlineLandingTest, TheTurnEndsAsTheLandingSays) {
    const Landing& c = GetParam();
    StartAs(true);
    Force(0, c.roll);
    Place(0, c.from);
    TapDie(0);
    ASSERT_TRUE(WaitForHandOver(1));
    e->Frame();
    EXPECT_EQ(token(0)->CurrentPos, c.end);
    EXPECT_EQ(gm()->currentPlayer, c.nextSeat);
    EXPECT_EQ(Interactable(0), c.nextSeat == 0);
    EXPECT_EQ(Highlighted(1), c.nextSeat == 1);
    if (c.told != 0) {
        const auto landing = Heard(c.told);
        ASSERT_EQ(landing.size(), 1u);
        EXPECT_EQ(landing[0].content[0].AsInt(), 0);  // seat 0: its owner's actor number minus 1
    }
    const auto handOver = SNLMain::DecodeTurnHandOver(Heard(1).back(), {2, 1, 1}, 100);
    ASSERT_TRUE(handOver);
    EXPECT_EQ(handOver->blockIndex, c.end);
    EXPECT_EQ(handOver->nextSeat, c.nextSeat);
}

INSTANTIATE_TEST_SUITE_P(
    Landings, OnlineLandingTest,
    ::testing::Values(Landing{"SnakePassesTheTurnEvenAfterASix", 10, 6, 6, 1, SNLMain::SnakeBite::kCode},
                      Landing{"LadderKeepsTheExtraRollOfASix", 2, 6, 30, 0, SNLMain::LadderClimb::kCode},
                      Landing{"LadderThenTheOtherPlayer", 1, 2, 24, 1, SNLMain::LadderClimb::kCode},
                      Landing{"PlainWalk", 40, 3, 43, 1, 0},
                      Landing{"RollPastTheLastBlockIsLost", 97, 3, 97, 1, 0},
                      Landing{"SixLostAtTheFinishStillGivesAnotherRoll", 97, 6, 97, 0, 0},
                      Landing{"OnlyASixEntersTheBoard", 0, 5, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineGameTest, TheWatcherReplaysEveryStepAndTakesTheTurnASecondAfterTheHandOver) {
    StartAs(false);
    PeerRolls(6);
    e->RunFor(0.1);
    EXPECT_EQ(die(0)->DiceNo, 6);
    PeerSends(2, {Value(BlockPosition(1)), Value(1)});
    e->RunFor(0.6);  // a step is replayed in half a second
    EXPECT_EQ(token(0)->CurrentPos, 1);
    EXPECT_NEAR(token(0)->object().position().x, BlockPosition(1).x, 1e-4);

    PeerSends(1, {Value(BlockPosition(1)), Value(1), Value(1)});
    e->RunFor(0.9);
    EXPECT_EQ(gm()->currentPlayer, 0);
    EXPECT_FALSE(Interactable(1));
    e->RunFor(0.2);
    EXPECT_EQ(gm()->currentPlayer, 1);
    EXPECT_TRUE(Interactable(1));
    EXPECT_TRUE(Highlighted(1));
    EXPECT_FALSE(Highlighted(0));
    EXPECT_TRUE(die(1)->IsInvoking("AfterCountdownOver"));

    // The device's own roll then goes out.
    Force(1, 3);
    const size_t rollsBefore = Heard(7).size();
    TapDie(1);
    ASSERT_TRUE(e->RunUntil([&] { return Heard(7).size() > rollsBefore; }, 2));
    EXPECT_EQ(Heard(7).back().content[0].AsInt(), 3);
}

TEST_F(OnlineGameTest, TheWatcherReplaysClimbsAndBitesASecondLate) {
    StartAs(false);
    Place(0, 3);  // the foot of ladder 0 (block 4 to 25)
    PeerSends(3, {Value(0), Value(0)});
    e->RunFor(0.9);
    EXPECT_EQ(gm()->snl_Controller[0]->player, nullptr);
    e->RunFor(1.3);  // the 1-second climb has ended
    EXPECT_EQ(token(0)->CurrentPos, 24);
    EXPECT_EQ(gm()->currentPlayer, 0);  // only event 1 changes the turn

    Place(0, 16);  // the head of snake 1 (block 17 to 7)
    PeerSends(5, {Value(0), Value(1)});
    e->RunFor(1.1);
    EXPECT_FALSE(token(0)->object().activeSelf());  // swallowed
    e->RunFor(1.2);
    EXPECT_TRUE(token(0)->object().activeSelf());
    EXPECT_EQ(token(0)->CurrentPos, 6);
    EXPECT_EQ(gm()->currentPlayer, 0);
}

TEST_F(OnlineGameTest, TheWatcherReachesTheVictorySceneOneSecondAfterTheFinalHandOver) {
    StartAs(false);
    PeerSends(1, {Value(BlockPosition(99)), Value(99), Value(1)});
    e->RunFor(0.9);
    EXPECT_EQ(e->sceneName(), "Snl_GamePlay");
    e->RunFor(0.3);
    EXPECT_EQ(e->sceneName(), "scene_Victory");
    EXPECT_EQ(MultiPlayerGameManager::Winner_name, std::vector<std::string>{"Blue"});
    EXPECT_EQ(MultiPlayerGameManager::winner_Id, std::vector<int32_t>{1});
    EXPECT_EQ(MultiPlayerGameManager::winnerSprite, std::vector<std::string>{"avatar_2"});
    // The loser's device shows the prize and pays nothing.
    auto* prizes = e->FindFirst<SNLMain::VictoryController>(true);
    ASSERT_NE(prizes, nullptr);
    EXPECT_EQ(prizes->paid(), 0);
    EXPECT_EQ(harness::Driver::TextOf(*e->FindPath("Canvas/FirstPrize/Amount")), "1000");
    EXPECT_EQ(Balance(), kStartCoins - kStake);
}

TEST_F(OnlineGameTest, TheWinnersDevicePaysTwiceTheStakeAndCountsTheWin) {
    StartAs(true);
    Place(0, 95);
    Force(0, 4);
    TapDie(0);
    ASSERT_TRUE(e->RunUntil([&] { return e->sceneName() == "scene_Victory"; }, 10));
    e->Frame();
    EXPECT_EQ(MultiPlayerGameManager::winner_Id, std::vector<int32_t>{1});
    EXPECT_EQ(Balance(), kStartCoins - kStake + 2 * kStake);
    EXPECT_EQ(ShellState::Instance().profile.GetTwoPlayerWins(), 1);
    ASSERT_EQ(coins->size(), 2u);
    EXPECT_EQ(coins->back().delta, 2 * kStake);
    EXPECT_EQ(coins->back().reason, shell::CoinReason::Payout);
    EXPECT_EQ(coins->back().match, coins->front().match);
    // The other device heard the finish.
    ASSERT_FALSE(Heard(1).empty());
    EXPECT_EQ(Heard(1).back().content[1].AsInt(), 99);
}

TEST_F(OnlineGameTest, LeavingByTheExitPanelHandsTheGameToTheOtherPlayer) {
    StartAs(false);
    Tap("Canvas/ExitButton");
    EXPECT_TRUE(gm()->exitPanel->activeSelf());
    Tap("Canvas/ExitPanel/Box/No");
    EXPECT_FALSE(gm()->exitPanel->activeSelf());
    driver->Back();  // the back key opens it too
    e->Frame();
    EXPECT_TRUE(gm()->exitPanel->activeSelf());
    Tap("Canvas/ExitPanel/Box/Yes");
    e->Frame();
    EXPECT_EQ(e->sceneName(), "MenuScene");
    EXPECT_FALSE(device->InRoom());
    ASSERT_TRUE(e->RunUntil([&] { return !Heard(6).empty(); }, 1));
    EXPECT_EQ(Heard(6)[0].content[0].AsInt(), SNLMain::PlayerExit::kOtherPlayer);
    EXPECT_EQ(Balance(), kStartCoins - kStake);  // the stake is lost
}

TEST_F(OnlineGameTest, TheOtherPlayersExitMakesThisDeviceTheWinner) {
    StartAs(true);
    PeerSends(6, {Value(SNLMain::PlayerExit::kOtherPlayer)});
    ASSERT_TRUE(e->RunUntil([&] { return e->sceneName() == "scene_Victory"; }, 2));
    EXPECT_EQ(MultiPlayerGameManager::Winner_name, std::vector<std::string>{"Blue"});
    EXPECT_EQ(Balance(), kStartCoins + kStake);
    EXPECT_EQ(ShellState::Instance().profile.GetTwoPlayerWins(), 1);
}

TEST_F(OnlineGameTest, TheFifthMissedTurnLeavesTheGame) {
    StartAs(true);
    for (int missed = 1; missed <= 4; ++missed) {
        SCOPED_TRACE("missed turn " + std::to_string(missed));
        ASSERT_TRUE(WaitForHandOver(missed, 7.5));
        EXPECT_EQ(token(0)->missedCount, missed);
        EXPECT_EQ(gm()->currentPlayer, 1);
        // The other player walks nowhere and gives the turn back.
        PeerSends(1, {Value(BlockPosition(0)), Value(0), Value(0)});
        ASSERT_TRUE(e->RunUntil([&] { return Interactable(0); }, 2));
    }
    ASSERT_TRUE(e->RunUntil([&] { return e->sceneName() == "MenuScene"; }, 7.5));
    ASSERT_TRUE(e->RunUntil([&] { return !Heard(6).empty(); }, 1));
    EXPECT_EQ(Heard(6)[0].content[0].AsInt(), SNLMain::PlayerExit::kMasterClient);
}

// Until the server has opened the match (the other device still loading) a tap asks nothing and the
// countdown starts over instead of passing a turn the server never saw.
TEST_F(OnlineGameTest, NoTurnIsRolledOrMissedBeforeTheServerOpensTheMatch) {
    forced->opens = false;
    StartAs(true);
    TapDie(0);
    e->RunFor(3 * SNLMain::MultiplayerDiceAnimator::kCountdownSeconds);
    EXPECT_TRUE(Heard(SNLMain::DiceRoll::kCode).empty()) << "nothing was asked of the server";
    EXPECT_TRUE(Heard(SNLMain::TurnHandOver::kCode).empty());
    EXPECT_EQ(gm()->currentPlayer, 0);
    EXPECT_EQ(token(0)->missedCount, 0);
    EXPECT_TRUE(Interactable(0));
    EXPECT_TRUE(die(0)->IsInvoking("AfterCountdownOver"));
    EXPECT_TRUE(
        engine::Log::Contains("Online game: waiting for the server to open the match before rolling"));
}

TEST_F(OnlineGameTest, AfterASixATimeoutKeepsTheTurn) {
    StartAs(true);
    Force(0, 6);
    TapDie(0);
    ASSERT_TRUE(WaitForHandOver(1));
    ASSERT_TRUE(WaitForHandOver(2, 7.5));  // the timeout's hand-over
    EXPECT_EQ(token(0)->missedCount, 1);
    EXPECT_EQ(gm()->currentPlayer, 0);
    EXPECT_TRUE(Interactable(0));
}

}  // namespace

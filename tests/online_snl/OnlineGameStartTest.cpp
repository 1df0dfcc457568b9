// The friend's device is brought to the game by the creator's level load, and the creator may have rolled
// and handed the turn over before the friend's game scene is up (a slow or busy phone). Those first moves
// must still be played there: otherwise the friend never gets the turn and both devices wait for ever.
#include <gtest/gtest.h>

#include "tests/online_snl/OnlineSnlFixture.h"

namespace {

using room::Value;

struct LateScene {
    const char* name;
    // Where the creator's first moves fall on the friend's device: in the same network batch as the level
    // load, or in the frame after the scene was built and before its start step.
    bool withTheLevel;
};

class OnlineGameStartTest : public OnlineSnlFixture, public ::testing::WithParamInterface<LateScene> {};

TEST_P(OnlineGameStartTest, TheCreatorsFirstMovesReachAFriendWhoseSceneCameLate) {
    OpenDevice(false);
    device->SetAutomaticallySyncScene(true);
    master->SetAutomaticallySyncScene(true);
    master->LoadLevel("Snl_GamePlay");  // the raw creator has no scene of its own to load

    // The creator rolls a five from the start (no entry) and hands the turn to seat 1, its token where the
    // creator's device shows it.
    const room::Vector3 shown{1.5f, -2.25f, 0};
    const auto creatorPlays = [&] {
        PeerRolls(5);
        PeerSends(SNLMain::TurnHandOver::kCode, {Value(shown), Value(0), Value(1)});
    };
    if (GetParam().withTheLevel) {
        creatorPlays();
        e->Frame();  // the level load comes in; the rest of its batch waits for the new scene
    } else {
        e->Frame();
        ASSERT_EQ(e->sceneName(), "Snl_GamePlay");
        ASSERT_NE(gm(), nullptr);
        ASSERT_TRUE(gm()->movements.empty()) << "the start step has already run";
        creatorPlays();
    }
    e->RunFor(SNLMain::MultiPlayerGameManager::kWatcherDelaySeconds + 0.2);

    ASSERT_EQ(e->sceneName(), "Snl_GamePlay");
    EXPECT_EQ(die(0)->DiceNo, 5);
    EXPECT_EQ(token(0)->CurrentPos, 0);
    EXPECT_FLOAT_EQ(token(0)->object().position().x, shown.x);
    EXPECT_FLOAT_EQ(token(0)->object().position().y, shown.y);
    EXPECT_EQ(gm()->currentPlayer, 1);
    EXPECT_TRUE(Interactable(1));
    EXPECT_TRUE(Highlighted(1));
    EXPECT_FALSE(Highlighted(0));
    EXPECT_TRUE(die(1)->IsInvoking("AfterCountdownOver"));

    // And the friend's own roll goes out to the creator.
    Force(1, 3);
    const size_t rollsBefore = Heard(SNLMain::DiceRoll::kCode).size();
    TapDie(1);
    ASSERT_TRUE(e->RunUntil([&] { return Heard(SNLMain::DiceRoll::kCode).size() > rollsBefore; }, 2));
    EXPECT_EQ(Heard(SNLMain::DiceRoll::kCode).back().content[0].AsInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(LateScenes, OnlineGameStartTest,
                         ::testing::Values(LateScene{"InTheBatchOfTheLevelLoad", true},
                                           LateScene{"BeforeTheStartStep", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Smaller pieces around the game: finished seats, the granted six, the selection record, the countdown ring,
// the spinning element, the landing test's order.
#include "platform/engine/Image.h"
#include "snl/RotateObject.h"
#include "snl/SnlMissedTimer.h"
#include "tests/snl/SnlFixture.h"

namespace {

// Brings single parts of the game into a chosen state, by placing tokens, forcing dice or writing
// fields directly, and then reads back what they hold. Tests of turns, the ring and landings run
// inside a game opened with Start; the selection and spinning tests load their own scene. Where no
// frames run between a direct call and its check, the check is on the call's immediate effect.
class PiecesAndWidgetsTest : public SnlFixture {};

TEST_F(PiecesAndWidgetsTest, SixThatFinishesIsSkippedAndTheFinishedSeatStaysSkipped) {
    Start("3p");
    ASSERT_TRUE(WaitForTurn(0));
    // 93 + 6 = 99, the index of the last block, so the six is an exact finish and would also earn
    // another roll.
    Place(0, 93);
    Force(0, 6);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(1, 5)) << "the extra roll of the finished seat passes on";
    EXPECT_EQ(SNLMain::GameManager::Instance->winnerPlayer, (std::vector<std::string>{"blue"}));
    EXPECT_EQ(gm()->sixCounter, 0);
    EXPECT_EQ(e->sceneName(), "Scene_GamePlay_AI") << "two seats are still playing";
    // Both dice are forced before either tap: a chance six would keep the turn with its seat and
    // break the expected order 1, 2, 1.
    for (int seat : {1, 2}) {
        Force(seat, 1);  // lost on the starting block
    }
    Tap(1);
    ASSERT_TRUE(WaitForTurn(2, 5));
    Tap(2);
    ASSERT_TRUE(WaitForTurn(1, 5)) << "seat 0 has finished and is skipped";
}

TEST_F(PiecesAndWidgetsTest, GrantedSixEntersWithoutARollAndKeepsTheTurn) {
    Start("2p");
    ASSERT_TRUE(WaitForTurn(0));
    // The six takes hold at once: the button locks and the pending countdown call is withdrawn, so
    // it cannot fire during the entry.
    gm()->DiceNo();
    EXPECT_FALSE(Interactable(0));
    EXPECT_FALSE(die(0)->IsInvoking("AfterCountdownOver"));
    EXPECT_EQ(die(0)->DiceNo, 6);
    ASSERT_TRUE(WaitForTurn(0, 3));
    // Entering uses up the whole six: the token goes from index 0 to 1, not to 6. It still counts
    // towards the run of sixes.
    EXPECT_EQ(token(0)->currentPosition, 1);
    EXPECT_EQ(gm()->sixCounter, 1);
}

TEST_F(PiecesAndWidgetsTest, SelectionRecordAndItsColourChoice) {
    engine::Preferences::DeleteAll();
    std::string error;
    ASSERT_TRUE(driver->Load("Scene_HomeScreen", error));
    ASSERT_TRUE(SNLMain::GameSelection::gameSelection.has_value());
    auto* selection = e->FindFirst<SNLMain::GameSelection>();
    ASSERT_NE(selection, nullptr);
    // The fallback of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(engine::Preferences::GetInt("2P", -1), 1) << "created for the first two-person game";
    EXPECT_EQ(selection->SelectedName(), "blue");
    selection->selectPlayer(2);
    EXPECT_EQ(selection->SelectedName(), "green");
    // Indices outside the colours, above or below, leave the choice as it was.
    selection->selectPlayer(4);
    EXPECT_EQ(selection->SelectedName(), "green");
    selection->selectPlayer(-1);
    EXPECT_EQ(selection->SelectedName(), "green");
    selection->ChangeColor("yellow");
    EXPECT_EQ(selection->SelectedName(), "yellow");

    // 0 differs from the 1 written for a new record, so an overwritten choice would show.
    engine::Preferences::SetInt("2P", 0);
    ASSERT_TRUE(driver->Load("Scene_HomeScreen", error));
    EXPECT_EQ(engine::Preferences::GetInt("2P", -1), 0) << "an existing choice is kept";

    // The choice outlives the selection screen, for the game scene to read.
    ASSERT_TRUE(driver->Tap("Canvas/4pComp", error)) << error;
    ASSERT_TRUE(SNLMain::GameSelection::gameSelection.has_value());
    EXPECT_EQ(SNLMain::GameSelection::gameSelection->GameName, "4pComp");
    EXPECT_TRUE(SNLMain::GameSelection::gameSelection->isAI);
    // The tap opens the game scene, whose start steps run in the next frame; the colour is read
    // after them.
    e->Frame();
    EXPECT_EQ(SNLMain::GameSelection::selectedColor, "blue") << "a computer game seats the player on blue";
}

TEST_F(PiecesAndWidgetsTest, CountdownRingEmptiesOverSevenSecondsAndHides) {
    Start("2p");
    engine::Object* ring = die(0)->timer;
    auto* image = ring->Get<engine::Image>();
    ASSERT_TRUE(ring->activeSelf());
    // Half of the seven seconds leaves half the ring. The tolerance of 0.02 is 0.14 s of
    // countdown, room for the frames already run; the 4 s below cover the remaining 3.5 s.
    e->RunFor(3.5);
    EXPECT_NEAR(image->fillAmount, 0.5f, 0.02f);
    ASSERT_TRUE(e->RunUntil([&] { return !ring->activeSelf(); }, 4));
    EXPECT_EQ(image->fillAmount, 0.0f);
    EXPECT_TRUE(ring->Get<SNLMain::SnlMissedTimer>()->pause);
}

TEST_F(PiecesAndWidgetsTest, RotateObjectTurnsEverFasterUntilStopped) {
    std::string error;
    ASSERT_TRUE(driver->Load("scene_Victory", error));
    engine::Object* shine = e->Find("Shine");
    auto* spin = shine->Get<SNLMain::RotateObject>();
    e->RunFor(1);
    float early = shine->localRotation;
    e->RunFor(1);
    float later = shine->localRotation;
    EXPECT_LT(early, 0) << "clockwise";
    // Angles fall below zero, so a larger turn is a smaller number: from -10 to -30 the second
    // turn is -20, less than -10.
    EXPECT_LT(later - early, early) << "the second second turns further than the first";
    spin->isStop = true;
    // One frame lets the stop take effect before the resting angle is noted.
    e->Frame();
    float stopped = shine->localRotation;
    e->RunFor(1);
    EXPECT_EQ(shine->localRotation, stopped);
    EXPECT_EQ(spin->timer, 0);
}

TEST_F(PiecesAndWidgetsTest, LandingTestReportsTheFirstPieceInBoardOrder) {
    Start("2p");
    auto& pieces = gm()->sNLControllers;
    SNLMain::SNLController* ladder = nullptr;
    SNLMain::SNLController* snake = nullptr;
    for (auto* p : pieces) {
        if (!ladder && p->GetBlockName() == "Ladder")
            ladder = p;
        if (!snake && p->GetBlockName() == "Snake")
            snake = p;
    }
    ASSERT_TRUE(ladder && snake);
    // With both starts on one block two pieces match the landing, and only their place in the list
    // can decide between them.
    snake->startPos = ladder->startPos;
    token(0)->currentPosition = ladder->startPos;
    // The draw sets the order, so the expected answer is worked out from the list.
    bool ladderFirst =
        std::find(pieces.begin(), pieces.end(), ladder) < std::find(pieces.begin(), pieces.end(), snake);
    EXPECT_TRUE(gm()->isSnl());
    EXPECT_EQ(gm()->WhichSnl(), ladderFirst ? "Ladder" : "Snake");
    // Starts in the pool are at least 2, index 1, so no piece can begin on index 0.
    token(0)->currentPosition = 0;
    EXPECT_FALSE(gm()->isSnl());
    EXPECT_EQ(gm()->WhichSnl(), "");
}

}  // namespace

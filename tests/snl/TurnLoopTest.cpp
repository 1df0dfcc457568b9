// The turn loop: entry on a six, the six rule, lost rolls, Master mode, seating, missed turns.
#include <set>
#include <vector>

#include "platform/engine/Image.h"

#include "tests/snl/SnlFixture.h"

namespace {

using SNLMain::SNLController;

class TurnLoopTest : public SnlFixture {
protected:
    void RecordRolls(int seat) {
        rolls_.clear();
        die(seat)->rolled = [this](int value, bool, bool) { rolls_.push_back(value); };
    }
    std::vector<int> rolls_;
};

TEST_F(TurnLoopTest, SixOnTheStartingBlockEntersOntoIndexOneAndRollsAgain) {
    Start("2p");
    ASSERT_TRUE(WaitForTurn(0));
    Force(0, 6);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(0, 5));
    EXPECT_EQ(token(0)->currentPosition, 1);
    EXPECT_EQ(gm()->sixCounter, 1);
    EXPECT_EQ(gm()->currentPlayer, 0);
}

TEST_F(TurnLoopTest, RollsOtherThanSixOnTheStartingBlockAreLost) {
    for (int roll = 1; roll <= 5; ++roll) {
        SCOPED_TRACE(roll);
        Start("2p");
        ASSERT_TRUE(WaitForTurn(0));
        Force(0, roll);
        Tap(0);
        ASSERT_TRUE(WaitForTurn(1, 5));
        EXPECT_EQ(token(0)->currentPosition, 0);
        EXPECT_EQ(gm()->sixCounter, 0);
    }
}

TEST_F(TurnLoopTest, AtMostSixSixThenOneToFour) {
    std::vector<int> thirds;
    for (int trial = 0; trial < 12; ++trial) {
        Start("2p");
        ASSERT_TRUE(WaitForTurn(0));
        Place(0, 42);  // the walks of 6, 6 and 1..4 from here end on no piece
        Force(0, 6);
        RecordRolls(0);
        for (int roll = 0; roll < 3; ++roll) {
            ASSERT_TRUE(WaitForTurn(0, 10)) << "roll " << roll;
            Tap(0);
            e->RunUntil([&] { return rolls_.size() > static_cast<size_t>(roll); }, 3);
        }
        ASSERT_EQ(rolls_.size(), 3u);
        EXPECT_EQ(rolls_[0], 6);
        EXPECT_EQ(rolls_[1], 6);
        EXPECT_GE(rolls_[2], 1);
        EXPECT_LE(rolls_[2], 4);
        thirds.push_back(rolls_[2]);
        ASSERT_TRUE(WaitForTurn(1, 10)) << "the third roll passes the turn";
        EXPECT_EQ(gm()->sixCounter, 0);
    }
    EXPECT_GT(std::set<int>(thirds.begin(), thirds.end()).size(), 1u);
}

TEST_F(TurnLoopTest, LostSixPassesTheTurnLadderKeepsItSnakeLosesIt) {
    // The six of a walk past the finish is lost.
    Start("4p");
    ASSERT_TRUE(WaitForTurn(0));
    Place(0, 96);
    Force(0, 6);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(1, 5));
    EXPECT_EQ(token(0)->currentPosition, 96);
    EXPECT_EQ(gm()->sixCounter, 0);

    for (const char* kind : {"Ladder", "Snake"}) {
        SCOPED_TRACE(kind);
        Start("4p");
        ASSERT_TRUE(WaitForTurn(0));
        SNLController* piece = nullptr;
        for (SNLController* p : gm()->sNLControllers) {
            if (p->GetBlockName() == kind && p->startPos >= 7) {
                piece = p;
                break;
            }
        }
        ASSERT_NE(piece, nullptr);
        Place(0, piece->startPos - 6);
        Force(0, 6);
        Tap(0);
        bool ladder = std::string(kind) == "Ladder";
        ASSERT_TRUE(WaitForTurn(ladder ? 0 : 1, 10));
        EXPECT_EQ(token(0)->currentPosition, piece->EndPos);
        EXPECT_EQ(gm()->sixCounter, ladder ? 1 : 0);
    }
}

TEST_F(TurnLoopTest, ExactFinishThreeBlocksBeforeTheLast) {
    struct Case {
        int roll;
        int expected;
    };
    for (const Case& c : {Case{3, 99}, Case{4, 96}, Case{5, 96}}) {
        SCOPED_TRACE(c.roll);
        Start("4p");
        ASSERT_TRUE(WaitForTurn(0));
        Place(0, 96);
        Force(0, c.roll);
        Tap(0);
        ASSERT_TRUE(WaitForTurn(1, 5));
        EXPECT_EQ(token(0)->currentPosition, c.expected);
        EXPECT_EQ(SNLMain::GameManager::Instance->winnerPlayer.size(), c.expected == 99 ? 1u : 0u);
    }
}

TEST_F(TurnLoopTest, MasterModeSteps) {
    MultiplayerRoomWaiting::Instance.emplace().GameType = handover::GameMode::Master;
    struct Case {
        int roll;
        int steps;
        int nextSeat;
    };
    // From block index 10 the walks end on blocks 11..14, none of which starts a piece.
    for (const Case& c :
         {Case{1, 0, 1}, Case{2, 2, 1}, Case{3, 0, 1}, Case{4, 2, 1}, Case{5, 0, 1}, Case{6, 3, 0}}) {
        SCOPED_TRACE(c.roll);
        Start("2p");
        ASSERT_TRUE(WaitForTurn(0));
        Place(0, 10);
        Force(0, c.roll);
        Tap(0);
        ASSERT_TRUE(WaitForTurn(c.nextSeat, 5));
        EXPECT_EQ(token(0)->currentPosition, 10 + c.steps);
    }
    // On the block before the last, a 1 finishes; the rolls of 2 steps or more are lost there.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 0, 1}, Case{4, 0, 1}, Case{6, 0, 1}}) {
        SCOPED_TRACE("before the last, roll " + std::to_string(c.roll));
        Start("4p");
        ASSERT_TRUE(WaitForTurn(0));
        Place(0, 98);
        Force(0, c.roll);
        Tap(0);
        ASSERT_TRUE(WaitForTurn(1, 5));
        EXPECT_EQ(token(0)->currentPosition, 98 + c.steps);
        EXPECT_EQ(SNLMain::GameManager::Instance->winnerPlayer.size(), c.steps == 1 ? 1u : 0u);
    }
    // Two blocks before the last, a 1 is still lost.
    Start("4p");
    ASSERT_TRUE(WaitForTurn(0));
    Place(0, 97);
    Force(0, 1);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(1, 5));
    EXPECT_EQ(token(0)->currentPosition, 97);
    // Entry still takes a six and one step.
    Start("2p");
    ASSERT_TRUE(WaitForTurn(0));
    Force(0, 6);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(0, 5));
    EXPECT_EQ(token(0)->currentPosition, 1);
    MultiplayerRoomWaiting::Instance.reset();
}

TEST_F(TurnLoopTest, TwoPeopleGamesAlternateTheColourPairs) {
    std::vector<std::string> firstSeats;
    for (int game = 0; game < 4; ++game) {
        Start("2p");
        firstSeats.push_back(gm()->player[0]->playerName + "/" + gm()->player[1]->playerName);
        EXPECT_EQ(e->Find(gm()->player[0]->playerName == "blue" ? "red" : "blue"), nullptr)
            << "the other pair is not shown";
    }
    EXPECT_EQ(firstSeats, (std::vector<std::string>{"blue/yellow", "red/green", "blue/yellow", "red/green"}));
}

TEST_F(TurnLoopTest, SeatTables) {
    struct Case {
        std::string game;
        std::vector<std::string> seats;
        std::vector<std::string> computers;
    };
    const Case cases[] = {
        {"3p", {"blue", "red", "green"}, {}},
        {"4p", {"blue", "red", "yellow", "green"}, {}},
        {"2pComp", {"blue", "yellow"}, {"yellow"}},
        {"4pComp", {"blue", "red", "yellow", "green"}, {"red", "yellow", "green"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        Start(c.game);
        std::vector<std::string> seats;
        for (auto* p : gm()->player)
            seats.push_back(p->playerName);
        EXPECT_EQ(seats, c.seats);
        EXPECT_EQ(gm()->AiName, c.computers);
        EXPECT_EQ(SNLMain::GameManager::Instance->selectedGame, static_cast<int>(c.seats.size()));
        EXPECT_EQ(gm()->isAI, !c.computers.empty());
        if (!c.computers.empty()) {
            ASSERT_EQ(MultiplayerRoomWaiting::selectAiSprite.size(), c.seats.size());
            for (size_t i = 0; i < c.seats.size(); ++i) {
                EXPECT_EQ(gm()->player[i]->currPlayerSprite, MultiplayerRoomWaiting::selectAiSprite[i]);
                EXPECT_EQ(gm()->avatarImg[i]->sprite, MultiplayerRoomWaiting::selectAiSprite[i]);
            }
        }
    }
}

TEST_F(TurnLoopTest, ComputerSeatsRollWithinThreeSeconds) {
    Start("4pComp");
    ASSERT_TRUE(WaitForTurn(0));
    Force(0, 1);  // lost on the starting block: the turn passes at once
    Tap(0);
    ASSERT_TRUE(e->RunUntil([&] { return gm()->currentPlayer == 1; }, 5));
    double begun = e->Time();
    bool rolled = false;
    die(1)->rolled = [&](int, bool, bool) { rolled = true; };
    ASSERT_TRUE(e->RunUntil([&] { return rolled; }, 7));
    // The computer waits 0.5 to 3 s, then the roll plays for 0.6 s.
    EXPECT_GE(e->Time() - begun, 0.5 + 0.6 - 0.05);
    EXPECT_LE(e->Time() - begun, 3.0 + 0.6 + 0.05);
    EXPECT_EQ(token(1)->missedCount, 0);
}

// After the person's countdown runs out, the computer's turn belongs to the computer: the person's die does
// not answer, and the computer rolls once.
TEST_F(TurnLoopTest, PersonsDieIsStillDuringTheComputersTurnAfterATimeout) {
    Start("2pComp");
    ASSERT_TRUE(WaitForTurn(0));
    Force(1, 2);  // the computer's roll is lost on the starting block: one roll, then the turn passes
    int personRolls = 0;
    int computerRolls = 0;
    die(0)->rolled = [&](int, bool, bool) { ++personRolls; };
    die(1)->rolled = [&](int, bool, bool) { ++computerRolls; };
    e->RunFor(7.05);
    ASSERT_EQ(gm()->currentPlayer, 1);
    EXPECT_EQ(token(0)->missedCount, 1);
    EXPECT_FALSE(Interactable(0));
    std::string error;
    (void)driver->Tap("Canvas/BlueDice", error);
    e->RunFor(0.7);
    EXPECT_EQ(computerRolls, 0) << "the tap rolled the computer's die";
    ASSERT_TRUE(e->RunUntil([&] { return computerRolls > 0; }, 4));
    ASSERT_TRUE(WaitForTurn(0, 5));
    // Nothing pending rolls the person's die on the person's behalf.
    e->RunFor(3.5);
    EXPECT_EQ(computerRolls, 1);
    EXPECT_EQ(personRolls, 0);
}

// What the screen tells the player: whose turn, the six needed on START, the missed turns of the five, the
// number just rolled beside its die, and "You" on the player's seat against the computer.
TEST_F(TurnLoopTest, StatusLineAndRolledNumber) {
    Start("2pComp");
    ASSERT_TRUE(WaitForTurn(0));
    auto text = [&](const std::string& path) {
        engine::Object* o = driver->Resolve(path);
        return o ? harness::Driver::TextOf(*o) : "<missing " + path + ">";
    };
    EXPECT_EQ(text("Canvas/BlueDice/Frame/Avatar/Label"), "You");
    EXPECT_EQ(text("Canvas/YellowDice/Frame/Avatar/Label"), "Yellow");
    EXPECT_EQ(text("Canvas/Status"), "Your turn: roll a 6 to leave START");
    Force(1, 2);
    e->RunFor(7.05);  // the player's countdown runs out
    EXPECT_EQ(text("Canvas/Status"), "Yellow's turn: a 6 leaves START");
    ASSERT_TRUE(WaitForTurn(0, 5));
    EXPECT_EQ(text("Canvas/YellowDice/Rolled"), "2");
    EXPECT_EQ(text("Canvas/Status"), "Your turn: roll a 6 to leave START  (missed 1 of 5)");
    Force(0, 6);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(0, 5));
    EXPECT_EQ(text("Canvas/BlueDice/Rolled"), "6");
    EXPECT_EQ(text("Canvas/YellowDice/Rolled"), "") << "only the last roll shows";
    EXPECT_EQ(text("Canvas/Status"), "Your turn  (missed 1 of 5)");
}

TEST_F(TurnLoopTest, FifthTimeoutOfASeatReturnsToTheMenuAndFourDoNot) {
    Start("2p");
    // Nobody taps: the seats time out in turn, every 7 seconds.
    e->RunFor(8 * 7 + 1);
    EXPECT_EQ(e->sceneName(), "Scene_GamePlay_AI");
    EXPECT_EQ(token(0)->missedCount, 4);
    EXPECT_EQ(token(1)->missedCount, 4);
    e->RunFor(7.5);
    EXPECT_EQ(e->sceneName(), "MenuScene");
    EXPECT_FALSE(SNLMain::GameManager::Instance.has_value());
    EXPECT_EQ(SNLMain::GameManager::Running(), nullptr);
    EXPECT_FALSE(SNLMain::GameSelection::gameSelection.has_value());
}

TEST_F(TurnLoopTest, RollWithinTheCountdownPreventsTheTimeoutAndTheNextRingStartsFull) {
    Start("2p");
    ASSERT_TRUE(WaitForTurn(0));
    e->RunFor(6.5);
    Force(0, 2);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(1, 5));
    EXPECT_EQ(token(0)->missedCount, 0);
    engine::Object* ring = die(1)->timer;
    ASSERT_TRUE(ring->activeSelf());
    EXPECT_GT(ring->Get<engine::Image>()->fillAmount, 0.9f);
    EXPECT_FALSE(die(0)->timer->activeSelf());
}

// The back key and the back arrow ask before leaving: No or back again stays, Yes leaves for the menu.
TEST_F(TurnLoopTest, BackAsksBeforeLeavingForTheMenu) {
    Start("4pComp");
    e->RunFor(2);
    auto shown = [&] { return driver->Resolve("LeavePanel")->activeInHierarchy(); };
    driver->Back();
    e->Frame();
    EXPECT_EQ(e->sceneName(), "Scene_GamePlay_AI");
    EXPECT_TRUE(shown());
    driver->Back();
    EXPECT_FALSE(shown());
    std::string error;
    ASSERT_TRUE(driver->Tap("Canvas/BackButton", error)) << error;
    EXPECT_TRUE(shown());
    ASSERT_TRUE(driver->Tap("LeavePanel/Box/No", error)) << error;
    EXPECT_FALSE(shown());
    EXPECT_EQ(e->sceneName(), "Scene_GamePlay_AI");
    driver->Back();
    ASSERT_TRUE(driver->Tap("LeavePanel/Box/Yes", error)) << error;
    e->Frame();
    EXPECT_EQ(e->sceneName(), "MenuScene");
    EXPECT_FALSE(SNLMain::GameManager::Instance.has_value());
    EXPECT_EQ(SNLMain::GameManager::Running(), nullptr);
}

}  // namespace

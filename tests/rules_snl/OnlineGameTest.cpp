// The online game of two seats: the six rule without a limit, snakes passing the turn, the exact finish,
// missed turns, the winner.
#include <gtest/gtest.h>

#include "rules/snl/OnlineGame.h"
#include "rules/snl/Pattern.h"

namespace SNLMain {
namespace {

// Pool pieces 0 (ladder 4 -> 25), 1 (snake 17 -> 7) and 17 (snake 98 -> 78) first, then others.
const std::vector<std::int32_t> kPattern = {0, 1, 17, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

struct Step {
    int roll;
    int seatBefore;
    int landing;
    int piece;
    int nextSeat;
    bool wins;
};

void Play(OnlineGame& game, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        ASSERT_EQ(game.CurrentSeat(), s.seatBefore) << "roll " << s.roll;
        const TurnPlan plan = game.Roll(s.roll);
        EXPECT_EQ(plan.landing, s.landing) << "roll " << s.roll;
        EXPECT_EQ(plan.piece, s.piece) << "roll " << s.roll;
        EXPECT_EQ(plan.nextSeat, s.nextSeat) << "roll " << s.roll;
        EXPECT_EQ(plan.wins, s.wins) << "roll " << s.roll;
    }
}

TEST(SnlOnlineGame, SixRuleLaddersAndSnakes) {
    OnlineGame game{Board(kPattern)};
    Play(game, {
                   {3, 0, 0, -1, 1, false},  // no six on the start: the turn passes
                   {6, 1, 1, -1, 1, false},  // a six enters and keeps the turn
                   {2, 1, 24, 0, 0, false},  // 1 + 2 = block index 3, the ladder to 24
                   {6, 0, 1, -1, 0, false},
                   {6, 0, 7, -1, 0, false},  // sixes keep the turn as often as they come
                   {6, 0, 13, -1, 0, false},
                   {3, 0, 6, 1, 1, false},  // 13 + 3 = 16, the snake to 6; the turn passes
               });
    EXPECT_EQ(game.Position(0), 6);
    EXPECT_EQ(game.Position(1), 24);
}

TEST(SnlOnlineGame, SnakePassesTheTurnAfterASix) {
    OnlineGame game{Board(kPattern)};
    Play(game, {{6, 0, 1, -1, 0, false},
                {6, 0, 7, -1, 0, false},
                {3, 0, 10, -1, 1, false},
                {6, 1, 1, -1, 1, false},
                {1, 1, 2, -1, 0, false},
                {6, 0, 6, 1, 1, false}});
}

TEST(SnlOnlineGame, ExactFinishAndWinner) {
    OnlineGame game{Board({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})};
    // Walk seat 0 up with ones and sixes (no piece lands on these blocks of this board).
    Play(game, {{6, 0, 1, -1, 0, false}});
    TurnPlan plan = game.Roll(1);
    EXPECT_EQ(plan.steps, std::vector<int>{2});
    EXPECT_EQ(plan.landing, 2);
    EXPECT_EQ(game.CurrentSeat(), 1);
    // Put seat 0 three blocks before the finish through a board without pieces there.
    OnlineGame bare{Board({})};
    for (int i = 0; i < 16; ++i) {
        bare.Roll(6);  // seat 0 keeps the turn: 1, 7, ..., 91
    }
    EXPECT_EQ(bare.Position(0), 91);
    bare.Roll(5);                        // 96, the turn passes
    bare.Roll(1);                        // seat 1 stays on the start
    const TurnPlan lost = bare.Roll(4);  // 96 + 4 = 100 > 99: lost, the turn passes
    EXPECT_EQ(lost.walk.use, Walk::Use::Overshoot);
    EXPECT_EQ(lost.landing, 96);
    EXPECT_EQ(lost.nextSeat, 1);
    bare.Roll(2);
    const TurnPlan lostSix = bare.Roll(6);  // a lost six still keeps the turn
    EXPECT_EQ(lostSix.nextSeat, 0);
    const TurnPlan win = bare.Roll(3);
    EXPECT_TRUE(win.wins);
    EXPECT_EQ(win.landing, 99);
    EXPECT_EQ(bare.Winner(), 0);
}

TEST(SnlOnlineGame, MissedTurnsFollowTheSeatsOwnLastRoll) {
    OnlineGame game{Board(kPattern)};
    EXPECT_EQ(game.Miss(), 1);  // no roll yet: the turn passes
    EXPECT_EQ(game.MissedCount(0), 1);
    game.Roll(6);               // seat 1 enters and keeps the turn
    EXPECT_EQ(game.Miss(), 1);  // its own last roll was a six: it keeps the turn after a timeout
    EXPECT_EQ(game.MissedCount(1), 1);
    game.Roll(2);
    EXPECT_EQ(game.CurrentSeat(), 0);
}

}  // namespace
}  // namespace SNLMain

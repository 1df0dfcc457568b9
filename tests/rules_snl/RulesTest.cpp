// Movement, the board pattern and the turn constants, as tables of cases.
#include <gtest/gtest.h>

#include <set>

#include "rules/snl/Board.h"
#include "rules/snl/Movement.h"
#include "rules/snl/Pattern.h"
#include "rules/snl/Turns.h"

namespace SNLMain {
namespace {

constexpr int kLast = kBlocks - 1;

TEST(SnlMovement, PlansEachRollByTheRules) {
    struct Case {
        const char* what;
        int position, roll;
        bool master;
        Walk::Use use;
        int target;
    };
    const Case cases[] = {
        {"on the start a six enters onto block 1", 0, 6, false, Walk::Use::Walks, 1},
        {"on the start a five does not move", 0, 5, false, Walk::Use::NoMove, 0},
        {"on the start a one does not move", 0, 1, false, Walk::Use::NoMove, 0},
        {"on the start Master enters with a six too", 0, 6, true, Walk::Use::Walks, 1},
        {"an entered token walks the roll", 10, 4, false, Walk::Use::Walks, 14},
        {"three before the last, a three finishes", kLast - 3, 3, false, Walk::Use::Walks, kLast},
        {"three before the last, a four is lost", kLast - 3, 4, false, Walk::Use::Overshoot, kLast + 1},
        {"three before the last, a six is lost", kLast - 3, 6, false, Walk::Use::Overshoot, kLast + 3},
        {"Master: a one does not move", 10, 1, true, Walk::Use::NoMove, 10},
        {"Master: a three does not move", 10, 3, true, Walk::Use::NoMove, 10},
        {"Master: a five does not move", 10, 5, true, Walk::Use::NoMove, 10},
        {"Master: a two moves two", 10, 2, true, Walk::Use::Walks, 12},
        {"Master: a four moves two", 10, 4, true, Walk::Use::Walks, 12},
        {"Master: a six moves three", 10, 6, true, Walk::Use::Walks, 13},
        {"Master: a one from the block before the last finishes", kLast - 1, 1, true, Walk::Use::Walks,
         kLast},
        {"Master: a six past the finish is lost", kLast - 2, 6, true, Walk::Use::Overshoot, kLast + 1},
    };
    for (const Case& c : cases) {
        const Walk walk = PlanWalk(c.position, c.roll, c.master, kLast);
        EXPECT_EQ(walk.use, c.use) << c.what;
        if (walk.use != Walk::Use::NoMove) {
            EXPECT_EQ(walk.target, c.target) << c.what;
        }
    }
}

TEST(SnlTurns, SixRuleAndMissedTurns) {
    EXPECT_FALSE(RollAfterTwoSixes(0));
    EXPECT_FALSE(RollAfterTwoSixes(1));
    EXPECT_TRUE(RollAfterTwoSixes(2));
    // Four timeouts are tolerated; the fifth (with four already counted) forfeits.
    for (int missed = 0; missed < 4; ++missed) {
        EXPECT_FALSE(TimeoutForfeits(missed)) << missed;
    }
    EXPECT_TRUE(TimeoutForfeits(4));
    EXPECT_EQ(NextSeat(0, 2), 1);
    EXPECT_EQ(NextSeat(1, 2), 0);
    EXPECT_EQ(NextSeat(3, 4), 0);
}

TEST(SnlPattern, DrawsFifteenDistinctIndicesBelowNineteen) {
    // A draw that cycles through every candidate, repeats included.
    int next = 0;
    const auto pattern = DrawPattern([&next](int lower, int upper) {
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, 19);  // the bound is excluded: index 19 never comes up
        return (next++ * 7) % upper;
    });
    EXPECT_TRUE(IsValidPattern(pattern));
    EXPECT_EQ(std::set<int>(pattern.begin(), pattern.end()).size(), 15u);
}

TEST(SnlPattern, ValidityAndTextForm) {
    const std::vector<std::int32_t> good = {3, 17, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_TRUE(IsValidPattern(good));
    auto repeated = good;
    repeated[14] = 3;
    auto outside = good;
    outside[0] = 19;
    auto negative = good;
    negative[0] = -1;
    auto shorter = good;
    shorter.pop_back();
    for (const auto& bad : {repeated, outside, negative, shorter}) {
        EXPECT_FALSE(IsValidPattern(bad)) << PatternText(bad);
    }
    EXPECT_EQ(PatternText({3, 17, 0}), "3_17_0_");
    EXPECT_EQ(ParsePatternText("3_17_0_"), (std::vector<std::int32_t>{3, 17, 0}));
    EXPECT_EQ(ParsePatternText("3__x_17_-_"), (std::vector<std::int32_t>{3, 17}));
    EXPECT_EQ(ParsePatternText(PatternText(good)), good);
}

TEST(SnlBoard, PiecesComeFromThePoolAsBlockIndices) {
    const Board board({0, 1, 19});
    ASSERT_EQ(board.Pieces().size(), 3u);
    EXPECT_EQ(board.Pieces()[0].tag, "Ladder");
    EXPECT_EQ(board.Pieces()[0].startPos, 3);  // block number 4
    EXPECT_EQ(board.Pieces()[0].EndPos, 24);   // block number 25
    EXPECT_TRUE(board.Pieces()[1].IsSnake());
    EXPECT_EQ(board.PieceAt(16), 1);
    EXPECT_EQ(board.PieceAt(5), -1);
    EXPECT_EQ(board.LastIndex(), 99);
    // Indices outside the pool are left out.
    EXPECT_EQ(Board({0, 20, -1}).Pieces().size(), 1u);
}

TEST(SnlBoard, PoolStartsAreDistinctAndNoPieceTouchesTheFinish) {
    std::set<int> starts;
    for (const PieceSpec& piece : PiecePool()) {
        EXPECT_TRUE(starts.insert(piece.start).second) << piece.start;
        EXPECT_GT(piece.start, 1);
        EXPECT_LT(piece.start, kBlocks);
        EXPECT_LT(piece.end, kBlocks);
        EXPECT_EQ(piece.tag == "Ladder", piece.end > piece.start) << piece.start;
    }
}

}  // namespace
}  // namespace SNLMain

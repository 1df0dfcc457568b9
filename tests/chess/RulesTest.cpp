// The game flow's two rules tests: king attacked, and no move that leaves the king unattacked.

#include <gtest/gtest.h>

#include <vector>

#include "chess/GamePlayManager.h"
#include "chess/ReferenceSearch.h"
#include "tests/chess/ChessTestPositions.h"

namespace Chess {
namespace {

using Testing::FromFen;

struct RulesCase {
    const char* name;
    const char* fen;
    bool whiteChecked;
    bool blackChecked;
    bool whiteMated;
    bool blackMated;
};

const std::vector<RulesCase> kRulesCases = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, false, false,
     false},
    {"rook on the open file", "4r2k/8/8/8/8/8/8/4K3 w - - 0 1", true, false, false, false},
    {"own piece blocks the rook", "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", false, false, false, false},
    {"knight gives check", "7k/8/8/8/8/3n4/8/4K3 w - - 0 1", true, false, false, false},
    {"pawn in front does not check", "7k/8/8/8/8/8/4p3/4K3 w - - 0 1", false, false, false, false},
    {"pawn on the diagonal checks", "7k/8/8/8/8/8/3p4/4K3 w - - 0 1", true, false, false, false},
    {"white pawn checks towards higher rows", "8/8/8/8/3k4/4P3/8/4K3 b - - 0 1", false, true, false, false},
    {"queen mates, guarded by the king", "k7/1Q6/2K5/8/8/8/8/8 b - - 0 1", false, true, false, true},
    {"king takes the unguarded queen", "k7/1Q6/8/8/8/8/8/7K b - - 0 1", false, true, false, false},
    {"stalemate counts as mate", "k7/8/1Q6/8/8/8/8/2K5 b - - 0 1", false, false, false, true},
    {"a side without any move is mated", "7K/8/8/8/8/8/pp6/kp6 b - - 0 1", false, false, false, true},
    {"back-rank mate", "6k1/5ppp/8/8/8/8/8/3R2K1 b - - 0 1", false, false, false, false},
    {"back-rank mate delivered", "3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", false, true, false, true},
};

TEST(RulesTest, KingAttackedAndNoSafeMove) {
    for (const RulesCase& c : kRulesCases) {
        const GameState game = FromFen(c.fen);
        EXPECT_EQ(GamePlayManager::IsChecked(game, eTeam::WHITE), c.whiteChecked) << c.name;
        EXPECT_EQ(GamePlayManager::IsChecked(game, eTeam::BLACK), c.blackChecked) << c.name;
        EXPECT_EQ(GamePlayManager::IsCheckMated(game, eTeam::WHITE), c.whiteMated) << c.name;
        EXPECT_EQ(GamePlayManager::IsCheckMated(game, eTeam::BLACK), c.blackMated) << c.name;
        // The plain forms walk the snapshot paths in their own orders and must agree.
        EXPECT_EQ(ReferenceSearch::IsChecked(game, eTeam::WHITE), c.whiteChecked) << c.name;
        EXPECT_EQ(ReferenceSearch::IsChecked(game, eTeam::BLACK), c.blackChecked) << c.name;
        EXPECT_EQ(ReferenceSearch::IsCheckMated(game, eTeam::WHITE), c.whiteMated) << c.name;
        EXPECT_EQ(ReferenceSearch::IsCheckMated(game, eTeam::BLACK), c.blackMated) << c.name;
    }
}

TEST(RulesTest, SelfCheckTestOfAMoveOnTheSnapshot) {
    // The game flow applies the tapped move to a snapshot and refuses it when its own king stands attacked:
    // the pinned rook may not leave the file, but may move along it; the king may step off the file.
    const GameState game = FromFen("4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1");
    EXPECT_TRUE(GamePlayManager::IsChecked(AI_Script::ChangeState(game, 1, 4, 1, 3), eTeam::WHITE));
    EXPECT_FALSE(GamePlayManager::IsChecked(AI_Script::ChangeState(game, 1, 4, 3, 4), eTeam::WHITE));
    EXPECT_FALSE(GamePlayManager::IsChecked(AI_Script::ChangeState(game, 0, 4, 0, 3), eTeam::WHITE));
}

}  // namespace
}  // namespace Chess

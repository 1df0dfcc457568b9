// The computer player's known answers, its evaluation, generation order and end-of-line rules.

#include "chess/AI_Script.h"

#include <gtest/gtest.h>

#include <vector>

#include "chess/GameManager.h"
#include "chess/GamePlayManager.h"
#include "chess/ReferenceSearch.h"
#include "tests/chess/ChessTestPositions.h"

namespace Chess {
namespace {

using Testing::Empty;
using Testing::FromFen;
using Testing::Level;

// Checks the chess search against exact moves and scores: small FEN positions go through move
// generation, evaluation and the whole search, and several results must also match a second
// search, ReferenceSearch. Settings arrive in two ways. Some tests write the shared statics
// (depth, hardness, piece counts) and must do so before the call that reads them, and others pass
// settings built by Level. Squares are row then column from zero, with White's home row as row 0.
// Search values rise in Black's favour.
class AI_ScriptTest : public Testing::SearchStatics {};

// One opening, the settings to search it with, and the answer that both searches must give.
struct KnownAnswer {
    const char* name;
    const char* fen;
    int depth;
    // Adds the position tables to the material count. Easy and medium leave it off and differ in
    // depth alone, while medium and hard share a depth of 3.
    bool hard;
    // Source square, then target: {{6, 0}, {4, 0}} is the pawn from a7 to a5.
    BoardMove move;
    int value;
};

// In the king's pawn opening, easy avoids {5, 0} because White's bishop takes the pawn there on
// the second ply. Medium accepts it, since its third ply sees Black take the bishop back.
const std::vector<KnownAnswer> kKnownAnswers = {
    {"king's pawn, easy", Testing::kAfterKingsPawn, 2, false, {{6, 0}, {4, 0}}, 0},
    {"king's pawn, medium", Testing::kAfterKingsPawn, 3, false, {{6, 0}, {5, 0}}, 0},
    {"king's pawn, hard", Testing::kAfterKingsPawn, 3, true, {{7, 6}, {5, 5}}, 110},
    {"queen's pawn, easy", Testing::kAfterQueensPawn, 2, false, {{6, 0}, {5, 0}}, 0},
    {"queen's pawn, medium", Testing::kAfterQueensPawn, 3, false, {{6, 0}, {5, 0}}, 0},
    {"queen's pawn, hard", Testing::kAfterQueensPawn, 3, true, {{7, 1}, {5, 2}}, 110},
};

TEST_F(AI_ScriptTest, AnswersTheOpeningsAtEachLevelThroughTheStatics) {
    const AI_Script ai;
    for (const KnownAnswer& c : kKnownAnswers) {
        // FindMove receives the position alone, so depth and hardness reach it through these
        // statics, which must be set first.
        AI_Script::Depth = c.depth;
        GameManager::isHard = c.hard;
        // The starting counts keep the king on its early table, which the hard level's position
        // score depends on.
        GamePlayManager::PieceCounts = GamePlayManager::kStartingPieceCounts;
        const GameState position = FromFen(c.fen);
        EXPECT_EQ(ai.FindMove(position), c.move) << c.name;

        // FindMove returns just the move. Searching again with the same statics gives the value as
        // well, so a right move with a wrong score still fails.
        const SearchResult fast = AI_Script::Search(position, SearchSettings::Current());
        EXPECT_TRUE(fast.hasMove) << c.name;
        EXPECT_EQ(fast.value, c.value) << c.name;

        const SearchResult plain = ReferenceSearch::FindMove(position, SearchSettings::Current());
        EXPECT_EQ(plain.move, c.move) << c.name;
        EXPECT_EQ(plain.value, c.value) << c.name;
    }
}

TEST_F(AI_ScriptTest, EvaluatesTheStartAndTheKingsPawnOpening) {
    const GameState start = InitialGameState();
    // The start position is symmetric, so both sides cancel out with or without the position
    // tables.
    for (const bool hard : {false, true}) {
        GameManager::isHard = hard;
        EXPECT_EQ(AI_Script::Evaluation(start), 0) << hard;
    }
    GameManager::isHard = true;
    const GameState kingsPawn = AI_Script::ChangeState(start, 1, 4, 3, 4);
    // White's pawn advance improves White's placing, so the score falls. No piece was taken, so
    // all of the -80 comes from the position part.
    EXPECT_EQ(AI_Script::Evaluation(kingsPawn), -80);
    EXPECT_EQ(AI_Script::PositionEval(kingsPawn), -80);
    EXPECT_EQ(AI_Script::MaterialEval(kingsPawn), 0);
    // With the hard flag off the position part is left out, and the same board scores 0.
    GameManager::isHard = false;
    EXPECT_EQ(AI_Script::Evaluation(kingsPawn), 0);
}

TEST_F(AI_ScriptTest, EasyLevelSeesTheBishopTakeTheOneStepPawn) {
    // After the king's pawn opening, the black pawn on row 5, column 0 hangs to the bishop from row 0,
    // column 5 at two plies: -500.
    const GameState after = AI_Script::ChangeState(FromFen(Testing::kAfterKingsPawn), 6, 0, 5, 0);
    // Black's move is already on the board, so White's capture is the second and last ply. The
    // lost pawn costs 100 * 5 = 500, and Black's recapture lies beyond the depth.
    EXPECT_EQ(AI_Script::MinimaxWith(Level(2, false), after, 1, -AI_Script::kInfinity, AI_Script::kInfinity,
                                     eTeam::WHITE),
              -500);
}

TEST_F(AI_ScriptTest, MaterialWeighsEveryKindAndAMissingKing) {
    // White: king and queen; Black: king, rook, knight, bishop and two pawns.
    const GameState position = FromFen("4k3/pp6/8/8/8/8/2rnb3/3QK3 b - - 0 1");
    // Material is White minus Black, the opposite sign to the search's value. The kings cancel,
    // leaving 5 * (900 - 1350) = -2250.
    EXPECT_EQ(AI_Script::MaterialEval(position), 5 * ((20000 + 900) - (20000 + 500 + 320 + 330 + 200)));
    const GameState noBlackKing = FromFen("8/8/8/8/8/8/8/4K3 b - - 0 1");
    // A missing king has no special score: its 20000 is simply absent from Black's sum, which
    // gives 100000.
    EXPECT_EQ(AI_Script::MaterialEval(noBlackKing), 5 * 20000);
}

TEST_F(AI_ScriptTest, KingTableFollowsThePieceCounts) {
    // Black king on its home square, white king on row 1: the early table scores both 0, the late one
    // scores Black's -30.
    const GameState kings = FromFen("4k3/8/8/8/8/8/4K3/8 b - - 0 1");
    GamePlayManager::PieceCounts = GamePlayManager::kStartingPieceCounts;
    // The board holds two bare kings, yet the early table is used: the choice follows the static
    // counts and not the pieces on the board.
    EXPECT_EQ(AI_Script::PositionEval(kings), 0);
    GamePlayManager::PieceCounts = {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0};
    EXPECT_TRUE(SearchSettings::Current().lateKingTable);
    // Position values count double, so Black's -30 becomes -60.
    EXPECT_EQ(AI_Script::PositionEval(kings), -60);
    // An explicit argument overrides the counts, which still ask for the late table here.
    EXPECT_EQ(AI_Script::PositionEval(kings, false), 0);
}

TEST(PathTest, ListsTargetsInGenerationOrder) {
    struct Case {
        const char* name;
        const char* fen;
        Square from;
        // Compared in order, not as a set, because equal scores in the search go to the move
        // generated first. An empty list means the piece cannot move.
        std::vector<Square> expected;
    };
    const std::vector<Case> cases = {
        {"black pawn: forward square, then the capture",
         "8/8/8/3p4/4P3/8/8/8 b - - 0 1",
         {4, 3},
         {{3, 3}, {3, 4}}},
        {"black pawn from its start row: one, two, captures left then right",
         "8/3p4/2N1N3/8/8/8/8/8 b - - 0 1",
         {6, 3},
         {{5, 3}, {4, 3}, {5, 2}, {5, 4}}},
        {"white pawn blocked one ahead has no two-step", "8/8/8/8/8/4n3/4P3/8 w - - 0 1", {1, 4}, {}},
        {"pawn in column 0 captures only towards column 1", "8/8/8/8/8/nn6/P7/8 w - - 0 1", {1, 0}, {{2, 1}}},
        {"pawn in column 7 captures only towards column 6", "8/8/8/8/8/6nn/7P/8 w - - 0 1", {1, 7}, {{2, 6}}},
        {"white pawn on row 7 goes nowhere", "P7/1n6/8/8/8/8/8/8 w - - 0 1", {7, 0}, {}},
        {"rook on an empty board: rows first, then columns",
         "8/8/8/8/8/8/8/R7 w - - 0 1",
         {0, 0},
         {{1, 0},
          {2, 0},
          {3, 0},
          {4, 0},
          {5, 0},
          {6, 0},
          {7, 0},
          {0, 1},
          {0, 2},
          {0, 3},
          {0, 4},
          {0, 5},
          {0, 6},
          {0, 7}}},
        {"rook stops on an enemy and before a friend",
         "8/8/8/3n4/8/8/3B4/3R4 w - - 0 1",
         {0, 3},
         {{0, 2}, {0, 1}, {0, 0}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}},
        {"bishop rays: (+1,-1), (+1,+1), (-1,-1), (-1,+1)",
         "8/8/8/8/8/8/1b6/8 b - - 0 1",
         {1, 1},
         {{2, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {0, 0}, {0, 2}}},
        {"queen: rook list, then bishop list",
         "8/8/8/8/8/1P6/PQ6/1P6 w - - 0 1",
         {1, 1},
         {{1, 2},
          {1, 3},
          {1, 4},
          {1, 5},
          {1, 6},
          {1, 7},
          {2, 0},
          {2, 2},
          {3, 3},
          {4, 4},
          {5, 5},
          {6, 6},
          {7, 7},
          {0, 0},
          {0, 2}}},
        {"knight offsets in order",
         "8/8/8/8/3N4/8/8/8 w - - 0 1",
         {3, 3},
         {{5, 2}, {5, 4}, {1, 2}, {1, 4}, {4, 1}, {2, 1}, {4, 5}, {2, 5}}},
        {"king neighbours in order, no castling",
         "8/8/8/8/8/8/8/R3K2R w KQ - 0 1",
         {0, 4},
         {{1, 4}, {0, 3}, {0, 5}, {1, 5}, {1, 3}}},
        {"an enemy king is an ordinary target",
         "8/8/8/8/8/8/8/k6R w - - 0 1",
         {0, 7},
         {{1, 7},
          {2, 7},
          {3, 7},
          {4, 7},
          {5, 7},
          {6, 7},
          {7, 7},
          {0, 6},
          {0, 5},
          {0, 4},
          {0, 3},
          {0, 2},
          {0, 1},
          {0, 0}}},
    };
    for (const Case& c : cases) {
        const GameState position = FromFen(c.fen);
        // The piece is a reference into the position, so the position must outlive it.
        const Piece& piece = position.Pieces[c.from.row][c.from.column];
        EXPECT_EQ(AI_Script::Path(piece, position, c.from.row, c.from.column), c.expected) << c.name;
    }
}

TEST(NextStatesTest, ScansBlackUpAndWhiteDownAndStopsAfterSixteenPieces) {
    // Black from row 0 upwards: the first snapshot moves the knight on row 0, column 0.
    const GameState position = FromFen("7n/8/8/8/8/8/8/n6N b - - 0 1");
    // Each snapshot is the board after one move. The knight's first offset, two rows up and one
    // column left, leaves the board from {0, 0}, so {2, 1} comes first.
    const std::vector<GameState> black = AI_Script::NextStates(position, eTeam::BLACK);
    ASSERT_FALSE(black.empty());
    EXPECT_TRUE(black.front().Pieces[0][0].Empty());
    EXPECT_EQ(black.front().Pieces[2][1].ptype, eType::KNIGHT);
    const std::vector<GameState> white = AI_Script::NextStates(position, eTeam::WHITE);
    // From the corner {0, 7} the lone white knight reaches just {2, 6} and {1, 5}.
    ASSERT_EQ(white.size(), 2u);
    EXPECT_EQ(white.front().Pieces[2][6].ptype, eType::KNIGHT);

    // Seventeen pieces of a side: the one found last in scan order never moves.
    struct Crowd {
        const char* fen;
        eTeam team;
        Square last;
    };
    // Two full rows make sixteen knights, and the seventeenth stands alone at the far end of its
    // side's scan: {7, 0} for Black, {0, 0} for White.
    for (const Crowd& c : {Crowd{"n7/8/8/8/8/nnnnnnnn/8/nnnnnnnn b - - 0 1", eTeam::BLACK, {7, 0}},
                           Crowd{"NNNNNNNN/8/NNNNNNNN/8/8/8/8/N7 w - - 0 1", eTeam::WHITE, {0, 0}}}) {
        const GameState crowd = FromFen(c.fen);
        const std::vector<GameState> states = AI_Script::NextStates(crowd, c.team);
        EXPECT_FALSE(states.empty()) << c.fen;
        for (const GameState& state : states) {
            EXPECT_EQ(state.Pieces[c.last.row][c.last.column].ptype, eType::KNIGHT) << c.fen;
        }
    }
}

TEST(IsEndStateTest, CountsKingsOfEitherColour) {
    EXPECT_FALSE(AI_Script::IsEndState(InitialGameState()));
    EXPECT_TRUE(AI_Script::IsEndState(FromFen("8/8/8/8/8/8/8/4K3 b - - 0 1")));
    EXPECT_TRUE(AI_Script::IsEndState(FromFen("qqqqqqqq/8/8/8/8/8/8/4K3 b - - 0 1")));
    // Two kings of one colour count as a game still running, which a later test uses to search
    // without a black king.
    EXPECT_FALSE(AI_Script::IsEndState(FromFen("8/8/8/8/8/8/8/K6K b - - 0 1")));
}

TEST_F(AI_ScriptTest, SideWithoutMovesReturnsTheBoundItWasGiven) {
    // White's king and pawns wall each other in on the top rows; both kings stand.
    const GameState stuck = FromFen("KP6/PP6/8/8/8/8/8/7k w - - 0 1");
    ASSERT_TRUE(AI_Script::NextStates(stuck, eTeam::WHITE).empty());
    for (const SearchSettings& settings : {Level(2, false), Level(3, true)}) {
        // White minimises, so with no move to lower it the upper bound comes back unchanged. There
        // is no stalemate score, and the odd bounds keep the result from passing for an
        // evaluation.
        EXPECT_EQ(AI_Script::MinimaxWith(settings, stuck, 2, -5, 1234, eTeam::WHITE), 1234);
        std::int64_t nodes = 0;
        EXPECT_EQ(ReferenceSearch::Minimax(stuck, 2, -5, 1234, eTeam::WHITE, settings, nodes), 1234);
    }
}

TEST_F(AI_ScriptTest, BlackWithoutAnyMoveGetsNoAnswer) {
    const GameState stuck = FromFen("7K/8/8/8/8/8/pp6/kp6 b - - 0 1");
    for (const SearchSettings& settings : {Level(2, false), Level(3, true)}) {
        const SearchResult result = AI_Script::Search(stuck, settings);
        // The move is left at its default here, so callers must check hasMove before playing it.
        EXPECT_FALSE(result.hasMove);
        EXPECT_EQ(result.move, BoardMove{});
        EXPECT_FALSE(ReferenceSearch::FindMove(stuck, settings).hasMove);
    }
}

TEST_F(AI_ScriptTest, EveryMoveAtTheLowerBoundStillAnswersTheFirstMove) {
    // Black's lone pawn can go one or two squares; either way the white rook blocks it and Black has no
    // move left, so every root move scores the window's lower bound. Two white kings keep the lines going.
    const GameState position = FromFen("8/p7/8/8/8/7K/8/R6K b - - 0 1");
    const SearchResult result = AI_Script::Search(position, Level(3, false));
    // Keeping just moves that score above the lower bound would leave no answer here, although
    // Black has two legal choices.
    ASSERT_TRUE(result.hasMove);
    EXPECT_EQ(result.move, (BoardMove{{6, 0}, {5, 0}}));
    // After {5, 0} the rook goes to {4, 0}. Black then has no move and returns its own lower
    // bound, which White's minimum passes up to the root.
    EXPECT_EQ(result.value, -AI_Script::kInfinity);
    const SearchResult plain = ReferenceSearch::FindMove(position, Level(3, false));
    EXPECT_EQ(plain.move, result.move);
    EXPECT_EQ(plain.value, result.value);
}

TEST_F(AI_ScriptTest, DepthBelowOneSearchesOnePly) {
    const GameState position = FromFen(Testing::kAfterKingsPawn);
    // Uses the hard level because with material alone every first move would tie, and a wrong
    // depth could go unnoticed.
    const SearchResult one = AI_Script::Search(position, Level(1, true));
    for (const int depth : {0, -3}) {
        const SearchResult shallow = AI_Script::Search(position, Level(depth, true));
        EXPECT_EQ(shallow.move, one.move) << depth;
        EXPECT_EQ(shallow.value, one.value) << depth;
    }
    // The same floor of one ply must hold when the depth comes from the static.
    AI_Script::Depth = 0;
    GameManager::isHard = true;
    EXPECT_EQ(AI_Script().FindMove(position), one.move);
}

TEST_F(AI_ScriptTest, TiesGoToTheMoveGeneratedFirst) {
    // Material only, nothing can be taken within two plies: every move keeps Black's two extra pawns
    // (1000) and the first generated move of the first black piece in scan order (the pawn on row 6,
    // column 0) is played.
    const GameState position = FromFen("4k3/p6p/8/8/8/8/8/4K3 b - - 0 1");
    const SearchResult result = AI_Script::Search(position, Level(2, false));
    EXPECT_EQ(result.value, 1000);
    // The single step is generated before the double step, so the tie goes to {5, 0} and not {4,
    // 0}.
    EXPECT_EQ(result.move, (BoardMove{{6, 0}, {5, 0}}));
}

}  // namespace
}  // namespace Chess

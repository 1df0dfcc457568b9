#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chess/BoardMove.h"
#include "chess/ChessEnums.h"
#include "chess/GameState.h"
#include "chess/Piece.h"

namespace Chess {

// What one search is asked for. FindMove takes it from the level statics (Current()); tools and tests may
// pass their own.
struct SearchSettings {
    int depth = 3;               // plies counted from the computer's own move
    bool hard = false;           // adds the positional term to the evaluation
    bool lateKingTable = false;  // kings scored with KingPosEval_Lately instead of KingPosEval_Early

    // AI_Script::Depth, GameManager::isHard, and the late king table when the sum of
    // GamePlayManager::PieceCounts is 16 or less.
    static SearchSettings Current();
};

struct SearchResult {
    BoardMove move;          // (0, 0) -> (0, 0) when Black has no move
    int value = 0;           // value of the chosen move for Black
    bool hasMove = false;    // false only when Black has no move at all
    std::int64_t nodes = 0;  // positions visited below the root: every minimax call, leaves included
};

// The computer player: minimax with fail-hard alpha-beta over snapshots, always playing Black. White
// minimizes and Black maximizes the evaluation. Moves are pseudo-legal, generated in a fixed order; ties go
// to the move generated first. FindMove and Minimax make and unmake moves on a compact board; the plain
// operations below (Path, NextStates, the evaluation terms) work on whole snapshots and serve the game flow
// and as the reference the fast search is checked against.
class AI_Script {
public:
    // Outer bound of the search window.
    static constexpr int kInfinity = 999999999;

    // Plies searched, counted from the computer's own move; set by the level choice (2 or 3). A value below
    // 1 searches one ply.
    static inline int Depth = 0;

    static constexpr int pawnMaterial = 100;
    static constexpr int knightMaterial = 320;
    static constexpr int bishopMaterial = 330;
    static constexpr int rookMaterial = 500;
    static constexpr int queenMaterial = 900;
    static constexpr int kingMaterial = 20000;

    // Piece-square tables: row 7 is the scored side's own back rank. Black's piece on (r, c) scores [r][c];
    // White's piece on (r, c) scores [7 - r][c].
    static constexpr int PawnPosEval[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},         {50, 50, 50, 50, 50, 50, 50, 50}, {10, 10, 20, 30, 30, 20, 10, 10},
        {5, 5, 10, 25, 25, 10, 5, 5},     {0, 0, 0, 20, 20, 0, 0, 0},       {5, -5, -10, 0, 0, -10, -5, 5},
        {5, 10, 10, -20, -20, 10, 10, 5}, {0, 0, 0, 0, 0, 0, 0, 0},
    };
    static constexpr int KnightPosEval[8][8] = {
        {-50, -40, -30, -30, -30, -30, -40, -50}, {-40, -20, 0, 0, 0, 0, -20, -40},
        {-30, 0, 10, 15, 15, 10, 0, -30},         {-30, 5, 15, 20, 20, 15, 5, -30},
        {-30, 0, 15, 20, 20, 15, 0, -30},         {-30, 5, 10, 15, 15, 10, 5, -30},
        {-40, -20, 0, 5, 5, 0, -20, -40},         {-50, -40, -30, -30, -30, -30, -40, -50},
    };
    static constexpr int BishopPosEval[8][8] = {
        {-20, -10, -10, -10, -10, -10, -10, -20},
        {-10, 0, 0, 0, 0, 0, 0, -10},
        {-10, 0, 5, 10, 10, 5, 0, -10},
        {-10, 5, 5, 10, 10, 5, 5, -10},
        {-10, 0, 10, 10, 10, 10, 0, -10},
        {-10, 10, 10, 10, 10, 10, 10, -10},
        {-10, 5, 0, 0, 0, 0, 5, -10},
        {-20, -10, -10, -10, -10, -10, -10, -20},
    };
    static constexpr int RookPosEval[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},   {5, 10, 10, 10, 10, 10, 10, 5}, {-5, 0, 0, 0, 0, 0, 0, -5},
        {-5, 0, 0, 0, 0, 0, 0, -5}, {-5, 0, 0, 0, 0, 0, 0, -5},     {-5, 0, 0, 0, 0, 0, 0, -5},
        {-5, 0, 0, 0, 0, 0, 0, -5}, {0, 0, 0, 5, 5, 0, 0, 0},
    };
    static constexpr int QueenPosEval[8][8] = {
        {-20, -10, -10, -5, -5, -10, -10, -20},
        {-10, 0, 0, 0, 0, 0, 0, -10},
        {-10, 0, 5, 5, 5, 5, 0, -10},
        {-5, 0, 5, 5, 5, 5, 0, -5},
        {0, 0, 5, 5, 5, 5, 0, -5},
        {-10, 5, 5, 5, 5, 5, 0, -10},
        {-10, 0, 5, 0, 0, 0, 0, -10},
        {-20, -10, -10, -5, -5, -10, -10, -20},
    };
    static constexpr int KingPosEval_Early[8][8] = {
        {-30, -40, -40, -50, -50, -40, -40, -30},
        {-30, -40, -40, -50, -50, -40, -40, -30},
        {-30, -40, -40, -50, -50, -40, -40, -30},
        {-30, -40, -40, -50, -50, -40, -40, -30},
        {-20, -30, -30, -40, -40, -30, -30, -20},
        {-10, -20, -20, -20, -20, -20, -20, -10},
        {20, 20, 0, 0, 0, 0, 20, 20},
        {20, 30, 10, 0, 0, 10, 30, 20},
    };
    static constexpr int KingPosEval_Lately[8][8] = {
        {-50, -40, -30, -20, -20, -30, -40, -50}, {-30, -20, -10, 0, 0, -10, -20, -30},
        {-30, -10, 20, 30, 30, 20, -10, -30},     {-30, -10, 30, 40, 40, 30, -10, -30},
        {-30, -10, 30, 40, 40, 30, -10, -30},     {-30, -10, 20, 30, 30, 20, -10, -30},
        {-30, -30, 0, 0, 0, 0, -30, -30},         {-50, -30, -30, -30, -30, -30, -30, -50},
    };

    // --- The search -----------------------------------------------------------------------------------

    // Black's move in `Sta` at the level in the statics; (0, 0) -> (0, 0) when Black has no move at all
    // (Search tells that case apart).
    BoardMove FindMove(const GameState& Sta) const;
    // Value of `gameState` for Black, searched `d` plies with `team` to move, at the level in the statics.
    int Minimax(const GameState& gameState, int d, int alpha, int beta, eTeam team) const;

    // FindMove with an explicit level, answering the value and the work done as well.
    static SearchResult Search(const GameState& Sta, const SearchSettings& settings);
    static int MinimaxWith(const SearchSettings& settings, const GameState& gameState, int d, int alpha,
                           int beta, eTeam team);

    // --- Rules tests for the game flow ----------------------------------------------------------------

    // Some piece of the other side has the king of `team` on its path.
    static bool IsChecked(const GameState& game, eTeam team);
    // Every move of `team` (NextStates order) leaves its king attacked, or it has none.
    static bool IsCheckMated(const GameState& game, eTeam team);

    // --- Plain snapshot operations ----------------------------------------------------------------------

    // Targets of the piece standing on (row, column), by its ptype, in generation order. No castling, no
    // en passant; a square holding the enemy king is an ordinary target.
    static std::vector<Square> Path(const Piece& piece, const GameState& gameState, int row, int column);
    static std::vector<Square> PawnPath(const Piece& piece, const GameState& gameState, int row, int column);
    static std::vector<Square> KnightPath(const Piece& piece, const GameState& gameState, int row,
                                          int column);
    static std::vector<Square> BishopPath(const Piece& piece, const GameState& gameState, int row,
                                          int column);
    static std::vector<Square> RookPath(const Piece& piece, const GameState& gameState, int row, int column);
    static std::vector<Square> KingPath(const Piece& piece, const GameState& gameState, int row, int column);
    static std::vector<Square> QueenPath(const Piece& piece, const GameState& gameState, int row, int column);

    // One of the two is BLACK and the other WHITE.
    static bool CellEnemy(const Piece& a, const Piece& b);

    // One new snapshot per pseudo-legal move of `team`, in generation order: Black's pieces from row 0 up,
    // anyone else's from row 7 down, columns 0 to 7, at most the first 16 pieces found.
    static std::vector<GameState> NextStates(const GameState& gameState, eTeam team);

    // Fewer than two kings on the board.
    static bool IsEndState(const GameState& game);

    // From Black's point of view: PositionEval - MaterialEval when hard, else -MaterialEval.
    static int Evaluation(const GameState& gameState);
    static int Evaluation(const GameState& gameState, const SearchSettings& settings);
    // 5 x (White's material - Black's material).
    static int MaterialEval(const GameState& gameState);
    // 2 x (Black's table scores - White's mirrored table scores); king table chosen by PieceCounts.
    static int PositionEval(const GameState& gameState);
    static int PositionEval(const GameState& gameState, bool lateKingTable);
    static int SumArr(std::span<const int> a);

    // A new snapshot with the piece on (y, x) moved to (m, n); a pawn reaching row 0 or 7 becomes a queen of
    // its team. `game` is unchanged. Squares outside the board throw std::out_of_range.
    static GameState ChangeState(const GameState& game, int y, int x, int m, int n);
    static GameState Chuyen(const GameState& state);
    static Piece ChuyenCell(const Piece& piece);
    // ptype, team and state all equal.
    static bool CellEqual(const Piece& a, const Piece& b);
};

}  // namespace Chess

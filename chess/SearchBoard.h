#pragma once

#include <array>
#include <cstdint>

#include "chess/ChessEnums.h"
#include "chess/GameState.h"

namespace Chess {

// The position as the fast search sees it: one byte per square (team * 8 + ptype, index row * 8 + column),
// the running evaluation, the number of kings and one occupancy mask per team. Moves are made and unmade in
// place, and the evaluation after a move is known without making it, so the search neither copies boards
// nor allocates. Move generation follows the snapshot operations exactly (same order, same 16-piece cap).
class SearchBoard {
public:
    struct Move {
        std::uint8_t from;
        std::uint8_t to;
    };

    // What Make changed, for Unmake.
    struct Undo {
        std::uint8_t moved;
        std::uint8_t captured;
        std::int32_t score;
        std::int32_t kings;
        std::array<std::uint64_t, 3> occupied;
    };

    // Bound on one side's move list: at most 16 pieces move, each to at most 27 squares.
    static constexpr int kMaxMoves = 16 * 27;

    SearchBoard(const GameState& state, bool hard, bool lateKingTable);

    // Evaluation of the current position (as AI_Script::Evaluation would score the snapshot).
    int Score() const { return score_; }
    // Fewer than two kings on the board.
    bool IsEndState() const { return kings_ < 2; }

    // The moves NextStates would list for `team`, in the same order; returns their number.
    int GenerateMoves(eTeam team, Move* out) const;
    // Evaluation of the position after `move`, without making it.
    int ScoreAfter(Move move) const;
    Undo Make(Move move);
    void Unmake(Move move, const Undo& undo);

    // The rules tests, on this board.
    bool IsChecked(eTeam team) const;
    bool IsCheckMated(eTeam team);

private:
    template <class Visit>
    bool VisitTargets(int from, Visit&& visit) const;

    std::array<std::uint8_t, 64> squares_{};
    std::array<std::uint64_t, 3> occupied_{};
    std::int32_t score_ = 0;
    std::int32_t kings_ = 0;
    const std::array<std::array<std::int32_t, 64>, 24>* contribution_ = nullptr;
};

}  // namespace Chess

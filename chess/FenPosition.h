#pragma once

#include <string>
#include <string_view>

#include "chess/ChessEnums.h"
#include "chess/GameState.h"

namespace Chess {

// A FEN position as an offline snapshot: FEN rank 1 is row 0, files a to h are columns 0 to 7; pieces are
// SELECTABLE, empty squares MID / FREE / EMPTY. Castling rights, the en passant square and the move
// counters are checked for form and otherwise ignored, since the snapshot has no place for them.
struct FenPosition {
    GameState state;
    eTeam sideToMove = eTeam::WHITE;

    // Reads `fen` into `out`; on a malformed FEN returns false and says why in `error`.
    static bool Parse(std::string_view fen, FenPosition& out, std::string& error);
    // Whether a game could reach this position: one king a side, no pawn on the first or last rank, the side
    // not to move not in check. Test positions for the evaluation break these on purpose; the tool does not
    // search such positions (it would answer by taking a king).
    bool Playable(std::string& error) const;
};

}  // namespace Chess

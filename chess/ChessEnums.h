#pragma once

#include <cstdint>

// The three enumerations shared by the live cells and the snapshots, plus the minimax side marker.
// Values are fixed: they are stored and compared as plain 32-bit integers.
namespace Chess {

enum class eType : std::int32_t {
    PAWN = 0,
    KNIGHT = 1,
    BISHOP = 2,
    ROOK = 3,
    KING = 4,
    QUEEN = 5,
    EMPTY = 6,
};

// FREE: empty square at rest. SELECTABLE: a piece at rest. TARGET / KILLABLE: a square on the selected
// piece's path, empty / holding an enemy. SELECTED is declared but never set by play.
enum class eState : std::int32_t {
    TARGET = 0,
    FREE = 1,
    SELECTED = 2,
    SELECTABLE = 3,
    KILLABLE = 4,
};

// MID marks a square without a piece.
enum class eTeam : std::int32_t {
    BLACK = 0,
    WHITE = 1,
    MID = 2,
};

// Declared for completeness; the search tells its two sides apart by eTeam.
enum class eMinimax : std::int32_t {
    MIN = 0,
    MAX = 1,
};

}  // namespace Chess

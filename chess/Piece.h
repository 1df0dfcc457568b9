#pragma once

#include "chess/ChessEnums.h"

namespace Chess {

// One square of a snapshot. A default record reads BLACK / TARGET / PAWN (all fields zero), so every
// operation that builds a snapshot fills all 64 squares explicitly.
class Piece {
public:
    eTeam team = eTeam::BLACK;
    eState state = eState::TARGET;
    eType ptype = eType::PAWN;
    // Kept for parity with the live cell; snapshots never copy or set it.
    bool didMove = false;

    Piece() = default;
    Piece(eTeam team, eState state, eType ptype);

    eTeam Team() const { return team; }
    void Team(eTeam value) { team = value; }
    eState State() const { return state; }
    void State(eState value) { state = value; }
    eType pType() const { return ptype; }
    void pType(eType value) { ptype = value; }

    // True only for the resting empty square: MID, FREE and EMPTY together.
    bool Empty() const;
};

}  // namespace Chess

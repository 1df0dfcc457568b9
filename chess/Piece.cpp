/*
 * Fills a square's record, leaving didMove false, and recognises the resting empty square.
 */
#include "chess/Piece.h"

namespace Chess {

Piece::Piece(eTeam team, eState state, eType ptype) : team(team), state(state), ptype(ptype) {}

bool Piece::Empty() const {
    return team == eTeam::MID && state == eState::FREE && ptype == eType::EMPTY;
}

}  // namespace Chess

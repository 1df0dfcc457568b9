/*
 * Builds whole 8 by 8 positions by value, either read square by square from a live board through a
 * callback or laid out for the start of a game, and both ways write all 64 squares so that no
 * default record remains.
 */
#include "chess/GameState.h"

namespace Chess {

GameState TakeSnapshot(const SquareReader& squareAt) {
    GameState snapshot;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Piece cell = squareAt(row, column);
            // The three-argument constructor leaves didMove false, whatever the reader's record
            // held.
            snapshot.Pieces[row][column] = Piece(cell.team, cell.state, cell.ptype);
        }
    }
    return snapshot;
}

GameState InitialGameState() {
    GameState state;
    const Piece empty(eTeam::MID, eState::FREE, eType::EMPTY);
    for (int row = 2; row <= 5; ++row) {
        state.Pieces[row].fill(empty);
    }
    for (int c = 0; c < 8; ++c) {
        state.Pieces[1][c] = Piece(eTeam::WHITE, eState::SELECTABLE, pawnRow[c]);
        state.Pieces[0][c] = Piece(eTeam::WHITE, eState::SELECTABLE, royaltyRow[c]);
        state.Pieces[6][c] = Piece(eTeam::BLACK, eState::SELECTABLE, pawnRow[c]);
        state.Pieces[7][c] = Piece(eTeam::BLACK, eState::SELECTABLE, royaltyRow[c]);
    }
    return state;
}

}  // namespace Chess

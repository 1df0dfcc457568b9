#pragma once

#include <array>
#include <functional>

#include "chess/ChessEnums.h"
#include "chess/Piece.h"

namespace Chess {

// A snapshot of the board: 64 owned records, indexed Pieces[row][column]. Copying a GameState copies every
// record, so two snapshots never share a square. A fresh GameState holds 64 default records (black pawns
// in state TARGET); fill every square before use.
class GameState {
public:
    std::array<std::array<Piece, 8>, 8> Pieces{};
};

// Initial position data, column 0 to 7.
inline constexpr std::array<eType, 8> pawnRow = {eType::PAWN, eType::PAWN, eType::PAWN, eType::PAWN,
                                                 eType::PAWN, eType::PAWN, eType::PAWN, eType::PAWN};
inline constexpr std::array<eType, 8> royaltyRow = {eType::ROOK, eType::KNIGHT, eType::BISHOP, eType::QUEEN,
                                                    eType::KING, eType::BISHOP, eType::KNIGHT, eType::ROOK};

// The interface a live board offers to be photographed: given a row and a column (0 to 7), it returns a
// record carrying that square's team, state and ptype (didMove is ignored). The board's cells feed it, e.g.
//   TakeSnapshot([&](int row, int column) {
//       const Cell& cell = board.AllPieces[row][column];
//       return Piece(cell.team, cell.state, cell.ptype);
//   });
// It is called exactly once per square, rows 0 to 7 and within a row columns 0 to 7.
using SquareReader = std::function<Piece(int row, int column)>;

// Snapshot of a live board through its SquareReader. didMove is not copied.
GameState TakeSnapshot(const SquareReader& squareAt);

// The position after set-up: rows 0 and 1 White, rows 6 and 7 Black (pieces SELECTABLE), rows 2 to 5
// empty (MID, FREE, EMPTY).
GameState InitialGameState();

}  // namespace Chess

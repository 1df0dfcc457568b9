#pragma once

#include <string>

#include "platform/render/art/Canvas.h"

namespace render::art {

enum class ChessKind { Pawn, Knight, Bishop, Rook, King, Queen };

// Piece sets: classic white and black, and the game's player (ivory with green) and opponent
// (deep red) sets.
enum class ChessSet { White, Black, Player, Opponent };

Canvas DrawChessSquare(bool light);
Canvas DrawChessPiece(ChessSet set, ChessKind kind);
void PaintChessPiece(Canvas& c, ChessSet set, ChessKind kind, float cx, float cy, float size);
Canvas DrawChessEmpty();
Canvas DrawChessCellMask();
Canvas DrawChessKillMask();
Canvas DrawChessFrameMask();

}  // namespace render::art

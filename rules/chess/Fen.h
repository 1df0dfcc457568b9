#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/chess/Chessboard.h"

namespace MultiPlayerChess {

// Forsyth-Edwards position text for tools and tests; a game never sets up a position this way.
// Castling rights are the virgin bits of the king and of the rook on its corner; the en passant square of the
// text (the square passed) becomes the square of the pawn that made the double step.
class Fen {
public:
    static constexpr std::string_view k_StartPosition =
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

    // A fresh engine in the described position, or nothing with the fault described in error. The half-move
    // clock and the full-move number may be left out (0 and 1).
    static std::optional<Chessboard> Read(std::string_view text, std::string& error);

    // The engine's position; the engine keeps no move number, so it is given.
    static std::string Write(const Chessboard& board, int fullMoveNumber = 1);

    // "e4" for a 0x88 index; SquareIdx is the reverse and gives -1 for a text that names no square.
    static std::string SquareName(int idx);
    static int SquareIdx(std::string_view name);

    // Coordinate notation: "e2e4", "e1g1" for castling, "e7e8q" for a promotion.
    static std::string MoveName(const Move& move, Piece promotionPiece = Piece::None);
};

}  // namespace MultiPlayerChess

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rules/chess/Chessboard.h"

namespace MultiPlayerChess {

// Counts the move paths of a given length from the engine's position, the standard reference check of move
// generation. The engine itself lets a player choose the promotion piece, so a promotion counts once for each
// of queen, rook, bishop and knight, as the published tables do.
class Perft {
public:
    struct Entry {
        Move move;
        Piece promotionPiece = Piece::None;
        uint64_t nodes = 0;
    };

    static constexpr Piece k_PromotionChoices[] = {Piece::Queen, Piece::Rook, Piece::Bishop, Piece::Knight};

    // The board is used for the walk and is left as it was.
    static uint64_t Count(Chessboard& board, int depth);

    // The count under each first move, in generation order (promotions in the order queen, rook, bishop,
    // knight). `counted`, when given, hears of each entry as soon as it is counted (progress of long runs).
    static std::vector<Entry> Divide(Chessboard& board, int depth,
                                     const std::function<void(const Entry&)>& counted = {});

    static bool IsPromotion(const Move& move);

private:
    static uint64_t CountFrom(Chessboard& board, int depth);
    // Plays one move the way a game would (board, en passant square, side to move) without the bookkeeping
    // of draw claims, counts below it and takes it back.
    static uint64_t CountBelow(Chessboard& board, const Move& move, Piece promotionPiece, int depth);
};

}  // namespace MultiPlayerChess

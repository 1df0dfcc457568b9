#include "rules/chess/Perft.h"

#include <bit>

namespace MultiPlayerChess {

uint64_t Perft::CountFrom(Chessboard& board, int depth) {
    if (depth == 0) {
        return 1;
    }
    const Color mover = board.CurrentPlayer;
    if (mover != Color::White && mover != Color::Black) {
        return 0;
    }
    // The pins and checks of this position serve every piece's moves: the walks below put the board back.
    const Chessboard::KingSafety safety = board.FindKingSafety(mover);
    if (depth == 1) {
        return board.CountLegalMoves(safety);
    }
    uint64_t nodes = 0;
    // The mover's squares in index order.
    uint64_t own = mover == Color::White ? safety.whites : safety.occupied & ~safety.whites;
    for (; own != 0; own &= own - 1) {
        const int idx = Chessboard::IndexToIndex0X88(std::countr_zero(own));
        Chessboard::MoveSequence moves = board.GetMoves(idx, safety);
        Move move;
        while (moves.Next(move)) {
            if (Perft::IsPromotion(move)) {
                for (const Piece piece : Perft::k_PromotionChoices) {
                    nodes += CountBelow(board, move, piece, depth - 1);
                }
            } else {
                nodes += CountBelow(board, move, Piece::None, depth - 1);
            }
        }
    }
    return nodes;
}

uint64_t Perft::CountBelow(Chessboard& board, const Move& move, Piece promotionPiece, int depth) {
    const Color mover = board.CurrentPlayer;
    const int enPassantTargetIdx = board.CurrentEnPassantTargetIdx();
    board.MakeMove(move, promotionPiece);
    board.SetCurrentEnPassantTargetIdx(move.EnPassantTargetIdx);
    board.CurrentPlayer = board.NextPlayer();
    const uint64_t nodes = CountFrom(board, depth);
    board.CurrentPlayer = mover;
    board.SetCurrentEnPassantTargetIdx(enPassantTargetIdx);
    board.UnmakeMove(move);
    return nodes;
}

bool Perft::IsPromotion(const Move& move) {
    const bool lastRank = move.TargetIdx < 8 || (move.TargetIdx >= 112 && move.TargetIdx < 120);
    return lastRank && Chessboard::IsPawn(Chessboard::BoardValueToPiece(move.StartValue));
}

uint64_t Perft::Count(Chessboard& board, int depth) {
    return CountFrom(board, depth);
}

std::vector<Perft::Entry> Perft::Divide(Chessboard& board, int depth,
                                        const std::function<void(const Entry&)>& counted) {
    std::vector<Entry> entries;
    if (depth < 1) {
        return entries;
    }
    const Color mover = board.CurrentPlayer;
    for (int i = 0; i < 64; ++i) {
        const int idx = Chessboard::IndexToIndex0X88(i);
        const uint8_t value = board.Board()[idx];
        if (value == Chessboard::k_EmptySquare || Chessboard::BoardValueToColor(value) != mover) {
            continue;
        }
        for (const Move& move : board.GetMoves(idx)) {
            if (IsPromotion(move)) {
                for (const Piece piece : k_PromotionChoices) {
                    entries.push_back({move, piece, CountBelow(board, move, piece, depth - 1)});
                    if (counted) {
                        counted(entries.back());
                    }
                }
            } else {
                entries.push_back({move, Piece::None, CountBelow(board, move, Piece::None, depth - 1)});
                if (counted) {
                    counted(entries.back());
                }
            }
        }
    }
    return entries;
}

}  // namespace MultiPlayerChess

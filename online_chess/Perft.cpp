#include "online_chess/Perft.h"

namespace MultiPlayerChess {

namespace {

// Plays one move the way a game would (board, en passant square, side to move) without the bookkeeping of
// draw claims, counts below it and takes it back.
uint64_t CountBelow(Chessboard& board, const Move& move, Piece promotionPiece, int depth);

uint64_t CountFrom(Chessboard& board, int depth) {
    if (depth == 0) {
        return 1;
    }
    const Color mover = board.CurrentPlayer;
    const Chessboard::Squares& squares = board.Board();
    uint64_t nodes = 0;
    for (int i = 0; i < 64; ++i) {
        const int idx = Chessboard::IndexToIndex0X88(i);
        const uint8_t value = squares[idx];
        if (value == Chessboard::k_EmptySquare || Chessboard::BoardValueToColor(value) != mover) {
            continue;
        }
        Chessboard::MoveSequence moves = board.GetMoves(idx);
        Move move;
        while (moves.Next(move)) {
            const bool promotion = Perft::IsPromotion(move);
            if (depth == 1) {
                nodes += promotion ? 4 : 1;
            } else if (promotion) {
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

uint64_t CountBelow(Chessboard& board, const Move& move, Piece promotionPiece, int depth) {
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

}  // namespace

bool Perft::IsPromotion(const Move& move) {
    const bool lastRank = move.TargetIdx < 8 || (move.TargetIdx >= 112 && move.TargetIdx < 120);
    return lastRank && Chessboard::IsPawn(Chessboard::BoardValueToPiece(move.StartValue));
}

uint64_t Perft::Count(Chessboard& board, int depth) { return CountFrom(board, depth); }

std::vector<Perft::Entry> Perft::Divide(Chessboard& board, int depth) {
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
                }
            } else {
                entries.push_back({move, Piece::None, CountBelow(board, move, Piece::None, depth - 1)});
            }
        }
    }
    return entries;
}

}  // namespace MultiPlayerChess

#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "rules/chess/Fen.h"

namespace MultiPlayerChess::Testing {

inline Chessboard FromFen(std::string_view fen) {
    std::string error;
    std::optional<Chessboard> board = Fen::Read(fen, error);
    EXPECT_TRUE(board.has_value()) << fen << ": " << error;
    return board ? *board : Chessboard();
}

inline int Sq(std::string_view name) {
    const int idx = Fen::SquareIdx(name);
    EXPECT_GE(idx, 0) << name;
    return idx;
}

inline Piece PromotionOf(std::string_view move) {
    if (move.size() < 5) {
        return Piece::None;
    }
    switch (move[4]) {
        case 'q':
            return Piece::Queen;
        case 'r':
            return Piece::Rook;
        case 'b':
            return Piece::Bishop;
        default:
            return Piece::Knight;
    }
}

// Plays moves in coordinate notation through TryMove, as a game does; returns the last move's result.
inline MoveResult Play(Chessboard& board, std::initializer_list<std::string_view> moves) {
    MoveResult result = MoveResult::None;
    for (const std::string_view move : moves) {
        const bool accepted =
            board.TryMove(Sq(move.substr(0, 2)), Sq(move.substr(2, 2)), PromotionOf(move), result);
        EXPECT_TRUE(accepted) << "refused " << move << " in " << Fen::Write(board);
        if (!accepted) {
            break;
        }
    }
    return result;
}

// The legal moves of one piece, in generation order, in coordinate notation.
inline std::vector<std::string> MovesOf(Chessboard& board, std::string_view square) {
    std::vector<std::string> names;
    for (const Move& move : board.GetMoves(Sq(square))) {
        names.push_back(Fen::MoveName(move));
    }
    return names;
}

}  // namespace MultiPlayerChess::Testing

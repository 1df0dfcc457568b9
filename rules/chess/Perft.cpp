#include "rules/chess/Perft.h"

#include <array>
#include <bit>
#include <cstring>

namespace MultiPlayerChess {

namespace {

constexpr uint64_t k_LowBits = 0x0101010101010101ull;
// A rank is read as one 64-bit word with file 0 in its lowest byte.
static_assert(std::endian::native == std::endian::little);

// One bit per file whose square holds a piece of the mover: a piece is white when its 0x10 bit is set, black
// when it is not and the square is not empty.
uint32_t OwnFiles(uint64_t bytes, Color mover) {
    const uint64_t whiteBits = (bytes >> 4) & k_LowBits;
    uint64_t ownBits = whiteBits;
    if (mover == Color::Black) {
        const uint64_t occupied =
            (((bytes & (0x7F * k_LowBits)) + 0x7F * k_LowBits) | bytes) >> 7 & k_LowBits;
        ownBits = occupied & ~whiteBits;
    }
    // Gather the low bit of each byte into one byte, file 0 in bit 0.
    return static_cast<uint32_t>((ownBits * 0x0102040810204080ull) >> 56);
}

}  // namespace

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
    const Chessboard::Squares& squares = board.Board();
    std::array<uint8_t, 64> own;
    int ownCount = 0;
    for (int rank = 0; rank < 8; ++rank) {
        uint64_t bytes;
        std::memcpy(&bytes, squares.data() + 16 * rank, sizeof bytes);
        uint32_t files = OwnFiles(bytes, mover);
        while (files != 0) {
            own[ownCount++] = static_cast<uint8_t>(16 * rank + std::countr_zero(files));
            files &= files - 1;
        }
    }
    uint64_t nodes = 0;
    for (int n = 0; n < ownCount; ++n) {
        const int idx = own[n];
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

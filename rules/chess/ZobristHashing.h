#pragma once

#include <array>
#include <cstdint>

#include "rules/chess/Chessboard.h"

namespace MultiPlayerChess {

// Position keys for repetition counting. The keys never leave the device; they only need to be the same
// for every engine of one process.
class ZobristHashing {
public:
    static constexpr int k_RowCount = Chessboard::MaxBoardValue + 1;  // one row per board value
    static constexpr int k_ColumnCount = 64;                          // one column per square number
    static constexpr uint32_t k_Seed = 18761234;

    using KeyTable = std::array<std::array<uint64_t, k_ColumnCount>, k_RowCount>;

    static const KeyTable s_Hashes;
    static const uint64_t s_WhitePlayersHash;

    // Hash of the 0x88 board array with currentPlayer to move: piece, colour, square, castling rights
    // (carried by the virgin bits) and side to move. En passant is not covered.
    static uint64_t HashPosition(const Chessboard::Squares& squares0X88, Color currentPlayer);
};

}  // namespace MultiPlayerChess

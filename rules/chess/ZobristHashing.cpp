#include "rules/chess/ZobristHashing.h"

namespace MultiPlayerChess {

namespace {

// Park-Miller minimal standard generator (the same sequence as std::minstd_rand), written out so that the
// whole key table is built at compile time: no start-up cost and no initialisation-order question.
// Every draw is in [1, 2^31 - 2].
struct KeyGenerator {
    uint64_t state;
    constexpr uint32_t Draw() {
        state = (state * 48271u) % 2147483647u;
        return static_cast<uint32_t>(state);
    }
    constexpr uint64_t DrawKey() {
        const uint64_t low = Draw();
        const uint64_t high = Draw();
        return low | (high << 32);
    }
};

struct KeySet {
    ZobristHashing::KeyTable hashes{};
    uint64_t whitePlayers = 0;
};

constexpr KeySet MakeKeys() {
    KeySet keys;
    KeyGenerator generator{ZobristHashing::k_Seed};
    // The last row stays zero: no square ever holds that value.
    for (int row = 0; row < ZobristHashing::k_RowCount - 1; ++row) {
        for (int column = 0; column < ZobristHashing::k_ColumnCount; ++column) {
            keys.hashes[row][column] = generator.DrawKey();
        }
    }
    keys.whitePlayers = generator.DrawKey();
    return keys;
}

constexpr KeySet k_Keys = MakeKeys();

}  // namespace

constinit const ZobristHashing::KeyTable ZobristHashing::s_Hashes = k_Keys.hashes;
constinit const uint64_t ZobristHashing::s_WhitePlayersHash = k_Keys.whitePlayers;

uint64_t ZobristHashing::HashPosition(const Chessboard::Squares& squares0X88, Color currentPlayer) {
    uint64_t hash = 0;
    for (int i = 0; i < 64; ++i) {
        const uint8_t value = squares0X88[Chessboard::IndexToIndex0X88(i)];
        // Values above the table cannot arise from pieces and colours; they are skipped rather than read
        // past the table.
        if (value != Chessboard::k_EmptySquare && value < k_RowCount) {
            hash ^= s_Hashes[value][i];
        }
    }
    if (currentPlayer == Color::White) {
        hash ^= s_WhitePlayersHash;
    }
    return hash;
}

}  // namespace MultiPlayerChess

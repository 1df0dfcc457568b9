#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/snl/DiceTables.h"

namespace SNLMain {

// Provably fair dice. At the match's start the server takes a secret seed (32 random bytes) and publishes its
// SHA-256; every roll is drawn from the seed alone, and the seed is revealed at the end, so each player can
// recompute every roll and see that the server neither chose nor changed one.
//
// Roll n of the match (counted from 0) with a table of d drawable entries: for j = 0, 1, ... take
// h = HMAC-SHA256(key = seed, message = "snl-roll" || n as 8 bytes big-endian || j as 4 bytes big-endian),
// read its first 8 bytes as a big-endian 64-bit number u, and stop at the first u below 2^64 - (2^64 mod d);
// the roll is the table's entry at u mod d. Numbers above that limit are thrown away, so every entry comes up
// with the same chance, with no bias from the modulo.
class FairDice {
public:
    static constexpr std::size_t kSeedBytes = 32;

    explicit FairDice(std::string seed) : seed_(std::move(seed)) {}

    // The published commitment: SHA-256 of the seed, in hex.
    std::string Commitment() const;
    // The revealed seed, in hex.
    std::string SeedHex() const;
    int Roll(std::uint64_t n, const DiceTable& table) const {
        return table.Face(Index(seed_, n, table.drawable));
    }

    // The table index of roll n, for a seed of raw bytes.
    static int Index(std::string_view seed, std::uint64_t n, int drawable);

private:
    std::string seed_;
};

// One roll as a device saw it: its number in the match, whether the token stood on the starting block (which
// table the server drew from), and the value shown.
struct SeenRoll {
    std::uint64_t n = 0;
    bool onStart = false;
    int value = 0;
};

// Checks the revealed seed against the commitment and every seen roll against the seed (online tables).
struct DiceCheck {
    bool verified = false;
    std::string problem;  // why not, for the log and the warning on screen
};
DiceCheck VerifyRolls(std::string_view commitmentHex, std::string_view seedHex,
                      const std::vector<SeenRoll>& rolls);

}  // namespace SNLMain

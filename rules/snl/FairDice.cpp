#include "rules/snl/FairDice.h"

#include <limits>

#include "rules/snl/Digest.h"

namespace SNLMain {

namespace {

void AppendBigEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

}  // namespace

std::string FairDice::Commitment() const {
    return Hex(Sha256(seed_));
}

std::string FairDice::SeedHex() const {
    return Hex(seed_);
}

int FairDice::Index(std::string_view seed, std::uint64_t n, int drawable) {
    if (drawable <= 0) {
        return 0;
    }
    const std::uint64_t d = static_cast<std::uint64_t>(drawable);
    // 2^64 - (2^64 mod d), computed without 2^64: the largest multiple of d that fits, counting from 0.
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t limit = max - (max % d + 1) % d;  // above it, u mod d would favour the low entries
    for (std::uint32_t j = 0;; ++j) {
        std::string message = "snl-roll";
        AppendBigEndian(message, n, 8);
        AppendBigEndian(message, j, 4);
        const std::string h = HmacSha256(seed, message);
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i) {
            u = (u << 8) | static_cast<unsigned char>(h[static_cast<std::size_t>(i)]);
        }
        if (u <= limit) {
            return static_cast<int>(u % d);
        }
    }
}

DiceCheck VerifyRolls(std::string_view commitmentHex, std::string_view seedHex,
                      const std::vector<SeenRoll>& rolls) {
    const std::string seed = FromHex(seedHex);
    if (seed.size() != FairDice::kSeedBytes) {
        return {false, "the revealed seed is not 32 bytes of hex"};
    }
    if (Hex(Sha256(seed)) != commitmentHex) {
        return {false, "the revealed seed does not match the hash published at the start"};
    }
    const FairDice dice(seed);
    for (const SeenRoll& roll : rolls) {
        const int expected = dice.Roll(roll.n, roll.onStart ? OnlineStartTable() : OnlineEnteredTable());
        if (expected != roll.value) {
            return {false, "roll " + std::to_string(roll.n + 1) + " showed " + std::to_string(roll.value) +
                               ", the seed gives " + std::to_string(expected)};
        }
    }
    return {true, {}};
}

}  // namespace SNLMain

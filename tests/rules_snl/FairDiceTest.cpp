// The provably fair dice: deterministic from the seed, checked against the commitment, every changed roll or
// wrong seed caught, and the rolls follow the tables' chances.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "rules/snl/Digest.h"
#include "rules/snl/FairDice.h"

namespace SNLMain {
namespace {

std::string SeedOf(char fill) {
    return std::string(FairDice::kSeedBytes, fill);
}

std::vector<SeenRoll> Rolls(const FairDice& dice, int count) {
    std::vector<SeenRoll> rolls;
    for (int n = 0; n < count; ++n) {
        const bool onStart = n % 3 == 0;
        rolls.push_back(
            {static_cast<std::uint64_t>(n), onStart,
             dice.Roll(static_cast<std::uint64_t>(n), onStart ? OnlineStartTable() : OnlineEnteredTable())});
    }
    return rolls;
}

TEST(SnlFairDice, CommitmentIsTheSeedsSha256AndRollsAreRepeatable) {
    const FairDice dice(SeedOf('\x01'));
    EXPECT_EQ(dice.Commitment(), Hex(Sha256(SeedOf('\x01'))));
    std::string hex;
    for (std::size_t i = 0; i < FairDice::kSeedBytes; ++i) {
        hex += "01";
    }
    EXPECT_EQ(dice.SeedHex(), hex);
    const FairDice again(SeedOf('\x01'));
    const FairDice other(SeedOf('\x02'));
    int differ = 0;
    for (std::uint64_t n = 0; n < 50; ++n) {
        EXPECT_EQ(dice.Roll(n, OnlineEnteredTable()), again.Roll(n, OnlineEnteredTable()));
        differ += dice.Roll(n, OnlineEnteredTable()) != other.Roll(n, OnlineEnteredTable());
    }
    EXPECT_GT(differ, 10);  // another seed gives other rolls
}

TEST(SnlFairDice, HonestRollsAreVerified) {
    const FairDice dice(SeedOf('\x5a'));
    const DiceCheck check = VerifyRolls(dice.Commitment(), dice.SeedHex(), Rolls(dice, 60));
    EXPECT_TRUE(check.verified) << check.problem;
}

TEST(SnlFairDice, EveryChangedRollIsCaught) {
    const FairDice dice(SeedOf('\x5a'));
    const std::vector<SeenRoll> honest = Rolls(dice, 30);
    for (std::size_t i = 0; i < honest.size(); ++i) {
        for (int value = 1; value <= 6; ++value) {
            if (value == honest[i].value) {
                continue;
            }
            std::vector<SeenRoll> changed = honest;
            changed[i].value = value;
            const DiceCheck check = VerifyRolls(dice.Commitment(), dice.SeedHex(), changed);
            EXPECT_FALSE(check.verified) << "roll " << i << " changed to " << value;
            EXPECT_NE(check.problem.find("roll " + std::to_string(i + 1) + " showed"), std::string::npos)
                << check.problem;
        }
    }
}

TEST(SnlFairDice, AWrongOrMalformedSeedIsCaught) {
    const FairDice dice(SeedOf('\x5a'));
    const FairDice other(SeedOf('\x5b'));
    const auto rolls = Rolls(dice, 10);
    struct Case {
        const char* what;
        std::string commitment, seed;
    };
    const Case cases[] = {
        {"another seed", dice.Commitment(), other.SeedHex()},
        {"another seed with its own hash", other.Commitment(), other.SeedHex()},
        {"a short seed", dice.Commitment(), dice.SeedHex().substr(2)},
        {"not hex", dice.Commitment(), std::string(64, 'x')},
        {"no seed", dice.Commitment(), ""},
    };
    for (const Case& c : cases) {
        const DiceCheck check = VerifyRolls(c.commitment, c.seed, rolls);
        // "another seed with its own hash" passes the hash, but the rolls give it away.
        EXPECT_FALSE(check.verified) << c.what;
        EXPECT_FALSE(check.problem.empty()) << c.what;
    }
}

// The property: over many rolls each face comes up with the chance the table gives it (chi-square, 5 degrees
// of freedom, 0.1% level: 20.52), from several seeds.
TEST(SnlFairDice, RollsFollowTheTablesChances) {
    for (const DiceTable* table : {&OnlineEnteredTable(), &OnlineStartTable()}) {
        std::array<double, 7> chance{};
        for (int i = 0; i < table->drawable; ++i) {
            chance[static_cast<std::size_t>(table->Face(i))] += 1.0 / table->drawable;
        }
        for (char fill : {'\x01', '\x7e'}) {
            const FairDice dice(SeedOf(fill));
            constexpr int kRolls = 36000;
            std::map<int, int> seen;
            for (int n = 0; n < kRolls; ++n) {
                seen[dice.Roll(static_cast<std::uint64_t>(n), *table)] += 1;
            }
            double chi = 0;
            for (int face = 1; face <= 6; ++face) {
                const double expected = chance[static_cast<std::size_t>(face)] * kRolls;
                ASSERT_GT(expected, 0);
                const double diff = seen[face] - expected;
                chi += diff * diff / expected;
            }
            EXPECT_LT(chi, 20.52) << "table of " << table->faces.size() << ", seed fill " << int(fill);
        }
    }
}

TEST(SnlFairDice, IndexStaysBelowTheDrawableCount) {
    const std::string seed = SeedOf('\x33');
    for (int drawable : {1, 2, 7, 18, 71, 253}) {
        for (std::uint64_t n = 0; n < 200; ++n) {
            const int index = FairDice::Index(seed, n, drawable);
            EXPECT_GE(index, 0);
            EXPECT_LT(index, drawable);
        }
    }
}

}  // namespace
}  // namespace SNLMain

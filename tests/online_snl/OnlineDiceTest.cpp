// The online dice draw uniformly over their whole 18-entry tables: checked against the tables' chances over
// many rolls of the running game's dice.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "tests/online_snl/OnlineSnlFixture.h"

namespace {

// Chi-square statistic of the counts of 1..6 against chances (every expected count here is well above 5).
double ChiSquare(const std::map<int, int>& observed, const std::array<double, 6>& chances, int total) {
    double statistic = 0;
    for (int v = 1; v <= 6; ++v) {
        auto it = observed.find(v);
        const double o = it == observed.end() ? 0 : it->second;
        const double expected = chances[v - 1] * total;
        statistic += (o - expected) * (o - expected) / expected;
    }
    return statistic;
}

constexpr double kCritical5Degrees = 20.52;  // the 0.1% level

class OnlineDiceTest : public OnlineSnlFixture {};

TEST_F(OnlineDiceTest, RollsFollowTheTablesDrawnOverEveryEntry) {
    StartAs(true);
    struct Table {
        const char* name;
        int position;  // of the rolling token: 0 waits on the starting block
        std::array<double, 6> chances;
    };
    const Table tables[] = {
        {"a token that has entered", 30, {2 / 18., 3 / 18., 3 / 18., 3 / 18., 3 / 18., 4 / 18.}},
        {"a token on the starting block", 0, {1 / 18., 2 / 18., 2 / 18., 3 / 18., 3 / 18., 7 / 18.}},
    };
    constexpr int kRolls = 36000;
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        std::map<int, int> counts;
        die(0)->rolled = [&](int value, bool onStart) {
            EXPECT_EQ(onStart, table.position == 0);
            counts[value]++;
        };
        token(0)->CurrentPos = table.position;
        for (int i = 0; i < kRolls; ++i) {
            die(0)->click->interactable = true;
            gm()->RollDice();
        }
        const double chi = ChiSquare(counts, table.chances, kRolls);
        RecordProperty(table.position == 0 ? "chi_square_sixChance" : "chi_square_No", std::to_string(chi));
        std::printf("chi-square over %d online rolls of %s: %.2f (5 degrees, 0.1%% level %.2f)\n", kRolls,
                    table.name, chi, kCritical5Degrees);
        EXPECT_LT(chi, kCritical5Degrees);
        // The offline draw never reaches the last entry; this one does: a 3 there counts 2 in 18, not 1
        // in 17.
        EXPECT_GT(counts[3], kRolls * (table.position == 0 ? 1.8 : 2.8) / 18);
    }
    // Each roll went to the other device.
    e->Frame();
    EXPECT_EQ(Heard(7).size(), 2u * kRolls);
}

}  // namespace

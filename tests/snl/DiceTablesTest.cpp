// Whole games in process: the rolls follow the two dice tables, no seat rolls a third six, every game of four
// seats ends in the victory scene with three finishers. The 1000-game run is done with the snl-simulate tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "snl/DiceAnimatorController.h"
#include "snl_simulation/SnlSimulation.h"
#include "tests/support/ChildProcess.h"

namespace {

// Chi-square statistic of observed counts against chances, cells with an expected count below 5 pooled.
struct ChiSquare {
    double statistic = 0;
    int degrees = -1;
};

ChiSquare ChiTest(const std::map<int, int64_t>& observed, const std::array<double, 6>& chances) {
    int64_t total = 0;
    for (int v = 1; v <= 6; ++v) {
        auto it = observed.find(v);
        total += it == observed.end() ? 0 : it->second;
    }
    ChiSquare out;
    double pooledExpected = 0, pooledObserved = 0;
    for (int v = 1; v <= 6; ++v) {
        auto it = observed.find(v);
        double o = it == observed.end() ? 0 : static_cast<double>(it->second);
        double expected = chances[v - 1] * total;
        if (expected < 5) {
            pooledExpected += expected;
            pooledObserved += o;
            continue;
        }
        out.statistic += (o - expected) * (o - expected) / expected;
        out.degrees++;
    }
    if (pooledExpected > 0) {
        out.statistic +=
            (pooledObserved - pooledExpected) * (pooledObserved - pooledExpected) / pooledExpected;
        out.degrees++;
    }
    return out;
}

// Critical values at the 0.1% level, by degrees of freedom.
double Critical(int degrees) {
    static const double table[] = {0, 10.83, 13.82, 16.27, 18.47, 20.52};
    return table[std::clamp(degrees, 1, 5)];
}

TEST(DiceTables, TablesHoldTheirCounts) {
    auto dice = SNLMain::DiceAnimatorController::MakeDiceArray();
    auto six = SNLMain::DiceAnimatorController::MakeSixArray();
    ASSERT_EQ(dice.size(), 72u);
    ASSERT_EQ(six.size(), 254u);
    std::array<int, 7> d{}, s{};
    for (int v : dice)
        d[v]++;
    for (size_t i = 0; i + 1 < six.size(); ++i)
        s[six[i]]++;
    EXPECT_EQ(d, (std::array<int, 7>{0, 10, 15, 15, 15, 14, 3}));
    EXPECT_EQ(s, (std::array<int, 7>{0, 25, 13, 1, 3, 3, 208}));
    EXPECT_EQ(six.back(), 4);
}

TEST(DiceTables, SimulatedGamesFollowTheTables) {
    engine::Log::SetEcho(false);
    snlsim::Options options;
    options.games = 30;
    options.game = "4pComp";
    options.seed = 12;           // a sample with runs of two sixes, so the forced third rolls are seen
    options.frameSeconds = 0.2;  // coarse frames keep the run short; every wait of the game is longer
    snlsim::Results r = snlsim::Run(options);

    EXPECT_EQ(r.games, 30);
    EXPECT_EQ(r.victories, 30);
    EXPECT_EQ(r.finishers, (std::map<int, int>{{3, 30}}));
    EXPECT_EQ(r.longestSixRun, 2) << "two sixes in a row happen; a third never";

    const std::array<double, 6> entered{10 / 71., 15 / 71., 15 / 71., 15 / 71., 14 / 71., 2 / 71.};
    const std::array<double, 6> start{25 / 253., 13 / 253., 1 / 253., 3 / 253., 3 / 253., 208 / 253.};
    ChiSquare a = ChiTest(r.entered, entered);
    ChiSquare b = ChiTest(r.start, start);
    EXPECT_LT(a.statistic, Critical(a.degrees)) << "entered: " << r.ToJson()["rolls"].dump();
    EXPECT_LT(b.statistic, Critical(b.degrees)) << "start: " << r.ToJson()["rolls"].dump();
    // The forced third rolls are 1 to 4 only.
    EXPECT_EQ(r.afterTwoSixes.count(5) + r.afterTwoSixes.count(6), 0u);
}

TEST(DiceTables, EveryMasterGameEnds) {
    // Master steps are 2 or 3 with an exact finish: a token on the block before the last needs its 1. Steps
    // of 2 also keep a token on one parity of blocks, where it meets the same snakes again and again, so a
    // game can run for hours of game time; it ends all the same.
    engine::Log::SetEcho(false);
    snlsim::Options options;
    options.games = 20;
    options.game = "4pComp";
    options.mode = "master";
    options.seed = 5;
    options.frameSeconds = 0.2;
    options.maxGameSeconds = 24 * 3600;
    snlsim::Results r = snlsim::Run(options);
    EXPECT_EQ(r.games, 20);
    EXPECT_EQ(r.stalled, 0) << r.ToJson().dump();
    EXPECT_EQ(r.victories, 20);
    EXPECT_EQ(r.finishers, (std::map<int, int>{{3, 20}}));
}

TEST(DiceTables, ChiSquareRejectsAFairDie) {
    // The same test must see through a die that ignores the tables.
    std::map<int, int64_t> fair{{1, 1000}, {2, 1000}, {3, 1000}, {4, 1000}, {5, 1000}, {6, 1000}};
    const std::array<double, 6> entered{10 / 71., 15 / 71., 15 / 71., 15 / 71., 14 / 71., 2 / 71.};
    ChiSquare c = ChiTest(fair, entered);
    EXPECT_GT(c.statistic, Critical(c.degrees));
}

testsupport::RunResult RunTool(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.mergeOutput = true;
    return testsupport::RunBinary(testsupport::BuiltBinary("snl-simulate"), args, options);
}

TEST(SnlSimulateTool, PrintsOneJsonObjectAndRefusesBadFlags) {
    testsupport::RunResult r = RunTool(
        {"--games", "2", "--game", "2pComp", "--seed", "3", "--mode", "master", "--miss-rate", "0.2"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["games"], 2);
    EXPECT_EQ(j["victories"].get<int>() + j["menu_returns"].get<int>(), 2);
    EXPECT_TRUE(j["rolls"]["entered"].contains("6"));
    EXPECT_TRUE(j["rolls"]["start"].contains("1"));

    r = RunTool({"--games", "1", "--game", "5p"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("--game must be one of"), std::string::npos) << r.out;
    r = RunTool({"--mode", "fast"});
    EXPECT_EQ(r.exitCode, 2);
}

// Out-of-range numbers are refused with exit code 2 and a message naming the flag, never wrapped or left to
// run for ever.
TEST(SnlSimulateTool, NumbersOutOfRangeAreRefused) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    for (const Case& c : {Case{{"--games", "1", "--seed", "-1"}, "--seed"}, Case{{"--games", "3000000000"}, "--games"},
                          Case{{"--games", "1000001"}, "--games"}, Case{{"--games", "-2"}, "--games"},
                          Case{{"--games", "1", "--frame-seconds", "1e-9"}, "--frame-seconds"},
                          Case{{"--games", "1", "--frame-seconds", "0.5"}, "--frame-seconds"}}) {
        const testsupport::RunResult r = RunTool(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.message << "\n" << r.out;
    }
    snlsim::Options fine;
    fine.frameSeconds = snlsim::kMinFrameSeconds;
    EXPECT_EQ(snlsim::Check(fine), "");
}

TEST(SnlSimulateTool, MissedTurnsEndGamesInTheMenu) {
    engine::Log::SetEcho(false);
    snlsim::Options options;
    options.games = 3;
    options.game = "2p";
    options.missRate = 1;
    snlsim::Results r = snlsim::Run(options);
    EXPECT_EQ(r.menuReturns, 3);
    EXPECT_EQ(r.victories, 0);
}

}  // namespace

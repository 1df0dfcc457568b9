// Times the computer player's move choice on middle-game positions, the make/unmake search against the
// plain snapshot search as baseline, and prints the speed-up per level at the end of the run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "chess/AI_Script.h"
#include "chess/FenPosition.h"
#include "chess/ReferenceSearch.h"

namespace {

// Black to move in each, after common opening lines.
const char* const kMiddleGames[] = {
    "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b - - 0 9",   // closed Spanish
    "r1b2rk1/pp1nqppp/2p1p3/3n4/2BP4/2N1PN2/PP3PPP/2RQ1RK1 b - - 0 11",         // orthodox queen's gambit
    "r1bq1rk1/bpp2pp1/p1np1n1p/4p3/4P3/1BPP1N1P/PP1N1PP1/R1BQR1K1 b - - 1 10",  // quiet Italian
    "r1bq1rk1/ppp1npbp/3p1np1/3Pp3/2P1P3/2N5/PP2BPPP/R1BQNRK1 b - - 2 9",       // classical king's Indian
    "r2qk2r/pp1nbpp1/2p1pn1p/7P/3P4/3Q1NN1/PPPB1PP1/1K1R3R b kq - 3 13",        // classical Caro-Kann
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b - - 0 12",       // Yugoslav attack
    "r2q1rk1/pp1n1ppp/2p1pnb1/8/Pb1PP3/2NB1N2/1P2QPPP/R1B2RK1 b - - 2 11",      // Slav
    "r2q1rk1/pp2ppbp/6p1/n1p5/3PP1b1/2PBBP2/P3N1PP/R2Q1RK1 b - - 1 12",         // Gruenfeld exchange
    "r2q1rk1/pb3ppp/1pnbpn2/2ppN3/3P1P2/2PBP1B1/PP1N2PP/R2QK2R b KQ - 0 10",    // London system
    "r1b1k2r/ppp1bpp1/2p5/4Pn1p/5B2/2N2N1P/PPP2PP1/3R1RK1 b kq - 3 12",         // Berlin ending
    "r1bqr1k1/pp3pbp/n2p1np1/2pP4/4P3/2N2P2/PP1NB1PP/R1BQ1RK1 b - - 0 11",      // modern Benoni
};

const std::vector<Chess::GameState>& Positions() {
    static const std::vector<Chess::GameState> positions = [] {
        std::vector<Chess::GameState> result;
        for (const char* fen : kMiddleGames) {
            Chess::FenPosition position;
            std::string error;
            if (!Chess::FenPosition::Parse(fen, position, error)) {
                std::fprintf(stderr, "bad benchmark position %s: %s\n", fen, error.c_str());
                std::abort();
            }
            result.push_back(position.state);
        }
        return result;
    }();
    return positions;
}

Chess::SearchSettings SettingsOf(const benchmark::State& state) {
    Chess::SearchSettings settings;
    settings.depth = static_cast<int>(state.range(0));
    settings.hard = state.range(1) != 0;
    return settings;
}

// One iteration chooses a move in every position.
template <class Find>
void TimeFindMove(benchmark::State& state, Find find) {
    const Chess::SearchSettings settings = SettingsOf(state);
    const auto& positions = Positions();
    std::int64_t nodes = 0;
    for (auto _ : state) {
        for (const Chess::GameState& position : positions) {
            const Chess::SearchResult result = find(position, settings);
            benchmark::DoNotOptimize(result);
            nodes += result.nodes;
        }
    }
    const auto moves = static_cast<std::int64_t>(state.iterations() * positions.size());
    state.SetItemsProcessed(moves);
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes/move"] =
        benchmark::Counter(static_cast<double>(nodes) / static_cast<double>(moves));
}

void BM_FindMove(benchmark::State& state) {
    TimeFindMove(state, Chess::AI_Script::Search);
}
void BM_ReferenceFindMove(benchmark::State& state) {
    TimeFindMove(state, Chess::ReferenceSearch::FindMove);
}

void Levels(benchmark::internal::Benchmark* b) {
    b->ArgNames({"depth", "hard"})->Args({2, 0})->Args({2, 1})->Args({3, 0})->Args({3, 1});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FindMove)->Apply(Levels);
BENCHMARK(BM_ReferenceFindMove)->Apply(Levels);

// Keeps the console output and remembers each run, to set the two searches side by side at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) {
                continue;
            }
            const std::string name = run.benchmark_name();
            const double secondsPerMove = run.real_accumulated_time / static_cast<double>(run.iterations) /
                                          static_cast<double>(std::size(kMiddleGames));
            const auto nodesRate = run.counters.find("nodes/s");
            Figures figures{secondsPerMove, nodesRate == run.counters.end() ? 0.0 : nodesRate->second.value};
            const std::string fast = "BM_FindMove/";
            const std::string plain = "BM_ReferenceFindMove/";
            if (name.rfind(fast, 0) == 0) {
                fast_[name.substr(fast.size())] = figures;
            } else if (name.rfind(plain, 0) == 0) {
                plain_[name.substr(plain.size())] = figures;
            }
        }
    }

    void PrintRatios() const {
        std::printf("\n%-16s %12s %12s %14s %14s %9s\n", "level", "ms/move", "plain ms", "nodes/s",
                    "plain nodes/s", "speed-up");
        for (const auto& [level, fast] : fast_) {
            const auto plain = plain_.find(level);
            if (plain == plain_.end()) {
                std::printf("%-16s %12.4f\n", level.c_str(), fast.secondsPerMove * 1e3);
                continue;
            }
            std::printf("%-16s %12.4f %12.3f %14.3g %14.3g %8.1fx\n", level.c_str(),
                        fast.secondsPerMove * 1e3, plain->second.secondsPerMove * 1e3, fast.nodesPerSecond,
                        plain->second.nodesPerSecond, plain->second.secondsPerMove / fast.secondsPerMove);
        }
    }

private:
    struct Figures {
        double secondsPerMove = 0;
        double nodesPerSecond = 0;
    };
    std::map<std::string, Figures> fast_;
    std::map<std::string, Figures> plain_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

// Whole games in the real scenes on virtual time, the work behind snl-simulate: how many games a second the
// balancing runs get, by game and frame time.
#include <benchmark/benchmark.h>

#include "platform/engine/Log.h"
#include "snl_simulation/SnlSimulation.h"

namespace {

void BM_Games(benchmark::State& state, const char* game, double frameSeconds) {
    engine::Log::SetEcho(false);
    snlsim::Options options;
    options.games = 1;
    options.game = game;
    options.frameSeconds = frameSeconds;
    uint64_t seed = 1;
    int64_t rolls = 0;
    for (auto _ : state) {
        options.seed = seed++;
        snlsim::Results r = snlsim::Run(options);
        for (auto& [v, n] : r.entered)
            rolls += n;
        for (auto& [v, n] : r.start)
            rolls += n;
        benchmark::DoNotOptimize(r.victories);
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rolls/game"] = static_cast<double>(rolls) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(BM_Games, FourComputer_frame100ms, "4pComp", 0.1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Games, FourComputer_frame60Hz, "4pComp", 1.0 / 60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Games, TwoComputer_frame100ms, "2pComp", 0.1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

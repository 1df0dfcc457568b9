// What one random join costs the in-process directory with N open rooms of which none matches: read every
// room of the space and match each (the way every random join went before the directory indexed its
// rooms, still the way of the base class), against the directory's index.
#include <benchmark/benchmark.h>

#include <string>

#include "server/nodes/InProcessDirectory.h"

namespace {

const std::string kSpace = "bench\n1";

// A directory holding `rooms` open rooms, each with one place of two taken, listing mode "quick".
server::nodes::InProcessDirectory& WithRooms(int rooms) {
    static server::nodes::InProcessDirectory d;
    static int held = 0;
    d.Heartbeat({"n", "127.0.0.1:1", 0}, 3600000);
    for (; held < rooms; ++held) {
        server::nodes::RoomRecord r;
        r.space = kSpace;
        r.name = "room" + std::to_string(held);
        r.node = "n";
        r.players = 1;
        r.capacity = 2;
        r.maxPlayers = 2;
        r.users = {"u" + std::to_string(held)};
        r.listed = {{"mode", room::Value("quick")}};
        d.Reserve(r.space, r.name, r.node, 3600000);
        d.Publish(r);
    }
    return d;
}

// Arguments: rooms, and 1 for the index, 0 for the pass over every room.
void BM_RandomJoinNoMatch(benchmark::State& state) {
    server::nodes::InProcessDirectory& d = WithRooms(static_cast<int>(state.range(0)));
    const bool indexed = state.range(1) != 0;
    const room::Value::Map expected = {{"mode", room::Value("master")}};
    const std::vector<std::string> live = {"n"};
    server::nodes::RoomRecord found;
    for (auto _ : state) {
        const bool any = indexed ? d.FindRandom(kSpace, "asker", expected, 0, live, &found)
                                 : d.Directory::FindRandom(kSpace, "asker", expected, 0, live, &found);
        benchmark::DoNotOptimize(any);
    }
}

// Rooms only grow, so the sizes run in rising order.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int rooms : {20, 2000, 20000, 200000}) {
        for (int indexed : {0, 1})
            b->Args({rooms, indexed});
    }
    b->ArgNames({"rooms", "indexed"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RandomJoinNoMatch)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

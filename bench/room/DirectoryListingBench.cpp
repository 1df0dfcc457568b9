// What the operator's view of the rooms costs the directory, with N rooms in it: a page of them with
// the totals, against reading every room of a space (what a full listing would have to do), on both
// kinds of directory. Redis runs on a free loopback port, with no persistence.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/RedisDirectory.h"
#include "server/nodes/RoomListing.h"
#include "tests/room/RedisServer.h"

namespace {

const std::string kSpace = "bench\n1";

// A directory of each kind holding exactly `rooms` live rooms.
class Directories {
public:
    static Directories& Get() {
        static Directories d;
        return d;
    }
    server::nodes::Directory* Of(bool redis, int rooms) {
        if (redis && !redis_) {
            if (roomtest::RedisServer::Binary().empty())
                return nullptr;
            server_ = std::make_unique<roomtest::RedisServer>();
            if (!server_->Ready())
                return nullptr;
            redis_ = std::make_unique<server::nodes::RedisDirectory>(server_->Address());
        }
        server::nodes::Directory* d = redis ? static_cast<server::nodes::Directory*>(redis_.get()) : &local_;
        int& held = redis ? redisRooms_ : localRooms_;
        d->Heartbeat({"n", "127.0.0.1:1", 0}, 3600000);
        for (; held < rooms; ++held) {
            server::nodes::RoomRecord r;
            r.space = kSpace;
            r.name = "room" + std::to_string(held);
            r.node = "n";
            r.players = 2;
            r.capacity = 2;
            r.users = {"u1", "u2"};
            d->Reserve(r.space, r.name, r.node, 3600000);
            d->Publish(r);
        }
        return d;
    }

private:
    server::nodes::InProcessDirectory local_;
    std::unique_ptr<roomtest::RedisServer> server_;
    std::unique_ptr<server::nodes::RedisDirectory> redis_;
    int localRooms_ = 0;
    int redisRooms_ = 0;
};

// Arguments: redis (0 or 1), rooms, and what is read: 0 the operator's page with the totals, 1 every
// room of the space (the baseline).
void BM_ListRooms(benchmark::State& state) {
    server::nodes::Directory* d =
        Directories::Get().Of(state.range(0) != 0, static_cast<int>(state.range(1)));
    if (!d) {
        state.SkipWithError("redis-server is not installed");
        return;
    }
    const bool page = state.range(2) == 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = page ? d->ListRooms(server::nodes::kOperatorRoomPage).rooms.size() : d->Rooms(kSpace).size();
        benchmark::ClobberMemory();
    }
    state.counters["listed"] = static_cast<double>(listed);
}

// Rooms only grow, so each kind runs its sizes in rising order.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int redis : {0, 1}) {
        for (int rooms : {1000, 20000}) {
            for (int what : {0, 1})
                b->Args({redis, rooms, what});
        }
    }
    b->ArgNames({"redis", "rooms", "full"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ListRooms)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

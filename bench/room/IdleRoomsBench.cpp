// What idle rooms cost the server's loop: its timer check and its tick, with N rooms open and nobody
// playing (each made by its own client, who stays in it).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/room/Log.h"
#include "server/RoomService.h"

namespace {

class NullOutbox : public server::Outbox {
public:
    void Send(server::PeerId, std::uint8_t, const char*, std::size_t) override {}
    void Close(server::PeerId, room::DisconnectCause) override {}
};

room::Bytes Hello() {
    room::MessageWriter w(static_cast<std::uint8_t>(room::protocol::Kind::Hello), 5);
    w.Int(room::protocol::kVersion).Str("bench").Str("1").Str("").Str("idle");
    return w.Take();
}

room::Bytes Create() {
    room::MessageWriter w(static_cast<std::uint8_t>(room::protocol::Kind::CreateRoom), 2);
    w.Str("");
    room::RoomOptions options;
    options.playerTtlMs = 60000;
    options.emptyRoomTtlMs = 60000;
    room::protocol::Write(w, options);
    return w.Take();
}

void BM_LoopWithIdleRooms(benchmark::State& state) {
    room::SetLogLevel(room::LogLevel::Error);
    NullOutbox outbox;
    server::RoomServiceSettings settings;
    auto service = std::make_unique<server::RoomService>(settings, outbox);
    const room::Bytes hello = Hello();
    const room::Bytes create = Create();
    const auto rooms = static_cast<server::PeerId>(state.range(0));
    for (server::PeerId peer = 1; peer <= rooms; ++peer) {
        service->OnConnect(peer, 0);
        service->OnMessage(peer, hello.data(), hello.size(), 0);
        service->OnMessage(peer, create.data(), create.size(), 0);
    }
    std::int64_t now = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(service->NextDeadlineUs(now));
        service->Tick(now);
        now += 10;
    }
    state.counters["rooms"] = static_cast<double>(service->RoomCount());
}
BENCHMARK(BM_LoopWithIdleRooms)->Arg(100)->Arg(10000)->Arg(30000);

}  // namespace

BENCHMARK_MAIN();

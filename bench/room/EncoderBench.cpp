// The wire encoder on the messages a game sends most: a turn hand-over event and a board set-up.
#include <benchmark/benchmark.h>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"

namespace {

using room::Value;

const Value::Array kTurnContent = {Value(room::Vector3{1.25f, -3.5f, 0.0f}), Value(42), Value(1)};
const Value::Array kBoardContent = {Value(2), Value("3_17_0_5_11_9_1_14_7_16_2_18_12_4_10_")};

room::Bytes EncodeEvent(const Value::Array& content) {
    room::MessageWriter w(static_cast<std::uint8_t>(room::protocol::Kind::Event), 3);
    w.Int(1).Arr(content).Int(2);
    return w.Take();
}

void BM_EncodeTurnEvent(benchmark::State& state) {
    for (auto _ : state) {
        room::MessageWriter w(static_cast<std::uint8_t>(room::protocol::Kind::Event), 3);
        w.Int(1).Arr(kTurnContent).Int(2);
        benchmark::DoNotOptimize(w.Data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeTurnEvent);

void BM_DecodeTurnEvent(benchmark::State& state) {
    const room::Bytes bytes = EncodeEvent(kTurnContent);
    for (auto _ : state) {
        const room::MessageReader m(bytes.data(), bytes.size());
        Value::Array content = room::codec::ReadArray(m.Field(1));
        benchmark::DoNotOptimize(content);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeTurnEvent);

void BM_EncodeBoardEvent(benchmark::State& state) {
    for (auto _ : state) {
        room::MessageWriter w(static_cast<std::uint8_t>(room::protocol::Kind::Event), 3);
        w.Int(15).Arr(kBoardContent).Int(1);
        benchmark::DoNotOptimize(w.Data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeBoardEvent);

void BM_DecodeBoardEvent(benchmark::State& state) {
    const room::Bytes bytes = EncodeEvent(kBoardContent);
    for (auto _ : state) {
        const room::MessageReader m(bytes.data(), bytes.size());
        Value::Array content = room::codec::ReadArray(m.Field(1));
        benchmark::DoNotOptimize(content);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeBoardEvent);

}  // namespace

BENCHMARK_MAIN();

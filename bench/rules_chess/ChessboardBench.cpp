// Hot paths of the online rules engine: move generation (as perft), the mate test after each move, hashing.
#include <benchmark/benchmark.h>

#include <string>

#include "rules/chess/Fen.h"
#include "rules/chess/Perft.h"
#include "rules/chess/ZobristHashing.h"

using namespace MultiPlayerChess;

namespace {

constexpr const char* k_MiddleGame = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// White to move and checkmated: every piece is tried before the answer is known.
constexpr const char* k_Checkmated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

Chessboard Load(const char* fen) {
    std::string error;
    std::optional<Chessboard> board = Fen::Read(fen, error);
    if (!board) {
        throw std::runtime_error("bad benchmark position: " + error);
    }
    return *board;
}

void RunPerft(benchmark::State& state, const char* fen) {
    Chessboard board = Load(fen);
    const int depth = static_cast<int>(state.range(0));
    uint64_t nodes = 0;
    for (auto _ : state) {
        nodes += Perft::Count(board, depth);
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftInitialPosition(benchmark::State& state) {
    RunPerft(state, Fen::k_StartPosition.data());
}
BENCHMARK(BM_PerftInitialPosition)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_PerftMiddleGame(benchmark::State& state) {
    RunPerft(state, k_MiddleGame);
}
BENCHMARK(BM_PerftMiddleGame)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void RunHasAnyLegalMoves(benchmark::State& state, const char* fen) {
    Chessboard board = Load(fen);
    const Color color = board.CurrentPlayer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.HasAnyLegalMoves(color));
    }
}

void BM_HasAnyLegalMovesInitialPosition(benchmark::State& state) {
    RunHasAnyLegalMoves(state, Fen::k_StartPosition.data());
}
BENCHMARK(BM_HasAnyLegalMovesInitialPosition);

void BM_HasAnyLegalMovesMiddleGame(benchmark::State& state) {
    RunHasAnyLegalMoves(state, k_MiddleGame);
}
BENCHMARK(BM_HasAnyLegalMovesMiddleGame);

void BM_HasAnyLegalMovesCheckmated(benchmark::State& state) {
    RunHasAnyLegalMoves(state, k_Checkmated);
}
BENCHMARK(BM_HasAnyLegalMovesCheckmated);

void BM_HashPosition(benchmark::State& state) {
    const Chessboard board = Load(k_MiddleGame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZobristHashing::HashPosition(board.Board(), board.CurrentPlayer));
    }
}
BENCHMARK(BM_HashPosition);

// A whole game move as the board view makes it: legality, make, mate test, hash and repetition count.
void BM_TryMoveAndUndo(benchmark::State& state) {
    Chessboard board = Load(k_MiddleGame);
    const int start = Fen::SquareIdx("e5");
    const int target = Fen::SquareIdx("f7");
    for (auto _ : state) {
        MoveResult result;
        benchmark::DoNotOptimize(board.TryMove(start, target, Piece::None, result));
        board.UndoLastMove();
        board.CurrentPlayer = Color::White;
    }
}
BENCHMARK(BM_TryMoveAndUndo);

}  // namespace

BENCHMARK_MAIN();

// chess-perft: counts the move paths from a position with the online rules engine, to compare its move
// generation with published perft tables.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "rules/chess/Fen.h"
#include "rules/chess/Perft.h"

using namespace MultiPlayerChess;

namespace {
// Reads a position from a FEN or the initial set-up and prints how many move paths of the
// requested depth start from it. Two routes lead to the total: a plain count, or a count split by
// first move and summed here. The split serves both --divide, which prints its entries to stdout,
// and deep runs, which report progress on stderr.
constexpr int k_UsageError = 2;
// Depth 7 from the initial position is some 3 billion paths (minutes); each ply more multiplies that by about
// 30, beyond any sensible wait.
constexpr int k_MaxDepth = 7;
// From this depth on the count takes long enough to report its progress.
constexpr int k_ProgressDepth = 6;
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Counts the move paths of a given length from a chess position (perft)."};
    std::string fen;
    bool startPosition = false;
    int depth = 0;
    bool divide = false;
    CLI::Option* fenOption = app.add_option("--fen", fen, "position in Forsyth-Edwards notation (quote it)");
    // Giving both --startpos and --fen is a parse error, so the code below never has to choose
    // between them.
    app.add_flag("--startpos", startPosition, "use the initial position")->excludes(fenOption);
    app.add_option("--depth", depth, "number of half moves to look ahead")
        ->required()
        ->check(CLI::Range(0, k_MaxDepth));
    app.add_flag("--divide", divide, "also print the count under each first move");
    app.footer(
        "Prints the count (with --divide, first each first move in coordinate notation and its count, then "
        "a\n"
        "blank line and the total). A promotion counts once for each piece it may become.\n"
        "Depth is at most 7; from depth 6 on, a progress line goes to stderr after each first move.\n"
        "Exit codes: 0 done, 2 bad command line or malformed FEN.\n"
        "Example: chess-perft --fen \"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\" --depth 4");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : k_UsageError;
    }
    // Neither option is marked as required, so a missing position is caught here, as is an empty
    // --fen.
    if (!startPosition && fen.empty()) {
        std::cerr << "chess-perft: give a position with --fen FEN or --startpos\n" << app.help();
        return k_UsageError;
    }

    std::string error;
    std::optional<Chessboard> board = Fen::Read(startPosition ? Fen::k_StartPosition : fen, error);
    if (!board) {
        std::cerr << "chess-perft: malformed FEN \"" << fen << "\": " << error << "\n";
        return k_UsageError;
    }

    // Left empty for shallow depths. An empty std::function tests false, which the choice of route
    // below relies on.
    std::function<void(const Perft::Entry&)> progress;
    int counted = 0;
    if (depth >= k_ProgressDepth) {
        // The counter is captured by reference and outlives the Divide call that uses the
        // callback.
        progress = [&counted](const Perft::Entry& entry) {
            std::cerr << "chess-perft: " << ++counted << " first moves counted (last "
                      << Fen::MoveName(entry.move, entry.promotionPiece) << ": " << entry.nodes << ")\n";
        };
    }
    // At depth 6 without --divide the split route still runs, because only it reports progress;
    // the lines for each move are then left out and just the sum is printed.
    if (divide || progress) {
        uint64_t total = 0;
        for (const Perft::Entry& entry : Perft::Divide(*board, depth, progress)) {
            if (divide) {
                std::cout << Fen::MoveName(entry.move, entry.promotionPiece) << ": " << entry.nodes << "\n";
            }
            total += entry.nodes;
        }
        // At depth 0 there is no first move to sum over, yet the empty path counts as one, so 1 is
        // printed. From the initial position, depth 2 sums 20 first moves of 20 replies each to
        // 400.
        std::cout << (divide ? "\n" : "") << (depth == 0 ? 1 : total) << "\n";
    } else {
        std::cout << Perft::Count(*board, depth) << "\n";
    }
    return 0;
}

#include "rules/chess/Perft.h"

#include <gtest/gtest.h>

#include "TestBoards.h"

namespace MultiPlayerChess {
namespace {

using Testing::FromFen;

constexpr const char* k_Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* k_Position3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
constexpr const char* k_Position4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
constexpr const char* k_Position5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";

struct PerftCase {
    const char* name;
    const char* fen;
    std::vector<uint64_t> counts;  // depth 1, 2, ...
};

// Published reference counts; deeper levels are checked with chess-perft.
const PerftCase k_Cases[] = {
    {"initial position", Fen::k_StartPosition.data(), {20, 400, 8902, 197281, 4865609}},
    {"kiwipete", k_Kiwipete, {48, 2039, 97862}},
    {"position 3", k_Position3, {14, 191, 2812, 43238}},
    {"position 4 (promotions)", k_Position4, {6, 264, 9467}},
    {"position 5", k_Position5, {44, 1486, 62379}},
};

TEST(Perft, MatchesPublishedCounts) {
    for (const PerftCase& c : k_Cases) {
        Chessboard board = FromFen(c.fen);
        for (size_t depth = 1; depth <= c.counts.size(); ++depth) {
            EXPECT_EQ(Perft::Count(board, static_cast<int>(depth)), c.counts[depth - 1])
                << c.name << " at depth " << depth;
        }
    }
}

TEST(Perft, LeavesTheBoardAsItWas) {
    Chessboard board = FromFen("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    const Chessboard before = board;
    EXPECT_EQ(Perft::Count(board, 3), Perft::Count(board, 3));
    EXPECT_EQ(board.Board(), before.Board());
    EXPECT_EQ(board.CurrentPlayer, before.CurrentPlayer);
    EXPECT_EQ(board.CurrentEnPassantTargetIdx(), before.CurrentEnPassantTargetIdx());
    EXPECT_EQ(Perft::Count(board, 0), 1u);
}

TEST(Perft, DivideCountsEachPromotionPieceAndSumsToTheTotal) {
    Chessboard board = FromFen("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    std::vector<std::string> names;
    for (const Perft::Entry& entry : Perft::Divide(board, 1)) {
        names.push_back(Fen::MoveName(entry.move, entry.promotionPiece));
        EXPECT_EQ(entry.nodes, 1u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a7a8q", "a7a8r", "a7a8b", "a7a8n", "a1b1", "a1b2", "a1a2"}));
    EXPECT_EQ(Perft::Count(board, 1), 7u);

    Chessboard kiwipete = FromFen(k_Kiwipete);
    uint64_t total = 0;
    const std::vector<Perft::Entry> entries = Perft::Divide(kiwipete, 2);
    for (const Perft::Entry& entry : entries) {
        total += entry.nodes;
    }
    EXPECT_EQ(entries.size(), 48u);
    EXPECT_EQ(total, 2039u);
}

}  // namespace
}  // namespace MultiPlayerChess

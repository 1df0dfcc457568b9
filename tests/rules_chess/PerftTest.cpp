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

struct DeepCase {
    const char* name;
    const char* fen;
    int depth;
    uint64_t count;
};

// The four positions at the depths the speed comparison uses.
const DeepCase k_StandardDepths[] = {
    {"initial position", Fen::k_StartPosition.data(), 6, 119060324},
    {"kiwipete", k_Kiwipete, 5, 193690690},
    {"position 3", k_Position3, 7, 178633661},
    {"position 4", k_Position4, 6, 706045033},
};

TEST(Perft, MatchesPublishedCountsAtTheStandardDepths) {
    for (const DeepCase& c : k_StandardDepths) {
        Chessboard board = FromFen(c.fen);
        EXPECT_EQ(Perft::Count(board, c.depth), c.count) << c.name << " at depth " << c.depth;
    }
}

// Positions where a move generator that skips the king-safety test for unpinned pieces goes wrong first.
const DeepCase k_TrickyPositions[] = {
    {"en passant would expose the king along the rank", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
    {"en passant that gives check", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
    {"en passant with a discovered check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
    {"en passant pinned along the rank by a queen", "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 5, 117741},
    {"short castling that gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
    {"long castling that gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
    {"castling rights lost by captures", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"castling through attacked squares", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"promotion out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
    {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
    {"promotion that gives check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
    {"under-promotion that gives check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"self stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
    {"stalemate and checkmate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
    {"double check", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
    {"promotions with capture on both sides", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5, 3605103},
};

TEST(Perft, MatchesKnownCountsOfTrickyPositions) {
    for (const DeepCase& c : k_TrickyPositions) {
        Chessboard board = FromFen(c.fen);
        EXPECT_EQ(Perft::Count(board, c.depth), c.count) << c.name << " at depth " << c.depth;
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

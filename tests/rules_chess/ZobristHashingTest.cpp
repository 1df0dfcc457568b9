#include "rules/chess/ZobristHashing.h"

#include <gtest/gtest.h>

#include <random>

#include "TestBoards.h"

namespace MultiPlayerChess {
namespace {

using Testing::FromFen;
using Testing::Play;
using Testing::Sq;

uint64_t HashOf(const Chessboard& board) {
    return ZobristHashing::HashPosition(board.Board(), board.CurrentPlayer);
}

int CountOf(const Chessboard& board, uint64_t hash) {
    const auto it = board.PositionCountsByHash().find(hash);
    return it == board.PositionCountsByHash().end() ? 0 : it->second;
}

TEST(ZobristKeys, AreDrawnInRowThenColumnOrderFromTheSeed) {
    std::minstd_rand generator(ZobristHashing::k_Seed);
    for (int row = 0; row < 103; ++row) {
        for (int column = 0; column < 64; ++column) {
            const uint64_t low = generator();
            const uint64_t high = generator();
            ASSERT_EQ(ZobristHashing::s_Hashes[row][column], low | (high << 32)) << row << "," << column;
            ASSERT_EQ(ZobristHashing::s_Hashes[row][column] & ((1ull << 31) | (1ull << 63)), 0u);
        }
    }
    for (int column = 0; column < 64; ++column) {
        EXPECT_EQ(ZobristHashing::s_Hashes[103][column], 0u);
    }
    const uint64_t low = generator();
    const uint64_t high = generator();
    EXPECT_EQ(ZobristHashing::s_WhitePlayersHash, low | (high << 32));
}

TEST(ZobristHashing, CoversSideToMovePlacementAndVirginBits) {
    Chessboard empty;
    empty.ClearBoard();
    EXPECT_EQ(ZobristHashing::HashPosition(empty.Board(), Color::Black), 0u);
    EXPECT_EQ(ZobristHashing::HashPosition(empty.Board(), Color::White), ZobristHashing::s_WhitePlayersHash);

    const Chessboard board;
    const uint64_t white = ZobristHashing::HashPosition(board.Board(), Color::White);
    const uint64_t black = ZobristHashing::HashPosition(board.Board(), Color::Black);
    EXPECT_NE(white, black);
    EXPECT_EQ(white ^ black, ZobristHashing::s_WhitePlayersHash);

    // One key per occupied square: the a8 rook's key at square number 0.
    Chessboard lone;
    lone.ClearBoard();
    lone.SetPiece(Sq("a8"), Piece::Rook, Color::Black, true);
    EXPECT_EQ(ZobristHashing::HashPosition(lone.Board(), Color::Black), ZobristHashing::s_Hashes[102][0]);
    lone.SetPiece(Sq("a8"), Piece::Rook, Color::Black, false);
    EXPECT_EQ(ZobristHashing::HashPosition(lone.Board(), Color::Black), ZobristHashing::s_Hashes[38][0]);
    lone.SetPiece(Sq("h1"), Piece::King, Color::White, false);
    EXPECT_EQ(ZobristHashing::HashPosition(lone.Board(), Color::Black),
              ZobristHashing::s_Hashes[38][0] ^ ZobristHashing::s_Hashes[20][63]);
}

TEST(DrawClaims, ThirdOccurrenceAfterMovesSetsTheFlagAndTheSecondDoesNot) {
    Chessboard board;
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<bool> flags;
    for (int round = 0; round < 3; ++round) {
        for (const char* move : cycle) {
            Play(board, {move});
            flags.push_back(board.CanDrawBeClaimed());
        }
    }
    // Every position of the cycle reaches its third occurrence in the third round, the first on move 9.
    const std::vector<bool> expected = {false, false, false, false, false, false,
                                        false, false, true,  true,  true,  true};
    EXPECT_EQ(flags, expected);
    // A new position is counted once: the flag goes down again.
    Play(board, {"e2e4"});
    EXPECT_FALSE(board.CanDrawBeClaimed());
}

TEST(DrawClaims, TheStartingPositionCountsOnlyFromItsFirstRecurrence) {
    Chessboard board;
    const uint64_t start = HashOf(board);
    EXPECT_TRUE(board.PositionCountsByHash().empty());
    // Three different knight tours back to the start: only the start position recurs.
    const std::vector<std::vector<const char*>> tours = {
        {"g1f3", "g8f6", "f3g1", "f6g8"},
        {"b1c3", "b8c6", "c3b1", "c6b8"},
        {"g1h3", "g8h6", "h3g1", "h6g8"},
    };
    int moves = 0;
    for (size_t tour = 0; tour < tours.size(); ++tour) {
        for (const char* move : tours[tour]) {
            Play(board, {move});
            ++moves;
            const bool last = tour == tours.size() - 1 && move == tours[tour].back();
            EXPECT_EQ(board.CanDrawBeClaimed(), last) << "after move " << moves;
        }
        EXPECT_EQ(CountOf(board, start), static_cast<int>(tour) + 1);
    }
}

TEST(DrawClaims, ARookMovedAwayAndBackDoesNotRepeatThePosition) {
    Chessboard board = FromFen("4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1");
    const uint64_t original = HashOf(board);
    Play(board, {"b1c3", "e8d8", "c3b1", "d8e8"});
    EXPECT_EQ(HashOf(board), original);
    EXPECT_EQ(CountOf(board, original), 1);

    Play(board, {"a1a2", "e8d8", "a2a1", "d8e8"});
    const uint64_t rookMoved = HashOf(board);
    EXPECT_NE(rookMoved, original);
    EXPECT_EQ(CountOf(board, rookMoved), 1);
    Play(board, {"b1c3", "e8d8", "c3b1", "d8e8"});
    EXPECT_EQ(CountOf(board, rookMoved), 2);
    EXPECT_EQ(CountOf(board, original), 1);
    EXPECT_FALSE(board.CanDrawBeClaimed());
}

// A quiet move (no capture, no pawn) into a position not seen before, drawn from a seeded generator.
bool PlayFreshQuietMove(Chessboard& board, std::mt19937& random) {
    std::vector<Move> fresh;
    for (int i = 0; i < 64; ++i) {
        const int idx = Chessboard::IndexToIndex0X88(i);
        if (board.GetPiece(idx).second != board.CurrentPlayer ||
            Chessboard::IsPawn(board.GetPiece(idx).first)) {
            continue;
        }
        for (const Move& move : board.GetMoves(idx)) {
            if (move.CapturedValue != 0) {
                continue;
            }
            board.MakeMove(move, Piece::None);
            const uint64_t next = ZobristHashing::HashPosition(board.Board(), board.NextPlayer());
            const bool noReply = !board.HasAnyLegalMoves(board.NextPlayer());
            board.UnmakeMove(move);
            if (!noReply && board.PositionCountsByHash().count(next) == 0) {
                fresh.push_back(move);
            }
        }
    }
    if (fresh.empty()) {
        return false;
    }
    const Move move = fresh[random() % fresh.size()];
    MoveResult result;
    return board.TryMove(move.StartIdx, move.TargetIdx, Piece::None, result) && result == MoveResult::None;
}

TEST(DrawClaims, HundredHalfMovesWithoutPawnMoveOrCaptureSetTheFlag) {
    Chessboard board = FromFen("r3k2r/8/8/8/8/8/6P1/R3K2R w - - 0 1");
    std::mt19937 random(7);
    for (int halfMove = 1; halfMove <= 102; ++halfMove) {
        ASSERT_TRUE(PlayFreshQuietMove(board, random))
            << "stuck at half move " << halfMove << ": " << Fen::Write(board);
        ASSERT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), halfMove);
        ASSERT_EQ(board.CanDrawBeClaimed(), halfMove >= 100) << "after half move " << halfMove;
    }
    // A pawn move starts the count again.
    if (board.CurrentPlayer == Color::Black) {
        ASSERT_TRUE(PlayFreshQuietMove(board, random));
    }
    Play(board, {"g2g3"});
    EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), 0);
    EXPECT_FALSE(board.CanDrawBeClaimed());
}

TEST(DrawClaims, ACaptureResetsTheHalfMoveCount) {
    Chessboard board = FromFen("k7/8/8/8/8/8/r7/R3K3 w - - 98 60");
    Play(board, {"e1d1"});
    EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), 99);
    EXPECT_FALSE(board.CanDrawBeClaimed());
    Play(board, {"a8b8"});
    EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), 100);
    EXPECT_TRUE(board.CanDrawBeClaimed());
    Play(board, {"a1a2"});
    EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), 0);
    EXPECT_FALSE(board.CanDrawBeClaimed());
}

}  // namespace
}  // namespace MultiPlayerChess

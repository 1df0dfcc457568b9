// The move generator against a slow reference written from the rules: each candidate made, the mover's king
// tested for check and the move taken back, over positions reached by random play.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestBoards.h"
#include "rules/chess/Perft.h"

namespace MultiPlayerChess {
namespace {

using Testing::FromFen;

constexpr int k_Invalid = Chessboard::k_InvalidSquareIdx;

bool IsOwnColor(uint8_t value, Color color) {
    return value != 0 && Chessboard::BoardValueToColor(value) == color;
}

bool ReferenceCanCastle(const Chessboard& board, int kingIdx, int offset, Color color) {
    if (board.IsAttacked(kingIdx, color) || board.IsAttacked(kingIdx + offset / 2, color) ||
        board.IsAttacked(kingIdx + offset, color) || !board.IsVirgin(kingIdx)) {
        return false;
    }
    const int rookIdx = offset > 0 ? kingIdx + 3 : kingIdx - 4;
    if (!Chessboard::IsBoardSquare(rookIdx)) {
        return false;
    }
    for (int idx = kingIdx + (offset > 0 ? 1 : -1); idx != rookIdx; idx += offset > 0 ? 1 : -1) {
        if (board.Board()[idx] != 0) {
            return false;
        }
    }
    const uint8_t rook = board.Board()[rookIdx];
    return (rook & 7) == 6 && Chessboard::IsVirgin(rook);
}

// The legal moves of one piece by make, check test and unmake, in the generation order of the rules.
std::vector<Move> ReferenceMoves(Chessboard& board, int startIdx) {
    std::vector<Move> moves;
    const uint8_t value = board.Board()[startIdx];
    if (value == 0) {
        return moves;
    }
    const Piece piece = Chessboard::BoardValueToPiece(value);
    const Color color = Chessboard::BoardValueToColor(value);
    const int maxSteps = piece <= Piece::King ? 1 : 7;
    for (const int offset : Chessboard::s_MovementOffsetsByPiece[static_cast<int>(piece)]) {
        int current = startIdx;
        for (int step = 0; step < maxSteps; ++step) {
            current += offset;
            if (Chessboard::IsOffBoardIndex(current) || IsOwnColor(board.Board()[current], color)) {
                break;
            }
            int captureIdx = current;
            int enPassantTargetIdx = k_Invalid;
            if (piece == Piece::King && (offset == 2 || offset == -2)) {
                if (!ReferenceCanCastle(board, startIdx, offset, color)) {
                    break;
                }
            } else if (Chessboard::IsPawn(piece)) {
                const bool diagonal = (offset & 1) != 0;
                const uint8_t targetValue = board.Board()[current];
                const int ep = board.CurrentEnPassantTargetIdx();
                const uint8_t epPiece = board.Board()[ep] & 7;
                const bool enPassant = diagonal && (offset > 0 ? current - 16 : current + 16) == ep &&
                                       (epPiece == 1 || epPiece == 2);
                const bool startRank = color == Color::White ? startIdx >= 96 && startIdx <= 103
                                                             : startIdx >= 16 && startIdx <= 23;
                const bool isDouble = offset == 32 || offset == -32;
                const bool valid =
                    (diagonal && targetValue != 0) || enPassant ||
                    (!diagonal && !isDouble && targetValue == 0) ||
                    (isDouble && targetValue == 0 && startRank && board.Board()[startIdx + offset / 2] == 0);
                if (!valid) {
                    break;
                }
                if (enPassant) {
                    captureIdx = ep;
                }
                if (isDouble) {
                    enPassantTargetIdx = current;
                }
            }
            const Move move{startIdx,   current,           value, board.Board()[captureIdx],
                            captureIdx, enPassantTargetIdx};
            board.MakeMove(move, Piece::None);
            const bool inCheck = board.IsInCheck(color);
            board.UnmakeMove(move);
            if (!inCheck) {
                moves.push_back(move);
            }
            if (move.CapturedValue != 0) {
                break;
            }
        }
    }
    return moves;
}

std::vector<Move> GeneratedMoves(Chessboard& board, int startIdx) {
    std::vector<Move> moves;
    for (const Move& move : board.GetMoves(startIdx)) {
        moves.push_back(move);
    }
    return moves;
}

// Compares every piece of both colours, the mate test and the last level of perft; returns the side to
// move's legal moves, promotions once. The en passant square belongs to the side to move: the other side's
// pieces are compared without it.
std::vector<Move> ExpectSameMoves(Chessboard& board) {
    const Chessboard::Squares before = board.Board();
    const int enPassantIdx = board.CurrentEnPassantTargetIdx();
    std::vector<Move> sideToMove;
    uint64_t leaves = 0;
    bool anyMove[2] = {false, false};
    for (int i = 0; i < 64; ++i) {
        const int idx = Chessboard::IndexToIndex0X88(i);
        const uint8_t value = board.Board()[idx];
        if (value == 0) {
            continue;
        }
        const Color color = Chessboard::BoardValueToColor(value);
        board.SetCurrentEnPassantTargetIdx(color == board.CurrentPlayer ? enPassantIdx : k_Invalid);
        const std::vector<Move> expected = ReferenceMoves(board, idx);
        const std::vector<Move> generated = GeneratedMoves(board, idx);
        board.SetCurrentEnPassantTargetIdx(enPassantIdx);
        EXPECT_EQ(generated, expected) << Fen::Write(board) << " square " << idx;
        if (generated != expected) {
            return {};
        }
        anyMove[color == Color::White ? 0 : 1] |= !expected.empty();
        if (color == board.CurrentPlayer) {
            for (const Move& move : expected) {
                sideToMove.push_back(move);
                leaves += Perft::IsPromotion(move) ? 4 : 1;
            }
        }
    }
    const Color mover = board.CurrentPlayer;
    const Color other = board.NextPlayer();
    EXPECT_EQ(board.HasAnyLegalMoves(mover), anyMove[mover == Color::White ? 0 : 1]) << Fen::Write(board);
    board.SetCurrentEnPassantTargetIdx(k_Invalid);
    EXPECT_EQ(board.HasAnyLegalMoves(other), anyMove[other == Color::White ? 0 : 1]) << Fen::Write(board);
    board.SetCurrentEnPassantTargetIdx(enPassantIdx);
    EXPECT_EQ(Perft::Count(board, 1), leaves) << Fen::Write(board);
    EXPECT_EQ(board.Board(), before);
    return sideToMove;
}

TEST(MoveGeneration, EqualsMakeAndTestOverRandomGames) {
    // Openings rich in pins, checks, castling, en passant and promotions; games from them by seeded random
    // play.
    const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    std::mt19937 random(20270103);
    int positions = 0;
    for (int game = 0; game < 60; ++game) {
        Chessboard board = FromFen(starts[game % std::size(starts)]);
        for (int ply = 0; ply < 80; ++ply) {
            const std::vector<Move> moves = ExpectSameMoves(board);
            if (HasFailure()) {
                return;
            }
            ++positions;
            if (moves.empty()) {
                break;
            }
            const Move& move = moves[random() % moves.size()];
            const Piece promotion =
                Perft::IsPromotion(move) ? Perft::k_PromotionChoices[random() % 4] : Piece::None;
            MoveResult result;
            ASSERT_TRUE(board.TryMove(move.StartIdx, move.TargetIdx, promotion, result)) << Fen::Write(board);
        }
    }
    EXPECT_GT(positions, 3000);
}

// Boards a game never reaches but the set-up calls can make: a second king of one colour, no king at all.
TEST(MoveGeneration, EqualsMakeAndTestWithSeveralKingsOrNone) {
    Chessboard twoKings = FromFen("4k3/8/8/8/8/2b5/8/r3K2R w K - 0 1");
    twoKings.SetPiece(Testing::Sq("h4"), Piece::King, Color::White, false);
    ExpectSameMoves(twoKings);
    twoKings.SetPiece(Testing::Sq("b5"), Piece::Rook, Color::Black, false);  // attacks the second king only
    ExpectSameMoves(twoKings);

    Chessboard noWhiteKing = FromFen("4k3/8/8/8/1b6/8/3N4/r3K3 w - - 0 1");
    noWhiteKing.SetPiece(Testing::Sq("e1"), Piece::None, Color::None, false);
    ExpectSameMoves(noWhiteKing);
}

}  // namespace
}  // namespace MultiPlayerChess

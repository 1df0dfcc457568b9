#include "rules/chess/Chessboard.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "TestBoards.h"
#include "rules/chess/Invariants.h"
#include "rules/chess/Perft.h"
#include "rules/chess/ZobristHashing.h"

namespace MultiPlayerChess {
namespace {

using Testing::FromFen;
using Testing::MovesOf;
using Testing::Play;
using Testing::Sq;
using Strings = std::vector<std::string>;

constexpr uint8_t V(Piece piece, Color color, bool virgin = false) {
    return static_cast<uint8_t>(Chessboard::PieceToBoardValue(piece, color) |
                                (virgin ? Chessboard::k_VirginMask : 0));
}

TEST(ChessboardValues, EnumerationsAndConstantsKeepTheirWireValues) {
    EXPECT_EQ(static_cast<int>(Color::None), 0);
    EXPECT_EQ(static_cast<int>(Color::White), 16);
    EXPECT_EQ(static_cast<int>(Color::Black), 32);
    const Piece pieces[] = {Piece::None, Piece::WhitePawn, Piece::BlackPawn, Piece::Knight,
                            Piece::King, Piece::Bishop,    Piece::Rook,      Piece::Queen};
    for (int value = 0; value < 8; ++value) {
        EXPECT_EQ(static_cast<int>(pieces[value]), value);
    }
    EXPECT_EQ(static_cast<int>(MoveResult::None), 0);
    EXPECT_EQ(static_cast<int>(MoveResult::WhiteCheckmated), 1);
    EXPECT_EQ(static_cast<int>(MoveResult::BlackCheckmated), 2);
    EXPECT_EQ(static_cast<int>(MoveResult::StaleMate), 3);
    EXPECT_EQ(Chessboard::MaxBoardValue, 103);
    EXPECT_EQ(Chessboard::k_VirginMask, 0x40);
    EXPECT_EQ(Chessboard::k_InvalidSquareIdx, 128);
    EXPECT_EQ(sizeof(Chessboard::Squares), 129u);
}

TEST(ChessboardValues, CoordinatesAndBoardValues) {
    EXPECT_EQ(Chessboard::CoordsToIndex0X88(0, 0), 0);
    EXPECT_EQ(Chessboard::CoordsToIndex0X88(7, 4), 116);
    for (int i = 0; i < 64; ++i) {
        const int idx = Chessboard::IndexToIndex0X88(i);
        EXPECT_EQ(idx, Chessboard::CoordsToIndex0X88(i / 8, i % 8));
        EXPECT_EQ(Chessboard::Index0X88ToCoords(idx), (std::pair{i / 8, i % 8}));
        EXPECT_FALSE(Chessboard::IsOffBoardIndex(idx));
        EXPECT_TRUE(Chessboard::IsOffBoardIndex(idx + 8));
    }
    EXPECT_TRUE(Chessboard::IsOffBoardIndex(128));
    EXPECT_TRUE(Chessboard::IsOffBoardIndex(-1));

    EXPECT_EQ(Chessboard::BoardValueToColor(0), Color::None);
    EXPECT_EQ(Chessboard::BoardValueToColor(V(Piece::Rook, Color::Black, true)), Color::Black);
    EXPECT_EQ(Chessboard::BoardValueToColor(V(Piece::WhitePawn, Color::White)), Color::White);
    EXPECT_EQ(Chessboard::BoardValueToPiece(102), Piece::Rook);
    EXPECT_TRUE(Chessboard::IsVirgin(uint8_t{102}));
    EXPECT_FALSE(Chessboard::IsPawn(Piece::Knight));
    EXPECT_TRUE(Chessboard::IsPawn(Piece::BlackPawn));
}

TEST(ChessboardValues, CharToPieceReadsSetUpLetters) {
    struct Case {
        char c;
        Color color;
        Piece expected;
    };
    const Case cases[] = {
        {'b', Color::Black, Piece::Bishop},    {'K', Color::White, Piece::King},
        {'n', Color::Black, Piece::Knight},    {'P', Color::White, Piece::WhitePawn},
        {'p', Color::Black, Piece::BlackPawn}, {'p', Color::None, Piece::None},
        {'Q', Color::White, Piece::Queen},     {'r', Color::Black, Piece::Rook},
        {'x', Color::White, Piece::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Chessboard::CharToPiece(c.c, c.color), c.expected) << c.c;
    }
}

TEST(ChessboardSetUp, InitialPositionWithVirginKingsAndRooks) {
    Chessboard board;
    const Chessboard::Squares& squares = board.Board();
    EXPECT_EQ(squares[128], 0xFF);
    EXPECT_EQ(squares[Sq("a8")], V(Piece::Rook, Color::Black, true));
    EXPECT_EQ(squares[Sq("b8")], V(Piece::Knight, Color::Black));
    EXPECT_EQ(squares[Sq("e8")], V(Piece::King, Color::Black, true));
    EXPECT_EQ(squares[Sq("d7")], V(Piece::BlackPawn, Color::Black));
    EXPECT_EQ(squares[Sq("e2")], V(Piece::WhitePawn, Color::White));
    EXPECT_EQ(squares[Sq("d1")], V(Piece::Queen, Color::White));
    EXPECT_EQ(squares[Sq("e1")], V(Piece::King, Color::White, true));
    EXPECT_EQ(squares[Sq("h1")], V(Piece::Rook, Color::White, true));
    EXPECT_EQ(squares[Sq("e4")], Chessboard::k_EmptySquare);
    EXPECT_EQ(board.GetPiece(7, 4), (std::pair{Piece::King, Color::White}));
    EXPECT_EQ(board.GetPiece(Sq("e4")), (std::pair{Piece::None, Color::None}));
    EXPECT_TRUE(board.IsVirgin(Sq("a1")));
    EXPECT_FALSE(board.IsVirgin(Sq("b1")));

    EXPECT_EQ(board.CurrentPlayer, Color::White);
    EXPECT_EQ(board.NextPlayer(), Color::Black);
    EXPECT_EQ(board.CurrentEnPassantTargetIdx(), 128);
    EXPECT_TRUE(board.LastMove().IsEmpty());
    EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), 0);
    EXPECT_TRUE(board.PositionCountsByHash().empty());
    EXPECT_FALSE(board.CanDrawBeClaimed());
}

TEST(ChessboardMoves, InitialPositionHasSixteenPawnAndFourKnightMoves) {
    Chessboard board;
    int pawnMoves = 0;
    int knightMoves = 0;
    int others = 0;
    for (int i = 0; i < 64; ++i) {
        const int idx = Chessboard::IndexToIndex0X88(i);
        const auto [piece, color] = board.GetPiece(idx);
        if (color != Color::White) {
            continue;
        }
        for (const Move& move : board.GetMoves(idx)) {
            EXPECT_EQ(move.CapturedValue, 0);
            (piece == Piece::WhitePawn ? pawnMoves : piece == Piece::Knight ? knightMoves : others)++;
        }
    }
    EXPECT_EQ(pawnMoves, 16);
    EXPECT_EQ(knightMoves, 4);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(MovesOf(board, "a2"), (Strings{"a2a3", "a2a4"}));
    EXPECT_EQ(MovesOf(board, "g1"), (Strings{"g1h3", "g1f3"}));
    // Black's pieces have moves too: the side to move plays no part in generation.
    EXPECT_EQ(MovesOf(board, "b8"), (Strings{"b8c6", "b8a6"}));
    EXPECT_TRUE(MovesOf(board, "e4").empty());
}

TEST(ChessboardMoves, GenerationFollowsTheOffsetTableAndDistance) {
    Chessboard board = FromFen("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1");
    EXPECT_EQ(MovesOf(board, "d4"),
              (Strings{"d4c4", "d4b4", "d4a4", "d4e4", "d4f4", "d4g4", "d4h4", "d4e5", "d4f6",
                       "d4g7", "d4h8", "d4c3", "d4b2", "d4a1", "d4d5", "d4d6", "d4d7", "d4d8",
                       "d4c5", "d4b6", "d4a7", "d4d3", "d4d2", "d4d1", "d4e3", "d4f2", "d4g1"}));
    // A capture ends the ray; an own piece ends it before.
    Chessboard rook = FromFen("4k3/8/8/8/1p1R2P1/8/8/4K3 w - - 0 1");
    EXPECT_EQ(MovesOf(rook, "d4"), (Strings{"d4c4", "d4b4", "d4e4", "d4f4", "d4d5", "d4d6", "d4d7", "d4d8",
                                            "d4d3", "d4d2", "d4d1"}));
    Move capture;
    ASSERT_TRUE(rook.IsLegalMove(Sq("d4"), Sq("b4"), capture));
    EXPECT_EQ(capture.CapturedValue, V(Piece::BlackPawn, Color::Black));
    EXPECT_EQ(capture.CaptureIdx, Sq("b4"));
    EXPECT_EQ(capture.StartValue, V(Piece::Rook, Color::White));
    EXPECT_EQ(capture.EnPassantTargetIdx, 128);
}

TEST(ChessboardMoves, PinnedPiecesKeepOnlyMovesAlongThePin) {
    Chessboard knight = FromFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    EXPECT_TRUE(MovesOf(knight, "e2").empty());
    Chessboard rook = FromFen("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1");
    EXPECT_EQ(MovesOf(rook, "e2"), (Strings{"e2e3", "e2e4", "e2e5", "e2e6", "e2e7"}));
    Chessboard bishop = FromFen("4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1");
    EXPECT_EQ(MovesOf(bishop, "d2"), (Strings{"d2c3", "d2b4", "d2a5"}));
}

TEST(ChessboardMoves, ASlidingPieceContinuesPastSquaresThatLeaveItsKingInCheck) {
    // The rook on e8 checks; of the bishop's diagonal only e5 blocks, beyond three illegal squares.
    Chessboard board = FromFen("4r1k1/8/8/8/8/8/8/B3K3 w - - 0 1");
    EXPECT_EQ(MovesOf(board, "a1"), (Strings{"a1e5"}));
}

TEST(ChessboardMoves, EnPassantOnlyOnTheReplyAfterTheDoubleStep) {
    Chessboard board;
    Play(board, {"e2e4"});
    // A double step records its landing square even with no pawn able to take.
    EXPECT_EQ(board.CurrentEnPassantTargetIdx(), Sq("e4"));
    EXPECT_EQ(board.LastMove().EnPassantTargetIdx, Sq("e4"));
    Play(board, {"a7a6", "e4e5", "d7d5"});
    EXPECT_EQ(board.CurrentEnPassantTargetIdx(), Sq("d5"));
    Move move;
    ASSERT_TRUE(board.IsLegalMove(Sq("e5"), Sq("d6"), move));
    EXPECT_EQ(move.CaptureIdx, Sq("d5"));
    EXPECT_EQ(move.CapturedValue, V(Piece::BlackPawn, Color::Black));

    Chessboard later = board;
    Play(later, {"h2h3"});
    EXPECT_EQ(later.CurrentEnPassantTargetIdx(), 128);
    Play(later, {"h7h6"});
    EXPECT_FALSE(later.IsLegalMove(Sq("e5"), Sq("d6")));

    Play(board, {"e5d6"});
    EXPECT_EQ(board.GetPiece(Sq("d6")), (std::pair{Piece::WhitePawn, Color::White}));
    EXPECT_EQ(board.GetPiece(Sq("d5")).first, Piece::None);
    EXPECT_EQ(board.GetPiece(Sq("e5")).first, Piece::None);
    EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), 0);
    board.UndoLastMove();
    EXPECT_EQ(board.GetPiece(Sq("d5")), (std::pair{Piece::BlackPawn, Color::Black}));
    EXPECT_EQ(board.GetPiece(Sq("e5")), (std::pair{Piece::WhitePawn, Color::White}));
    EXPECT_EQ(board.GetPiece(Sq("d6")).first, Piece::None);
}

TEST(ChessboardMoves, PawnStepsAndCapturesGoForwardOnly) {
    Chessboard board = FromFen("4k3/8/8/3p1p2/4P3/3p1p2/8/4K3 w - - 0 1");
    EXPECT_EQ(MovesOf(board, "e4"), (Strings{"e4e5", "e4f5", "e4d5"}));
    // A blocked pawn has neither step; the double step needs both squares free.
    Chessboard blocked = FromFen("4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(MovesOf(blocked, "e2"), (Strings{"e2e3"}));
    Chessboard jump = FromFen("4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1");
    EXPECT_TRUE(MovesOf(jump, "e2").empty());
}

TEST(ChessboardCastling, RefusedThroughCheckAttackedOrOccupiedSquares) {
    struct Case {
        const char* name;
        const char* fen;
        bool kingSide;
        bool queenSide;
    };
    const Case cases[] = {
        {"both free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"king in check", "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false},
        {"f1 attacked", "r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1", false, true},
        {"g1 attacked", "r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", false, true},
        {"d1 attacked", "r2rk3/8/8/8/8/8/8/R3K2R w KQq - 0 1", true, false},
        {"c1 attacked", "r1r1k3/8/8/8/8/8/8/R3K2R w KQq - 0 1", true, false},
        {"only b1 attacked", "rr2k3/8/8/8/8/8/8/R3K2R w KQq - 0 1", true, true},
        {"b1 occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},
        {"d1 occupied", "r3k2r/8/8/8/8/8/8/R2QK2R w KQkq - 0 1", true, false},
        {"f1 occupied", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", false, true},
        {"g1 occupied by an enemy", "r3k2r/8/8/8/8/8/8/R3K1nR w KQkq - 0 1", false, true},
        {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false, false},
        {"only queen side right", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false, true},
    };
    for (const Case& c : cases) {
        Chessboard board = FromFen(c.fen);
        EXPECT_EQ(board.IsLegalMove(Sq("e1"), Sq("g1")), c.kingSide) << c.name;
        EXPECT_EQ(board.IsLegalMove(Sq("e1"), Sq("c1")), c.queenSide) << c.name;
    }
    Chessboard black = FromFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_TRUE(black.IsLegalMove(Sq("e8"), Sq("g8")));
    EXPECT_TRUE(black.IsLegalMove(Sq("e8"), Sq("c8")));
}

TEST(ChessboardCastling, RefusedAfterKingOrRookHasMovedAndComeBack) {
    Chessboard king = FromFen("r3k2r/p7/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Play(king, {"e1f1", "a7a6", "f1e1", "a6a5"});
    EXPECT_FALSE(king.IsLegalMove(Sq("e1"), Sq("g1")));
    EXPECT_FALSE(king.IsLegalMove(Sq("e1"), Sq("c1")));

    Chessboard rook = FromFen("r3k2r/p7/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Play(rook, {"h1h2", "a7a6", "h2h1", "a6a5"});
    EXPECT_FALSE(rook.IsLegalMove(Sq("e1"), Sq("g1")));
    EXPECT_TRUE(rook.IsLegalMove(Sq("e1"), Sq("c1")));
}

TEST(ChessboardCastling, MovesTheRookAndUndoRestoresBothVirginBitsButNotTheSideToMove) {
    struct Case {
        const char* king;
        const char* corner;
        const char* rookTarget;
    };
    for (const Case& c : {Case{"e1g1", "h1", "f1"}, Case{"e1c1", "a1", "d1"}}) {
        Chessboard board = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        const Chessboard::Squares before = board.Board();
        Play(board, {c.king});
        const int kingTarget = Sq(std::string_view(c.king).substr(2));
        EXPECT_EQ(board.Board()[kingTarget], V(Piece::King, Color::White));
        EXPECT_EQ(board.Board()[Sq(c.rookTarget)], V(Piece::Rook, Color::White));
        EXPECT_EQ(board.Board()[Sq(c.corner)], 0);
        EXPECT_EQ(board.CurrentPlayer, Color::Black);
        const Move last = board.LastMove();
        const int halfMoves = board.HalfMoveCountSincePawnMoveOrCapture();
        const auto counts = board.PositionCountsByHash();

        board.UndoLastMove();
        EXPECT_EQ(board.Board(), before) << c.king;
        EXPECT_TRUE(board.IsVirgin(Sq("e1")));
        EXPECT_TRUE(board.IsVirgin(Sq(c.corner)));
        EXPECT_EQ(board.CurrentPlayer, Color::Black);
        EXPECT_EQ(board.LastMove(), last);
        EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), halfMoves);
        EXPECT_EQ(board.PositionCountsByHash(), counts);
    }
}

TEST(ChessboardResults, CheckmateStalemateAndPlainMoves) {
    Chessboard fools;
    EXPECT_EQ(Play(fools, {"f2f3", "e7e5", "g2g4"}), MoveResult::None);
    EXPECT_EQ(Play(fools, {"d8h4"}), MoveResult::WhiteCheckmated);
    EXPECT_EQ(fools.CurrentPlayer, Color::White);
    EXPECT_EQ(fools.GetCheckCoords(), (std::pair{7, 4}));
    EXPECT_FALSE(fools.HasAnyLegalMoves(Color::White));

    Chessboard scholars;
    EXPECT_EQ(Play(scholars, {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"}),
              MoveResult::BlackCheckmated);
    EXPECT_EQ(scholars.GetCheckCoords(), (std::pair{0, 4}));

    Chessboard stale = FromFen("7k/8/4Q3/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(Play(stale, {"e6g6"}), MoveResult::StaleMate);
    EXPECT_EQ(stale.GetCheckCoords(), (std::pair{-1, -1}));

    Chessboard check = FromFen("7k/8/4Q3/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(Play(check, {"e6e8"}), MoveResult::None);
    int kingIdx = 0;
    EXPECT_TRUE(check.IsInCheck(Color::Black, kingIdx));
    EXPECT_EQ(kingIdx, Sq("h8"));
}

TEST(ChessboardTryMove, RefusesWrongColourAndIllegalMovesWithoutChangingAnything) {
    Chessboard board;
    Play(board, {"e2e4"});
    const Chessboard before = board;
    MoveResult result = MoveResult::StaleMate;
    EXPECT_FALSE(board.TryMove(Sq("d2"), Sq("d4"), Piece::None, result));  // White's piece, Black to move
    EXPECT_EQ(result, MoveResult::None);
    EXPECT_FALSE(board.TryMove(Sq("e7"), Sq("e4"), Piece::None, result));  // blocked
    EXPECT_FALSE(board.TryMove(Sq("e6"), Sq("e5"), Piece::None, result));  // empty square
    EXPECT_FALSE(board.TryMove(Sq("g8"), Sq("g6"), Piece::None, result));  // not a knight move
    EXPECT_EQ(board.Board(), before.Board());
    EXPECT_EQ(board.CurrentPlayer, before.CurrentPlayer);
    EXPECT_EQ(board.LastMove(), before.LastMove());
    EXPECT_EQ(board.CurrentEnPassantTargetIdx(), before.CurrentEnPassantTargetIdx());
    EXPECT_EQ(board.PositionCountsByHash(), before.PositionCountsByHash());
}

TEST(ChessboardTryMove, IndicesFromOutsideTheBoardAreRefused) {
    const int badIndices[] = {-1,  -17, -128, 8,   15,   0x88,    120,    127,
                              128, 129, 255,  256, 1000, INT_MIN, INT_MAX};
    Chessboard board;
    const Chessboard before = board;
    for (const int bad : badIndices) {
        EXPECT_EQ(board.GetPiece(bad), (std::pair{Piece::None, Color::None})) << bad;
        EXPECT_TRUE(board.GetMoves(bad).begin() == std::default_sentinel) << bad;
        Move move{1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(board.IsLegalMove(bad, Sq("e4"), move)) << bad;
        EXPECT_TRUE(move.IsEmpty());
        EXPECT_FALSE(board.IsLegalMove(Sq("e2"), bad)) << bad;
        EXPECT_FALSE(board.IsLegalPromotionMove(bad, Sq("e8"))) << bad;
        EXPECT_FALSE(board.IsAttacked(bad)) << bad;
        EXPECT_FALSE(board.IsAttacked(bad, Color::White)) << bad;
        MoveResult result;
        EXPECT_FALSE(board.TryMove(bad, Sq("e4"), Piece::None, result)) << bad;
        EXPECT_FALSE(board.TryMove(Sq("e2"), bad, Piece::None, result)) << bad;
    }
    EXPECT_EQ(board.GetPiece(-1, 0), (std::pair{Piece::None, Color::None}));
    EXPECT_EQ(board.GetPiece(0, 8), (std::pair{Piece::None, Color::None}));
    EXPECT_EQ(board.Board(), before.Board());
    EXPECT_EQ(board.CurrentPlayer, Color::White);
}

TEST(ChessboardTryMove, PromotionPutsTheChosenPieceAndRefusesValuesThatAreNoPiece) {
    Chessboard board = FromFen("1n5k/P7/8/8/8/8/7p/K7 w - - 0 1");
    EXPECT_TRUE(board.IsLegalPromotionMove(Sq("a7"), Sq("a8")));
    EXPECT_TRUE(board.IsLegalPromotionMove(Sq("a7"), Sq("b8")));
    EXPECT_FALSE(board.IsLegalPromotionMove(Sq("a1"), Sq("b1")));  // a king on the last rank
    EXPECT_FALSE(board.IsLegalPromotionMove(Sq("a7"), Sq("a6")));

    MoveResult result;
    const Chessboard before = board;
    for (const int notAPiece : {8, 0x17, 0x47, 0xFF}) {
        EXPECT_FALSE(board.TryMove(Sq("a7"), Sq("a8"), static_cast<Piece>(notAPiece), result)) << notAPiece;
    }
    EXPECT_EQ(board.Board(), before.Board());

    ASSERT_TRUE(board.TryMove(Sq("a7"), Sq("b8"), Piece::Knight, result));
    EXPECT_EQ(board.Board()[Sq("b8")], V(Piece::Knight, Color::White));
    EXPECT_EQ(board.HalfMoveCountSincePawnMoveOrCapture(), 0);
    ASSERT_TRUE(board.TryMove(Sq("h2"), Sq("h1"), Piece::Queen, result));
    EXPECT_EQ(board.Board()[Sq("h1")], V(Piece::Queen, Color::Black));
    board.UndoLastMove();
    EXPECT_EQ(board.Board()[Sq("h2")], V(Piece::BlackPawn, Color::Black));
    EXPECT_EQ(board.Board()[Sq("h1")], 0);
}

TEST(ChessboardTryMove, UndoWithoutALastMoveChangesNothing) {
    Chessboard board;
    board.UndoLastMove();
    EXPECT_EQ(board.Board(), Chessboard().Board());
}

TEST(ChessboardAttacks, AttackTestCountsEveryPieceOfTheOtherColour) {
    Chessboard board = FromFen("4k3/8/8/3p4/8/8/8/4K2R w - - 0 1");
    // A black pawn on d5 attacks c4 and e4, not c6.
    EXPECT_TRUE(board.IsAttacked(Sq("e4"), Color::White));
    EXPECT_TRUE(board.IsAttacked(Sq("c4"), Color::White));
    EXPECT_FALSE(board.IsAttacked(Sq("c6"), Color::White));
    EXPECT_FALSE(board.IsAttacked(Sq("d4"), Color::White));
    // Without a colour, an empty square is never attacked and a piece is attacked by the other side.
    EXPECT_FALSE(board.IsAttacked(Sq("e4")));
    EXPECT_FALSE(board.IsAttacked(Sq("d5")));
    EXPECT_TRUE(board.IsAttacked(Sq("h5"), Color::Black));  // the rook up the h-file
    EXPECT_TRUE(board.IsAttacked(Sq("f1"), Color::Black));  // rook and king
    EXPECT_TRUE(board.IsAttacked(Sq("d7"), Color::White));  // the black king next to it
    EXPECT_FALSE(board.IsAttacked(Sq("d6"), Color::White));
}

TEST(ChessboardAttacks, CheckFindsTheFirstKingOfTheColourInIndexOrder) {
    Chessboard board = FromFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    int kingIdx = 0;
    EXPECT_TRUE(board.IsInCheck(Color::White, kingIdx));
    EXPECT_EQ(kingIdx, Sq("e1"));
    // A second white king on an earlier square is the one the check test looks at.
    board.SetPiece(Sq("h4"), Piece::King, Color::White, false);
    EXPECT_FALSE(board.IsInCheck(Color::White, kingIdx));
    EXPECT_EQ(kingIdx, Sq("h4"));
    board.SetPiece(Sq("h4"), Piece::None, Color::None, false);
    EXPECT_TRUE(board.IsInCheck(Color::White, kingIdx));
    EXPECT_EQ(kingIdx, Sq("e1"));
    board.SetPiece(Sq("e1"), Piece::None, Color::None, false);
    EXPECT_FALSE(board.IsInCheck(Color::White, kingIdx));
    EXPECT_EQ(kingIdx, 128);
}

TEST(ChessboardSetUp, SetPieceAndSetRankPiecesWriteValues) {
    Chessboard board;
    board.ClearBoard();
    EXPECT_EQ(board.Board()[128], 0xFF);
    EXPECT_FALSE(board.HasAnyLegalMoves(Color::White));
    board.SetRankPieces(3, "..K.r...");
    EXPECT_EQ(board.Board()[Sq("c5")], V(Piece::King, Color::White, true));
    EXPECT_EQ(board.Board()[Sq("e5")], V(Piece::Rook, Color::Black, true));
    EXPECT_EQ(board.Board()[Sq("a5")], 0);
    board.SetPiece(Sq("a1"), Piece::Queen, Color::Black, true);
    EXPECT_EQ(board.Board()[Sq("a1")], V(Piece::Queen, Color::Black, true));
    EXPECT_TRUE(board.IsInCheck(Color::White));  // the rook on e5 sees the king on c5
}

#if BG_CHESS_CHECKS_INVARIANTS
// Debug and sanitizer builds stop at a board value that no set-up or move can mean.
TEST(ChessboardInvariantsDeathTest, APawnOfTheOtherSideStopsTheEngine) {
    Chessboard board;
    EXPECT_DEATH(board.SetPiece(Sq("e4"), Piece::WhitePawn, Color::Black, false),
                 "chess rules invariant broken");
}
#endif

// Every legal move of every piece, made and unmade, restores the board byte for byte, and the check test
// keeps finding the first king in index order; positions come from seeded random games.
TEST(ChessboardMakeUnmake, AreExactInversesAlongRandomGames) {
    const char* starts[] = {
        Fen::k_StartPosition.data(),
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    std::mt19937 random(1234);
    for (const char* start : starts) {
        Chessboard board = FromFen(start);
        for (int ply = 0; ply < 60; ++ply) {
            std::vector<Move> legal;
            for (int i = 0; i < 64; ++i) {
                const int idx = Chessboard::IndexToIndex0X88(i);
                for (const Move& move : board.GetMoves(idx)) {
                    const Chessboard::Squares before = board.Board();
                    for (const Piece promotion : {Piece::None, Piece::Queen, Piece::Knight}) {
                        if (promotion != Piece::None && !Perft::IsPromotion(move)) {
                            continue;
                        }
                        board.MakeMove(move, promotion);
                        for (const Color color : {Color::White, Color::Black}) {
                            int kingIdx;
                            board.IsInCheck(color, kingIdx);
                            int scanned = 128;
                            for (int j = 63; j >= 0; --j) {
                                const int sq = Chessboard::IndexToIndex0X88(j);
                                if (board.GetPiece(sq) == std::pair{Piece::King, color}) {
                                    scanned = sq;
                                }
                            }
                            ASSERT_EQ(kingIdx, scanned) << Fen::MoveName(move) << " in " << Fen::Write(board);
                        }
                        board.UnmakeMove(move);
                        ASSERT_EQ(board.Board(), before)
                            << Fen::MoveName(move, promotion) << " from " << start;
                    }
                    if (Chessboard::BoardValueToColor(move.StartValue) == board.CurrentPlayer) {
                        legal.push_back(move);
                    }
                }
            }
            if (legal.empty()) {
                break;
            }
            const Move chosen = legal[random() % legal.size()];
            MoveResult result;
            ASSERT_TRUE(board.TryMove(chosen.StartIdx, chosen.TargetIdx,
                                      Perft::IsPromotion(chosen) ? Piece::Queen : Piece::None, result));
            if (result != MoveResult::None) {
                break;
            }
        }
    }
}

}  // namespace
}  // namespace MultiPlayerChess

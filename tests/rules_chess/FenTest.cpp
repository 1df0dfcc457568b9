#include "rules/chess/Fen.h"

#include <gtest/gtest.h>

#include "TestBoards.h"

namespace MultiPlayerChess {
namespace {

using Testing::FromFen;
using Testing::Sq;

TEST(Fen, WritesBackWhatItReads) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w Kq d6 0 3",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    };
    for (const char* fen : fens) {
        const Chessboard board = FromFen(fen);
        const std::string text(fen);
        const int fullMove = std::stoi(text.substr(text.rfind(' ') + 1));
        EXPECT_EQ(Fen::Write(board, fullMove), fen);
    }
}

TEST(Fen, InitialPositionMatchesTheEngineSetUp) {
    const Chessboard board = FromFen(Fen::k_StartPosition);
    EXPECT_EQ(board.Board(), Chessboard().Board());
    EXPECT_EQ(board.CurrentPlayer, Color::White);
    EXPECT_EQ(Fen::Write(Chessboard()), Fen::k_StartPosition);
}

TEST(Fen, CastlingRightsBecomeVirginBitsOfKingAndCornerRook) {
    struct Case {
        const char* rights;
        bool e1, h1, a1, e8, h8, a8;
    };
    const Case cases[] = {
        {"KQkq", true, true, true, true, true, true},    {"K", true, true, false, false, false, false},
        {"Qk", true, false, true, true, true, false},    {"q", false, false, false, true, false, true},
        {"-", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const Chessboard board = FromFen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.rights + " - 0 1");
        EXPECT_EQ(board.IsVirgin(Sq("e1")), c.e1) << c.rights;
        EXPECT_EQ(board.IsVirgin(Sq("h1")), c.h1) << c.rights;
        EXPECT_EQ(board.IsVirgin(Sq("a1")), c.a1) << c.rights;
        EXPECT_EQ(board.IsVirgin(Sq("e8")), c.e8) << c.rights;
        EXPECT_EQ(board.IsVirgin(Sq("h8")), c.h8) << c.rights;
        EXPECT_EQ(board.IsVirgin(Sq("a8")), c.a8) << c.rights;
    }
}

TEST(Fen, EnPassantSquareBecomesTheSquareOfThePawnThatDoubleStepped) {
    EXPECT_EQ(
        FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1").CurrentEnPassantTargetIdx(),
        Sq("e4"));
    EXPECT_EQ(
        FromFen("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3").CurrentEnPassantTargetIdx(),
        Sq("d5"));
    EXPECT_EQ(FromFen(Fen::k_StartPosition).CurrentEnPassantTargetIdx(), 128);
    EXPECT_EQ(FromFen("4k3/8/8/8/8/8/8/4K3 w - - 17 40").HalfMoveCountSincePawnMoveOrCapture(), 17);
    EXPECT_EQ(FromFen("4k3/8/8/8/8/8/8/4K3 b - -").CurrentPlayer, Color::Black);
}

TEST(Fen, MalformedTextIsRefusedWithAReason) {
    struct Case {
        const char* fen;
        const char* reason;
    };
    const Case cases[] = {
        {"", "4 to 6 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", "4 to 6 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than 8 ranks"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unexpected character '9'"},
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unexpected character 'x'"},
        {"rnbqkbnrp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 squares"},
        {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "does not have 8 squares"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "exactly one white king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "exactly one white king"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on rank 8"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "'w' or 'b'"},
        {"4k3/8/8/8/8/8/8/4K2R w X - 0 1", "KQkq"},
        {"4k3/8/8/8/8/8/8/4K2R w KK - 0 1", "KQkq"},
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", "castling right 'K'"},
        {"4k3/8/8/8/8/8/8/R3K3 w q - 0 1", "castling right 'q'"},
        {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "'-' or a square"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1", "does not follow a double pawn step"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "does not follow a double pawn step"},
        {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "does not follow a double pawn step"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "half-move clock"},
        {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "half-move clock"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "move number"},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", nullptr},
        {"4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "not to move is in check"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<Chessboard> board = Fen::Read(c.fen, error);
        if (c.reason == nullptr) {
            EXPECT_TRUE(board.has_value()) << c.fen << ": " << error;
            continue;
        }
        EXPECT_FALSE(board.has_value()) << c.fen;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.fen << " gave: " << error;
    }
}

TEST(Fen, SquareAndMoveNames) {
    EXPECT_EQ(Fen::SquareName(0), "a8");
    EXPECT_EQ(Fen::SquareName(119), "h1");
    EXPECT_EQ(Fen::SquareName(Chessboard::CoordsToIndex0X88(4, 4)), "e4");
    EXPECT_EQ(Fen::SquareName(128), "-");
    EXPECT_EQ(Fen::SquareIdx("e4"), 68);
    EXPECT_EQ(Fen::SquareIdx("a1"), 112);
    for (const char* bad : {"", "a", "i1", "a9", "a0", "e44", "E4"}) {
        EXPECT_EQ(Fen::SquareIdx(bad), -1) << bad;
    }
    Move move;
    move.StartIdx = Sq("e7");
    move.TargetIdx = Sq("e8");
    EXPECT_EQ(Fen::MoveName(move), "e7e8");
    EXPECT_EQ(Fen::MoveName(move, Piece::Queen), "e7e8q");
    EXPECT_EQ(Fen::MoveName(move, Piece::Knight), "e7e8n");
}

}  // namespace
}  // namespace MultiPlayerChess

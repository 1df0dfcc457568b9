// Reading FEN positions into offline snapshots.

#include "chess/FenPosition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/AI_Script.h"
#include "tests/chess/ChessTestPositions.h"

namespace Chess {
namespace {

// FEN text starts at rank 8, so the first group fills row 7 and the last fills row 0. Comparing
// the 64 cells with InitialGameState catches a flipped board as well as a wrong piece.
TEST(FenPositionTest, RankOneIsRowZeroAndFilesAreColumns) {
    FenPosition position;
    std::string error;
    ASSERT_TRUE(
        FenPosition::Parse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", position, error))
        << error;
    EXPECT_EQ(position.sideToMove, eTeam::WHITE);
    const GameState start = InitialGameState();
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            EXPECT_TRUE(AI_Script::CellEqual(position.state.Pieces[row][column], start.Pieces[row][column]))
                << row << "," << column;
        }
    }

    // Two fields are enough here; castling, en passant and the counters may be left out. The q
    // opens the seventh group, which is rank 2, hence Pieces[1][0]. In 4K3 four empty squares put
    // the king in column 4 of row 0, and 7k puts the other king in column 7 of row 7.
    ASSERT_TRUE(FenPosition::Parse("7k/8/8/8/8/8/q7/4K3 b", position, error)) << error;
    EXPECT_EQ(position.sideToMove, eTeam::BLACK);
    EXPECT_TRUE(AI_Script::CellEqual(position.state.Pieces[1][0],
                                     Piece(eTeam::BLACK, eState::SELECTABLE, eType::QUEEN)));
    EXPECT_TRUE(AI_Script::CellEqual(position.state.Pieces[0][4],
                                     Piece(eTeam::WHITE, eState::SELECTABLE, eType::KING)));
    EXPECT_TRUE(AI_Script::CellEqual(position.state.Pieces[7][7],
                                     Piece(eTeam::BLACK, eState::SELECTABLE, eType::KING)));
    EXPECT_TRUE(position.state.Pieces[7][0].Empty());
}

TEST(FenPositionTest, RejectsMalformedPositionsWithAReason) {
    struct Case {
        const char* fen;
        const char* reason;
    };
    // The rows mostly damage one field of the starting position. In 44p the digits already fill 4
    // + 4 = 8 squares, so the pawn would be a ninth. The halfmove count may be 0 but the fullmove
    // number may not, which is why "0 0" fails on the second number.
    const std::vector<Case> cases = {
        {"", "empty"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "side to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w", "7 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w", "more than 8 ranks"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "rank 7 has 7 squares"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w", "unexpected character '9'"},
        {"rnbqkbnr/pppppppp/44p/8/8/8/PPPPPPPP/RNBQKBNR w", "rank 6 has more than 8 squares"},
        {"rnbqkbnx/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "unexpected character 'x'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x", "side to move must be w or b"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkqK", "castling"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e4", "en passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - - x", "halfmove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 0 0", "fullmove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 0 1 extra", "more than 6 fields"},
    };
    for (const Case& c : cases) {
        FenPosition position;
        // MID is neither side a valid FEN can name, so finding it unchanged afterwards shows that
        // a failed Parse did not write the side to move.
        position.sideToMove = eTeam::MID;
        std::string error;
        EXPECT_FALSE(FenPosition::Parse(c.fen, position, error)) << c.fen;
        // The reason is matched as a substring, so the wording around it may change while the key
        // phrase may not.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.fen << ": " << error;
        EXPECT_EQ(position.sideToMove, eTeam::MID) << "output touched on error: " << c.fen;
    }
}

// Positions no game can reach are readable (evaluation fixtures use them) but not playable, as the online
// rules engine's reader refuses them.
TEST(FenPositionTest, PlayableRefusesPositionsNoGameReaches) {
    struct Case {
        const char* fen;
        const char* reason;  // empty: playable
    };
    // The order of the checks shows in the sixteen-king row: both colours are wrong there, and the
    // white count is the one reported. In the last two rows the side that has just moved is in
    // check: the queen on a1 sees the king on e1 along the empty rank, and the rook on e1 sees the
    // king on e8 along the file.
    const std::vector<Case> cases = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", ""},
        {"7k/8/8/8/8/8/q7/4K3 b", ""},
        {"k7/2Q5/1K6/8/8/8/8/8 b", ""},  // stalemate is a position of a game
        {"7k/8/8/8/8/8/8/8 b", "exactly one white king, not 0"},
        {"4K3/8/8/8/8/8/8/8 b", "exactly one black king, not 0"},
        {"kkkkkkkk/kkkkkkkk/8/8/8/8/KKKKKKKK/KKKKKKKK b", "exactly one white king, not 16"},
        {"P6k/8/8/8/8/8/8/4K3 b", "a pawn stands on rank 8"},
        {"7k/8/8/8/8/8/8/p3K3 b", "a pawn stands on rank 1"},
        {"7k/8/8/8/8/8/8/q3K3 b", "the side that is not to move is in check"},
        {"4k3/8/8/8/8/8/8/4R1K1 w", "the side that is not to move is in check"},
    };
    for (const Case& c : cases) {
        FenPosition position;
        std::string error;
        // Parsing has to succeed even for the refused rows, so that the refusal tested below comes
        // from Playable alone.
        ASSERT_TRUE(FenPosition::Parse(c.fen, position, error)) << c.fen << ": " << error;
        const bool playable = position.Playable(error);
        EXPECT_EQ(playable, std::string(c.reason).empty()) << c.fen << ": " << error;
        if (!playable) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.fen << ": " << error;
        }
    }
}

}  // namespace
}  // namespace Chess

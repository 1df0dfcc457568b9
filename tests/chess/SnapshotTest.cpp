// Snapshot records and the four snapshot operations: taking, copying, comparing, applying a move.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "chess/AI_Script.h"
#include "chess/GameState.h"
#include "chess/Piece.h"
#include "tests/chess/ChessTestPositions.h"

namespace Chess {
namespace {

using Testing::Empty;

// Pins the value semantics of board snapshots, where a GameState is an 8 by 8 grid of Piece
// records indexed by row, then column. The first tests fix what default records and the starting
// position contain, and the later ones build their boards on that. CellEqual is the yardstick of
// the copy and move tests, so it has a test of its own; because it ignores didMove, that flag is
// checked separately. No state is shared between tests.
TEST(PieceTest, NewRecordIsABlackPawnInStateTarget) {
    const Piece piece;
    EXPECT_EQ(piece.Team(), eTeam::BLACK);
    EXPECT_EQ(piece.State(), eState::TARGET);
    EXPECT_EQ(piece.pType(), eType::PAWN);
    EXPECT_FALSE(piece.didMove);

    // A default GameState is not an empty board: its squares match the default Piece, so code that
    // wants free squares must fill them itself, as the promotion test does with Empty().
    const GameState fresh;
    for (const auto& row : fresh.Pieces) {
        for (const Piece& square : row) {
            EXPECT_TRUE(AI_Script::CellEqual(square, piece));
        }
    }
}

TEST(PieceTest, EmptyNeedsAllThreeFields) {
    struct Case {
        Piece piece;
        bool empty;
    };
    // The first row is the empty record and each other row differs from it in exactly one field,
    // so a check that skipped team, state or type would fail here.
    const std::vector<Case> cases = {
        {Piece(eTeam::MID, eState::FREE, eType::EMPTY), true},
        {Piece(eTeam::MID, eState::SELECTABLE, eType::EMPTY), false},
        {Piece(eTeam::MID, eState::TARGET, eType::EMPTY), false},
        {Piece(eTeam::WHITE, eState::FREE, eType::EMPTY), false},
        {Piece(eTeam::MID, eState::FREE, eType::KNIGHT), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.piece.Empty(), c.empty)
            << static_cast<int>(c.piece.team) << " " << static_cast<int>(c.piece.state) << " "
            << static_cast<int>(c.piece.ptype);
    }
}

TEST(PieceTest, AccessorsReadAndWriteTheFields) {
    // Values go in through the one-argument overloads and are read from the fields directly, so a
    // setter that wrote to the wrong field would show.
    Piece piece;
    piece.Team(eTeam::WHITE);
    piece.State(eState::KILLABLE);
    piece.pType(eType::ROOK);
    EXPECT_EQ(piece.team, eTeam::WHITE);
    EXPECT_EQ(piece.state, eState::KILLABLE);
    EXPECT_EQ(piece.ptype, eType::ROOK);
}

TEST(GameStateTest, InitialPositionHasThirtyTwoRestingPieces) {
    const GameState start = InitialGameState();
    int pieces = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Piece& piece = start.Pieces[row][column];
            // Rows 2 to 5 must be free. Skipping them leaves four rows of eight for the count,
            // hence 32.
            if (row >= 2 && row <= 5) {
                EXPECT_TRUE(piece.Empty()) << row << "," << column;
                continue;
            }
            ++pieces;
            EXPECT_EQ(piece.state, eState::SELECTABLE);
            EXPECT_EQ(piece.team, row <= 1 ? eTeam::WHITE : eTeam::BLACK);
            EXPECT_EQ(piece.ptype, (row == 1 || row == 6) ? pawnRow[column] : royaltyRow[column]);
        }
    }
    EXPECT_EQ(pieces, 32);
    // The loop trusts pawnRow and royaltyRow; these literals pin the columns independently. Both
    // sides use the same column order, so queen faces queen on column 3 and king faces king on
    // column 4.
    EXPECT_EQ(start.Pieces[0][3].ptype, eType::QUEEN);
    EXPECT_EQ(start.Pieces[0][4].ptype, eType::KING);
    EXPECT_EQ(start.Pieces[7][3].ptype, eType::QUEEN);
    EXPECT_EQ(start.Pieces[7][4].ptype, eType::KING);
}

TEST(GameStateTest, TakeSnapshotReadsEverySquareOnceInOrderAndDropsDidMove) {
    std::vector<int> calls;
    // Each call is logged as one number, so row 2, column 5 gives 21. The log must read 0 to 63,
    // which rules out skipped, repeated or column-first reads.
    const GameState snapshot = TakeSnapshot([&](int row, int column) {
        calls.push_back(row * 8 + column);
        // The pattern tells the axes apart: row 2, column 5 gets team 1, state 0 and type 2, while
        // a snapshot with the axes swapped would hold state 2 and type 5 there.
        Piece cell(static_cast<eTeam>((row + column) % 3), static_cast<eState>(column % 5),
                   static_cast<eType>(row % 7));
        // Set on every cell handed over, so a false flag in the snapshot means it was dropped.
        cell.didMove = true;
        return cell;
    });
    // Fatal on purpose: the loop below indexes calls up to 63.
    ASSERT_EQ(calls.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(calls[i], i);
    }
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Piece& piece = snapshot.Pieces[row][column];
            EXPECT_EQ(piece.team, static_cast<eTeam>((row + column) % 3));
            EXPECT_EQ(piece.state, static_cast<eState>(column % 5));
            EXPECT_EQ(piece.ptype, static_cast<eType>(row % 7));
            EXPECT_FALSE(piece.didMove);
        }
    }
}

TEST(SnapshotOperationsTest, CellEqualComparesTypeTeamAndStateOnly) {
    const Piece base(eTeam::WHITE, eState::SELECTABLE, eType::ROOK);
    Piece moved = base;
    moved.didMove = true;
    EXPECT_TRUE(AI_Script::CellEqual(base, moved));
    EXPECT_FALSE(AI_Script::CellEqual(base, Piece(eTeam::BLACK, eState::SELECTABLE, eType::ROOK)));
    EXPECT_FALSE(AI_Script::CellEqual(base, Piece(eTeam::WHITE, eState::KILLABLE, eType::ROOK)));
    EXPECT_FALSE(AI_Script::CellEqual(base, Piece(eTeam::WHITE, eState::SELECTABLE, eType::QUEEN)));
}

TEST(SnapshotOperationsTest, ChuyenCopiesEverySquareIndependently) {
    GameState original = InitialGameState();
    // A piece the starting position lacks, so a copy that merely rebuilt that position would fail.
    original.Pieces[3][3] = Piece(eTeam::WHITE, eState::KILLABLE, eType::BISHOP);
    original.Pieces[3][3].didMove = true;
    GameState copy = AI_Script::Chuyen(original);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            EXPECT_TRUE(AI_Script::CellEqual(copy.Pieces[row][column], original.Pieces[row][column]));
        }
    }
    EXPECT_FALSE(copy.Pieces[3][3].didMove);
    // Writing to the copy must leave the rook in the original, which shows that the two boards
    // share no storage.
    copy.Pieces[0][0].ptype = eType::EMPTY;
    EXPECT_EQ(original.Pieces[0][0].ptype, eType::ROOK);
}

TEST(SnapshotOperationsTest, ChangeStatePromotesPawnsOnTheLastRowsOnly) {
    struct Case {
        const char* name;
        Piece mover;
        int fromRow, toRow;
        eType expected;
    };
    const std::vector<Case> cases = {
        {"white pawn to row 7", Piece(eTeam::WHITE, eState::SELECTABLE, eType::PAWN), 6, 7, eType::QUEEN},
        {"black pawn to row 0", Piece(eTeam::BLACK, eState::SELECTABLE, eType::PAWN), 1, 0, eType::QUEEN},
        {"rook to row 7", Piece(eTeam::WHITE, eState::SELECTABLE, eType::ROOK), 6, 7, eType::ROOK},
        {"white pawn to row 5", Piece(eTeam::WHITE, eState::SELECTABLE, eType::PAWN), 4, 5, eType::PAWN},
        // Whatever its team: a white pawn carried back to row 0 turns too.
        {"white pawn to row 0", Piece(eTeam::WHITE, eState::SELECTABLE, eType::PAWN), 1, 0, eType::QUEEN},
    };
    for (const Case& c : cases) {
        GameState board = InitialGameState();
        // On a cleared board, whatever arrives on the target square can only have come from the
        // move.
        for (auto& row : board.Pieces) {
            row.fill(Empty());
        }
        board.Pieces[c.fromRow][2] = c.mover;
        const GameState after = AI_Script::ChangeState(board, c.fromRow, 2, c.toRow, 2);
        const Piece& arrived = after.Pieces[c.toRow][2];
        EXPECT_EQ(arrived.ptype, c.expected) << c.name;
        EXPECT_EQ(arrived.team, c.mover.team) << c.name;
        EXPECT_EQ(arrived.state, c.mover.state) << c.name;
        EXPECT_TRUE(after.Pieces[c.fromRow][2].Empty()) << c.name;
    }
}

TEST(SnapshotOperationsTest, ChangeStateOverwritesTheTargetAndLeavesItsInputAlone) {
    GameState board = InitialGameState();
    // A white knight taking the black pawn on row 6, column 2.
    board.Pieces[4][1] = Piece(eTeam::WHITE, eState::SELECTABLE, eType::KNIGHT);
    const GameState before = board;
    const GameState after = AI_Script::ChangeState(board, 4, 1, 6, 2);

    EXPECT_TRUE(
        AI_Script::CellEqual(after.Pieces[6][2], Piece(eTeam::WHITE, eState::SELECTABLE, eType::KNIGHT)));
    EXPECT_TRUE(after.Pieces[4][1].Empty());
    int changed = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            EXPECT_TRUE(AI_Script::CellEqual(board.Pieces[row][column], before.Pieces[row][column]));
            // Exactly two squares may differ: row 4, column 1 turns from knight to empty, and row
            // 6, column 2 from black pawn to white knight.
            changed += AI_Script::CellEqual(after.Pieces[row][column], board.Pieces[row][column]) ? 0 : 1;
        }
    }
    EXPECT_EQ(changed, 2);
}

TEST(SnapshotOperationsTest, ChangeStateRefusesSquaresOffTheBoard) {
    const GameState board = InitialGameState();
    // Valid indexes are 0 to 7. One call goes just past the end with its source row, the other
    // just below zero with its target column, so both squares of a move are covered.
    EXPECT_THROW(AI_Script::ChangeState(board, 8, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(AI_Script::ChangeState(board, 1, 0, 1, -1), std::out_of_range);
}

}  // namespace
}  // namespace Chess

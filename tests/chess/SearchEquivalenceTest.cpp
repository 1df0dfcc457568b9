// The fast search against the plain snapshot search: same move, value and node count, on positions from
// random playouts and on random boards with odd material (many pieces, missing or extra kings).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chess/AI_Script.h"
#include "chess/ReferenceSearch.h"
#include "tests/chess/ChessTestPositions.h"

namespace Chess {
namespace {

using Testing::Level;

// Prints row 7 first, so higher rows stand at the top. Each square is two numbers written
// together, team then type, which keeps mismatched squares visible in a failure message.
std::string Describe(const GameState& state) {
    std::ostringstream out;
    for (int row = 7; row >= 0; --row) {
        for (int column = 0; column < 8; ++column) {
            const Piece& p = state.Pieces[row][column];
            out << static_cast<int>(p.team) << static_cast<int>(p.ptype) << ' ';
        }
        out << '\n';
    }
    return out.str();
}

// Any team that is not WHITE, MID included, maps to WHITE.
eTeam Other(eTeam team) {
    return team == eTeam::WHITE ? eTeam::BLACK : eTeam::WHITE;
}

// Positions with Black to move, reached by random pseudo-legal play from the start.
std::vector<GameState> PlayoutPositions(std::size_t count, std::uint32_t seed) {
    // The engine's sequence is fixed by the C++ standard and is reduced with plain remainders, so
    // a seed gives the same playouts on each run.
    std::mt19937 random(seed);
    std::vector<GameState> positions;
    while (positions.size() < count) {
        GameState state = InitialGameState();
        eTeam side = eTeam::WHITE;
        // Always odd, from 1 to 1 + 2 * 34 = 69. White moves first, so a playout that runs its
        // full length ends with Black to move.
        const int plies = 1 + 2 * static_cast<int>(random() % 35);
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<GameState> next = AI_Script::NextStates(state, side);
            // Stopping here also protects the remainder below from dividing by zero. The side is
            // not switched, so it still names the player who has no move.
            if (next.empty()) {
                break;
            }
            state = next[random() % next.size()];
            side = Other(side);
        }
        // Drops playouts that stopped early with White to move; the outer loop goes on until
        // enough are collected. One that stopped because Black has no move is kept, which covers
        // searches that find nothing.
        if (side == eTeam::BLACK) {
            positions.push_back(state);
        }
    }
    return positions;
}

// Boards play never makes: up to 20 pieces a side, any number of kings, pawns on the back rows, and now
// and then a square whose team and type disagree.
std::vector<GameState> RandomBoards(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<GameState> boards;
    for (std::size_t i = 0; i < count; ++i) {
        GameState state;
        for (auto& row : state.Pieces) {
            row.fill(Testing::Empty());
        }
        // From 2 to 41 placements. A later one may land on an occupied square and replace its
        // piece, so the board can hold fewer.
        const int pieces = 2 + static_cast<int>(random() % 40);
        for (int k = 0; k < pieces; ++k) {
            Piece& square = state.Pieces[random() % 8][random() % 8];
            square =
                Piece(static_cast<eTeam>(random() % 2), eState::SELECTABLE, static_cast<eType>(random() % 6));
            // About one placement in 25 keeps its type but loses its team. The other mismatch, a
            // team with an empty type, is drawn only when this one did not happen, so a square
            // never gets both.
            if (random() % 25 == 0) {
                square.team = eTeam::MID;
            } else if (random() % 25 == 0) {
                square.ptype = eType::EMPTY;
            }
        }
        boards.push_back(state);
    }
    return boards;
}

// Equal node counts matter as much as equal moves: they show that both searches cut off at the
// same places. The assertion on hasMove leaves only this helper, so the calling loop goes on with
// the next position.
void ExpectSameSearch(const GameState& position, const SearchSettings& settings, const std::string& label) {
    const SearchResult fast = AI_Script::Search(position, settings);
    const SearchResult plain = ReferenceSearch::FindMove(position, settings);
    ASSERT_EQ(fast.hasMove, plain.hasMove) << label << '\n' << Describe(position);
    EXPECT_EQ(fast.move, plain.move) << label << '\n' << Describe(position);
    EXPECT_EQ(fast.value, plain.value) << label << '\n' << Describe(position);
    EXPECT_EQ(fast.nodes, plain.nodes) << label << '\n' << Describe(position);
}

TEST(SearchEquivalenceTest, PlayoutPositionsAtDepthTwoAndThree) {
    // The plain search at depth 3 costs tens of milliseconds a position, so depth 3 takes every sixth
    // position, alternately plain and hard.
    const std::vector<GameState> positions = PlayoutPositions(240, 20240611);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::string label = "position " + std::to_string(i);
        SearchSettings plain = Level(2, false);
        SearchSettings hard = Level(2, true);
        // Every fourth position, 60 of the 240, runs the hard search with the late king table, so
        // both tables are compared.
        hard.lateKingTable = i % 4 == 0;
        ExpectSameSearch(positions[i], plain, "depth 2, " + label);
        ExpectSameSearch(positions[i], hard, "depth 2 hard, " + label);
        if (i % 6 == 0) {
            // Of the 40 positions searched at depth 3, index 0 is plain, 6 is hard, 12 is plain
            // and so on, giving 20 of each.
            const bool deepHard = (i / 6) % 2 == 1;
            ExpectSameSearch(positions[i], Level(3, deepHard),
                             (deepHard ? "depth 3 hard, " : "depth 3, ") + label);
        }
    }
}

TEST(SearchEquivalenceTest, RandomBoardsAtDepthTwo) {
    const std::vector<GameState> boards = RandomBoards(150, 7);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        // Even indexes search with the hard setting and odd ones without, 75 boards each.
        ExpectSameSearch(boards[i], Level(2, i % 2 == 0), "board " + std::to_string(i));
    }
}

TEST(SearchEquivalenceTest, MinimaxWithNarrowWindowsAndEitherSide) {
    std::mt19937 random(99);
    std::vector<GameState> positions = PlayoutPositions(60, 5);
    const std::vector<GameState> boards = RandomBoards(40, 11);
    // Indexes below 60 in a failure message are playout positions; 60 to 99 are random boards.
    positions.insert(positions.end(), boards.begin(), boards.end());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Both bounds fall in -1000 to 1000 and are then sorted, so alpha never exceeds beta.
        // Narrow windows make cutoffs likely, and the two forms must return the same value even
        // then.
        const int a = static_cast<int>(random() % 2001) - 1000;
        const int b = static_cast<int>(random() % 2001) - 1000;
        const int alpha = std::min(a, b);
        const int beta = std::max(a, b);
        const int d = static_cast<int>(random() % 3);
        // The remainder by three also yields a value beyond the two teams RandomBoards deals out,
        // so the two forms must agree for that one as well.
        const eTeam team = static_cast<eTeam>(random() % 3);
        const SearchSettings settings = Level(3, i % 2 == 0);
        // Needed by the plain form's signature; this test compares only the returned values, not
        // the counts.
        std::int64_t nodes = 0;
        EXPECT_EQ(AI_Script::MinimaxWith(settings, positions[i], d, alpha, beta, team),
                  ReferenceSearch::Minimax(positions[i], d, alpha, beta, team, settings, nodes))
            << "position " << i << " d " << d << " window " << alpha << ".." << beta << '\n'
            << Describe(positions[i]);
    }
}

TEST(SearchEquivalenceTest, EvaluationAndRulesTestsAgree) {
    std::vector<GameState> positions = PlayoutPositions(150, 3);
    const std::vector<GameState> boards = RandomBoards(150, 13);
    positions.insert(positions.end(), boards.begin(), boards.end());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const GameState& position = positions[i];
        // Both sides are asked about every position, whoever is to move. On the random boards a
        // side may have no king or several, and the two forms must still agree.
        for (const eTeam team : {eTeam::WHITE, eTeam::BLACK}) {
            EXPECT_EQ(AI_Script::IsChecked(position, team), ReferenceSearch::IsChecked(position, team))
                << i << '\n'
                << Describe(position);
            EXPECT_EQ(AI_Script::IsCheckMated(position, team), ReferenceSearch::IsCheckMated(position, team))
                << i << '\n'
                << Describe(position);
        }
        // Depth 0 is the evaluation itself.
        for (const bool hard : {false, true}) {
            for (const bool late : {false, true}) {
                // The loops cover all four pairings of the hard flag and the late king table,
                // including the table switched on without the hard flag.
                SearchSettings settings = Level(0, hard);
                settings.lateKingTable = late;
                // The window 0 to 0 would cut a real search short, but it must not alter a plain
                // evaluation.
                EXPECT_EQ(AI_Script::MinimaxWith(settings, position, 0, 0, 0, eTeam::WHITE),
                          AI_Script::Evaluation(position, settings))
                    << i << '\n'
                    << Describe(position);
            }
        }
    }
}

}  // namespace
}  // namespace Chess

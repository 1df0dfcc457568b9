/*
 * Searches for Black's best move by plain minimax with alpha-beta cutoffs over copied snapshots,
 * and answers check and mate questions on the same snapshots. FindMove expands Black's moves,
 * scores each through Minimax, then compares the best snapshot with the position to recover the
 * squares of the move. High scores favour Black, so Black raises alpha and White lowers beta. No
 * state is kept between calls; the node count travels by reference through the recursion.
 */
#include "chess/ReferenceSearch.h"

#include <vector>

namespace Chess {

SearchResult ReferenceSearch::FindMove(const GameState& Sta, const SearchSettings& settings) {
    SearchResult result;
    const std::vector<GameState> states = AI_Script::NextStates(Sta, eTeam::BLACK);
    int best = -AI_Script::kInfinity;
    GameState chosen;
    bool found = false;
    for (const GameState& state : states) {
        // Every root move gets the full window, so earlier results cut nothing at this level. The
        // root itself is not counted: at depth 1 each move is evaluated at once and nodes equals
        // the number of moves.
        const int v = Minimax(state, settings.depth - 1, -AI_Script::kInfinity, AI_Script::kInfinity,
                              eTeam::WHITE, settings, result.nodes);
        // The first move is always taken, as in the fast search: a real move even if all score the bound.
        if (v > best || !found) {
            // The comparison is strict, so among equal scores the earliest generated move stays.
            best = v;
            chosen = AI_Script::Chuyen(state);
            found = true;
        }
    }
    result.value = best;
    result.hasMove = found;
    // Without a move, value stays at -kInfinity and move keeps its default contents.
    if (!found) {
        return result;
    }

    // Read the move back: the differing square left empty is the origin, the other one the target.
    Square origin;
    Square target;
    int differing = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Piece& before = Sta.Pieces[row][column];
            const Piece& after = chosen.Pieces[row][column];
            if (AI_Script::CellEqual(before, after)) {
                continue;
            }
            ++differing;
            if (after.Empty()) {
                origin = {row, column};
            } else {
                target = {row, column};
            }
        }
        // Tested after a full row, so both squares of a sideways move are seen. For a move from
        // row 6 to row 4, the target is found first and the scan ends after row 6.
        if (differing == 2) {
            break;
        }
    }
    result.move = BoardMove{origin, target};
    return result;
}

int ReferenceSearch::Minimax(const GameState& gameState, int d, int alpha, int beta, eTeam team,
                             const SearchSettings& settings, std::int64_t& nodes) {
    ++nodes;
    // The node is counted before this test, so leaves and finished games are included in the
    // total.
    if (d <= 0 || AI_Script::IsEndState(gameState)) {
        return AI_Script::Evaluation(gameState, settings);
    }
    if (team == eTeam::WHITE) {
        for (const GameState& state : AI_Script::NextStates(gameState, eTeam::WHITE)) {
            const int v = Minimax(state, d - 1, alpha, beta, eTeam::BLACK, settings, nodes);
            if (v < beta) {
                beta = v;
            }
            // Black already has alpha elsewhere. With alpha 40 and beta 100, a reply worth 30
            // lowers beta to 30 and the remaining replies are skipped. If White has no moves, the
            // incoming beta is returned.
            if (beta <= alpha) {
                break;
            }
        }
        return beta;
    }
    if (team == eTeam::BLACK) {
        for (const GameState& state : AI_Script::NextStates(gameState, eTeam::BLACK)) {
            const int v = Minimax(state, d - 1, alpha, beta, eTeam::WHITE, settings, nodes);
            if (v > alpha) {
                alpha = v;
            }
            if (alpha >= beta) {
                break;
            }
        }
        return alpha;
    }
    return 0;
}

bool ReferenceSearch::IsChecked(const GameState& game, eTeam team) {
    // Looks at the type alone, so the result relies on Path not listing the attacker's own king.
    auto holdsKing = [&](const Square& square) {
        return game.Pieces[square.row][square.column].ptype == eType::KING;
    };
    if (team == eTeam::WHITE) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const Piece& piece = game.Pieces[row][column];
                if (piece.team != eTeam::BLACK) {
                    continue;
                }
                for (const Square& square : AI_Script::Path(piece, game, row, column)) {
                    if (holdsKing(square)) {
                        return true;
                    }
                }
            }
        }
        return false;
    }
    // The reversed scan changes which attacker is met first, not the answer.
    for (int row = 7; row >= 0; --row) {
        for (int column = 7; column >= 0; --column) {
            const Piece& piece = game.Pieces[row][column];
            if (piece.team != eTeam::WHITE) {
                continue;
            }
            const std::vector<Square> path = AI_Script::Path(piece, game, row, column);
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                if (holdsKing(*it)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Tries each move and looks for one that leaves the king unattacked. An empty move list also gives
// true.
bool ReferenceSearch::IsCheckMated(const GameState& game, eTeam team) {
    for (const GameState& state : AI_Script::NextStates(game, team)) {
        if (!IsChecked(state, team)) {
            return false;
        }
    }
    return true;
}

}  // namespace Chess

#pragma once

#include <cstdint>

#include "chess/AI_Script.h"
#include "chess/BoardMove.h"
#include "chess/ChessEnums.h"
#include "chess/GameState.h"

namespace Chess {

// The computer player's search in its plain form: every generated move is a new snapshot from NextStates,
// every leaf a full Evaluation, and the move is read back by comparing the chosen snapshot with the
// position. Slow on purpose; it is the yardstick the fast search in AI_Script is tested and timed against,
// and must give the same move, value and node count in every position.
class ReferenceSearch {
public:
    static SearchResult FindMove(const GameState& Sta, const SearchSettings& settings);
    static int Minimax(const GameState& gameState, int d, int alpha, int beta, eTeam team,
                       const SearchSettings& settings, std::int64_t& nodes);

    // The rules tests, walking the snapshot paths in their stated orders.
    static bool IsChecked(const GameState& game, eTeam team);
    static bool IsCheckMated(const GameState& game, eTeam team);
};

}  // namespace Chess

#pragma once

#include <array>

#include "chess/AI_Script.h"
#include "chess/ChessEnums.h"
#include "chess/GameState.h"

namespace Chess {

// The chess game-flow controller. For now it holds only what the computer player reads and the two rules
// tests the game flow asks; the scene component grows here.
class GamePlayManager {
public:
    // White's pawns, rooks, knights, bishops, king and queen, then Black's in the same order.
    static constexpr std::array<int, 12> kStartingPieceCounts = {8, 2, 2, 2, 1, 1, 8, 2, 2, 2, 1, 1};

    // Set to the starting counts at every game start. It starts out with them too, so a search run before
    // any game (tools, tests) scores kings exactly as in play. Its sum picks the king table.
    static inline std::array<int, 12> PieceCounts = kStartingPieceCounts;

    // The king of `team` is attacked in `game`.
    static bool IsChecked(const GameState& game, eTeam team) { return AI_Script::IsChecked(game, team); }
    // `team` has no move after which its king is unattacked (checkmate and stalemate alike).
    static bool IsCheckMated(const GameState& game, eTeam team) {
        return AI_Script::IsCheckMated(game, team);
    }
};

}  // namespace Chess

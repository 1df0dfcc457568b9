#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace handover {

// What a Snakes and Ladders game on one device leaves for the victory scene: the finishing order.
struct SnlResult {
    std::vector<std::string> winnerPlayer;  // token colours, first finisher first
    std::vector<std::string> winnerSprite;  // their avatars (sprite names), in the same order
    int32_t selectedGame = 0;               // the number of seats
};

// Where the result crosses scenes. ResetAll (handover/ResetAll.h) empties it.
struct SnlResultHandOver {
    // The last game's result: a fresh one when a game scene is created, written as tokens finish, still
    // readable after the game scene is gone; emptied when a game is left.
    static inline std::optional<SnlResult> Instance;
};

}  // namespace handover

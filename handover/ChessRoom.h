#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace handover {

// What the chess waiting room records for the game it starts.
struct ChessRoom {
    int32_t payout = 0;  // the stake
};

// The chess waiting room's hand-over to the game scenes. ResetAll (handover/ResetAll.h) puts these back to
// their initial values.
struct ChessRoomHandOver {
    // The last waiting room's record; empty until a waiting room has run.
    static inline std::optional<ChessRoom> Instance;
    // Avatars (sprite names) of a private game, White's first.
    static inline std::vector<std::string> playerSprite;
    // Names of the room's creator and of the other player.
    static inline std::string player1;
    static inline std::string player2;
    // The two avatars of a game against the computer, the player's first.
    static inline std::vector<std::string> selectAiSprite;
    // The player's own name, shown when the player beats the computer.
    static inline std::string ainame;
};

}  // namespace handover

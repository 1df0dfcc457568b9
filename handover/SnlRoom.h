#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace handover {

// The rules a Snakes and Ladders game is played by; the numbers are those of the shell's game mode.
enum class GameMode : int32_t { Classic = 0, Master = 1, Quick = 2 };

// What the Snakes and Ladders waiting room records for the game it starts.
struct SnlRoom {
    GameMode GameType = GameMode::Classic;
    int32_t payout = 0;                         // the stake
    std::vector<int32_t> MultiplayerSnlPatter;  // the 15 pool indices of a private game
    // The match the stake was taken for; its payout carries the same id.
    std::string match;
};

// The waiting room's hand-over to the game scenes. ResetAll (handover/ResetAll.h) puts these back to their
// initial values.
struct SnlRoomHandOver {
    // The last waiting room's record; empty until a waiting room has run.
    static inline std::optional<SnlRoom> Instance;
    // A random table turned into a game against computer players.
    static inline bool isAi = false;
    // Avatars (sprite names) of a game against computer players, the local player's first.
    static inline std::vector<std::string> selectAiSprite;
    // Avatars of a private game, the room creator's first.
    static inline std::vector<std::string> playerSprite;
    static inline int32_t currentBoardSelected = 0;    // board picture 0 to 3
    static inline int32_t currentPatternSelected = 0;  // 0 to 3
};

}  // namespace handover

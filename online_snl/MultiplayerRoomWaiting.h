#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/shell/ShellState.h"

// The Snakes and Ladders waiting room. For now only what it hands over to the game scenes: the statics below,
// with the values a game sees before any waiting room has run (no record, board 0, empty lists).
class MultiplayerRoomWaiting : public engine::Component {
public:
    // The last waiting room created; empty until one has run.
    static inline MultiplayerRoomWaiting* Instance = nullptr;
    static inline bool isAi = false;
    // Avatars of a game against computer players, the local player's first.
    static inline std::vector<std::string> selectAiSprite;
    // Avatars of a private game, the room creator's first.
    static inline std::vector<std::string> playerSprite;
    static inline int32_t currentBoardSelected = 0;
    static inline int32_t currentPatternSelected = 0;

    ShellState::GameMode GameType = ShellState::GameMode::Classic;
    int32_t payout = 0;
    std::vector<int32_t> MultiplayerSnlPatter;

    const char* TypeName() const override { return "MultiplayerRoomWaiting"; }
};

#pragma once

#include "handover/SnlRoom.h"
#include "platform/engine/Component.h"
#include "platform/shell/ShellState.h"

// The Snakes and Ladders waiting room. For now only what it hands over to the game scenes: the statics
// `Instance`, `isAi`, `selectAiSprite`, `playerSprite`, `currentBoardSelected` and `currentPatternSelected`
// of handover::SnlRoomHandOver, which the game scenes read without this library.
class MultiplayerRoomWaiting : public engine::Component, public handover::SnlRoomHandOver {
public:
    const char* TypeName() const override { return "MultiplayerRoomWaiting"; }
};

// The room records the shell's game mode as its GameType: both enumerations count the same way.
static_assert(static_cast<int>(handover::GameMode::Classic) ==
              static_cast<int>(ShellState::GameMode::Classic));
static_assert(static_cast<int>(handover::GameMode::Master) == static_cast<int>(ShellState::GameMode::Master));
static_assert(static_cast<int>(handover::GameMode::Quick) == static_cast<int>(ShellState::GameMode::Quick));

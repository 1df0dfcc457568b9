#pragma once

#include "online_snl/MultiplayerRoomWaiting.h"
#include "platform/shell/ShellState.h"

namespace SNLMain {

// The mode of the game being played: the waiting room's choice, or Classic when no waiting room has run
// (a game of people on one device).
inline ShellState::GameMode CurrentGameMode() {
    return MultiplayerRoomWaiting::Instance ? MultiplayerRoomWaiting::Instance->GameType
                                            : ShellState::GameMode::Classic;
}

}  // namespace SNLMain

#pragma once

#include "handover/SnlRoom.h"

namespace SNLMain {

// The mode of the game being played: the waiting room's choice, or Classic when no waiting room has run
// (a game of people on one device).
inline handover::GameMode CurrentGameMode() {
    const auto& room = handover::SnlRoomHandOver::Instance;
    return room ? room->GameType : handover::GameMode::Classic;
}

}  // namespace SNLMain

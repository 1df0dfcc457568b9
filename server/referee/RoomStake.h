#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/room/Value.h"

namespace server::referee {

// The stake of a room, as its creator fixed it in the room's game property (key "chess" or "snl"): the
// waiting room writes the selection, the mode, the table and "_" with the stake, for example
// "ChessPrivateRoomClassicPrivate_5000". Only the stakes a player can choose count (the stepper's
// seven values); anything else is no stake.
std::optional<std::int64_t> StakeOfProperty(const room::Value& property);
std::optional<std::int64_t> RoomStake(const room::Value::Map& properties, const std::string& key);

}  // namespace server::referee

#pragma once

#include <string>

namespace server {

// Whether a room name that a client asks for is well formed: 1 to 128 bytes, each an ASCII letter, a digit,
// '_', '-' or '.'. Names come from players' typing; anything else (spaces, control characters, other
// scripts) is refused before it reaches a room, a log line or another player.
bool IsWellFormedRoomName(const std::string& name);

}  // namespace server

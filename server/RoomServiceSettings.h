#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace server {

// The operator's limits on the room service.
struct RoomServiceSettings {
    std::size_t maxMessageBytes = 64 * 1024;
    int maxRoomPlayers = 32;  // also the maximum of rooms created with no maximum
    std::size_t maxRooms = 100000;
    std::size_t maxRoomProperties = 256;
    int maxEmptyRoomTtlMs = 300000;
    int maxPlayerTtlMs = 300000;
    std::vector<std::string> appIds;  // empty: any application id
    // With a game backend: the player id of a session token, empty when the token is not valid. A hello
    // then needs a valid token and its user id is the token's player. Unset: user ids as the hello says.
    std::function<std::string(const std::string& token)> playerForToken;
};

}  // namespace server

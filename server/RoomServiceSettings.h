#pragma once

#include <cstddef>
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
};

}  // namespace server

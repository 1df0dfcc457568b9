#include "server/nodes/Directory.h"

#include <algorithm>

namespace server::nodes {

bool MatchesRandomJoin(const RoomRecord& room, const std::string& userId, const room::Value::Map& expected,
                       int expectedMax) {
    if (!room.open || !room.visible || room.players >= room.capacity)
        return false;
    if (std::find(room.users.begin(), room.users.end(), userId) != room.users.end())
        return false;
    if (expectedMax != 0 && room.maxPlayers != expectedMax)
        return false;
    return std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
        auto it = room.listed.find(kv.first);
        return it != room.listed.end() && it->second == kv.second;
    });
}

bool Directory::FindRandom(const std::string& space, const std::string& userId,
                           const room::Value::Map& expected, int expectedMax,
                           const std::vector<std::string>& liveNodes, RoomRecord* room) {
    for (RoomRecord& r : Rooms(space)) {
        const bool live = std::find(liveNodes.begin(), liveNodes.end(), r.node) != liveNodes.end();
        if (live && MatchesRandomJoin(r, userId, expected, expectedMax)) {
            *room = std::move(r);
            return true;
        }
    }
    return false;
}

}  // namespace server::nodes

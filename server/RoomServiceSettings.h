#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/MatchLedger.h"
#include "server/ReplayLog.h"
#include "server/RoomReferee.h"
#include "server/RoomRouter.h"
#include "server/SessionCheck.h"

namespace server {

// The operator's limits on the room service. Each one is a command-line option and a key of
// the settings file (see boardgames-server --help).
struct RoomServiceSettings {
    std::size_t maxMessageBytes = 64 * 1024;
    // Arrays and map entries of one message together: bounds what a message costs to handle.
    std::size_t maxMessageElements = 4096;
    int maxRoomPlayers = 32;  // also the maximum of rooms created with no maximum
    std::size_t maxRooms = 100000;
    std::size_t maxRoomProperties = 256;
    // Encoded size of a room's custom properties, so that the room as sent to a joiner always fits.
    std::size_t maxRoomPropertyBytes = 16 * 1024;
    std::size_t maxViewOwners = 1024;  // views of a room with an owner other than the level
    int maxEmptyRoomTtlMs = 300000;
    int maxPlayerTtlMs = 300000;
    // Room traffic kept for inactive places, replayed when they rejoin.
    ReplayLimits replay;
    std::vector<std::string> appIds;  // empty: any application id
    // With a game backend: who a session token belongs to. A hello then needs a valid token and its user id is
    // the token's player. Unset: user ids as the hello says.
    std::shared_ptr<SessionCheck> sessions;
    // With several room nodes: where each room request is served, and the directory of rooms. Unset:
    // every room is served here.
    std::shared_ptr<RoomRouter> router;
    // The games the server referees, a referee chosen per room when it is made. Unset: rooms only relay.
    RefereeFactory referees;
    // Where refereed matches are opened and settled, shared by every room service of the process.
    // Unset: every match is refused, so no refereed game with a stake starts.
    std::shared_ptr<MatchLedger> ledger;

    // A connection that has not said hello within this time is closed.
    int helloTimeoutMs = 5000;
    // Rooms one client may have created that are still open, and how many it may create a minute:
    // counted per connection and per user, so that a reconnect does not start afresh.
    std::size_t maxRoomsPerClient = 8;
    double roomCreatesPerMinute = 30;
    // The same for all the clients of one IP address together (players behind one router share it).
    std::size_t maxRoomsPerAddress = 64;
    double roomCreatesPerMinutePerAddress = 240;
    // Each client's budget, refilled continuously; a burst may spend two seconds' worth. A message
    // beyond it is refused; a client refused for longer than rateLimitGraceMs is disconnected.
    double messagesPerSecond = 200;
    double bytesPerSecond = 256 * 1024;
    int rateLimitGraceMs = 2000;
};

}  // namespace server

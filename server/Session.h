#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/Outbox.h"
#include "server/RoomRouter.h"
#include "server/TokenBucket.h"

namespace server {

class Room;

// One connection as the service knows it: who it is once it said hello, where it plays, and
// what is left of its budgets.
struct Session {
    PeerId peer = 0;
    std::string address;  // the client's IP address as the transport saw it (empty: not known)
    bool welcomed = false;
    // Said hello with a session token that is being looked up: the number of that lookup (0: none).
    std::uint64_t sessionLookup = 0;
    std::string appId;
    std::string gameVersion;
    std::string space;  // application id and version: clients of different spaces never meet
    std::string userId;
    std::string nickName;
    bool inLobby = false;
    Room* room = nullptr;
    int actor = 0;
    // Sent here by the matchmaker with a ticket: the one request it may make without being routed.
    std::optional<Admission> admission;
    bool routing = false;  // a room request waits for the matchmaker's answer

    TokenBucket messages;
    TokenBucket bytes;
    TokenBucket roomCreates;
    std::int64_t refusedSinceUs = -1;  // start of the present run of refused messages
};

}  // namespace server

#pragma once

#include <string>

#include "server/Outbox.h"

namespace server {

class Room;

// One connection as the service knows it: who it is once it said hello, and where it plays.
struct Session {
    PeerId peer = 0;
    bool welcomed = false;
    std::string appId;
    std::string gameVersion;
    std::string space;  // application id and version: clients of different spaces never meet
    std::string userId;
    std::string nickName;
    bool inLobby = false;
    Room* room = nullptr;
    int actor = 0;
};

}  // namespace server

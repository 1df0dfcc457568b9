#pragma once

#include <string>

#include "server/RoomReferee.h"
#include "server/referee/ChessReferee.h"

namespace server::referee {

// The games whose rooms the server referees, told by the room's name as the client makes it: a
// private room is its code followed by "_chess" or "_snl". Rooms of a random table (no underscore)
// end in a game against computer players on one device and are not refereed.
enum class RoomGame { None, Chess, Snl };
RoomGame GameOfRoom(const std::string& roomName);

struct ProductRefereeSettings {
    ChessRefereeSettings chess;
};

// The referee of each new room, for the room service of the server process (its own service and its
// node threads alike).
RefereeFactory ProductReferees(const ProductRefereeSettings& settings = {});

}  // namespace server::referee

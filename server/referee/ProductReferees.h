#pragma once

#include <string>

#include "server/RoomReferee.h"

namespace server::referee {

// The games whose rooms the server referees, told by the room's name as the client makes it: a
// private room is its code followed by "_chess" or "_snl". Rooms of a random table (no underscore)
// end in a game against computer players on one device and are not refereed.
enum class RoomGame { None, Chess, Snl };
RoomGame GameOfRoom(const std::string& roomName);

// The referee of each new room, for the room service of the server process (its own service and its
// node threads alike).
// keepsMatches: the server process has a match ledger (a backend); without one the referees still decide
// the games and the devices keep the coins.
RefereeFactory ProductReferees(bool keepsMatches = true);

}  // namespace server::referee

#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "server/Matchmaker.h"
#include "server/Room.h"
#include "server/ServerCounters.h"
#include "server/nodes/Directory.h"

namespace server::nodes {

// How many rooms the operator's view lists at once; the totals still count them all.
inline constexpr std::size_t kOperatorRoomPage = 100;

// What the directory holds of a room that node serves.
RoomRecord RecordOf(const Room& room, const std::string& node);

// The rooms a service that shares no directory holds itself, as a directory lists them: the oldest
// maxRooms, and the service's totals. Runs on the service's thread.
RoomListing ListHeldRooms(const Matchmaker& rooms, const ServerCounters& counters, std::size_t maxRooms);

// The operator's status of a room service: its counters, where the room counts come from the listing
// (every node's), and the listed rooms with their node and whether they are lost. Without a listing
// (the directory could not be read) the room counts are left out and why is said.
nlohmann::json OperatorRoomStatus(const ServerCounters& counters, const RoomListing* listing,
                                  const std::string& whyNoListing = "");

}  // namespace server::nodes

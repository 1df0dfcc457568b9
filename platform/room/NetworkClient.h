#pragma once

#include <memory>

#include "platform/room/RoomClient.h"

namespace room {

// A client of a real room server over the network, for code that must not see the transport's headers.
std::unique_ptr<RoomClient> MakeNetworkClient();

}  // namespace room

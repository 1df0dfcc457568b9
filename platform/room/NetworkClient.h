#pragma once

#include <memory>

#include "platform/room/RoomClient.h"

namespace room {

// A room client that reaches a boardgames-server over the network, for code that should not see the
// transport's headers (the client's start-up).
std::unique_ptr<RoomClient> CreateNetworkClient();

}  // namespace room

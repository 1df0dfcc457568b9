/*
 * Creates the ENet client and returns it as a RoomClient.
 */
#include "platform/room/NetworkClient.h"

#include "platform/room/EnetClient.h"

namespace room {

std::unique_ptr<RoomClient> CreateNetworkClient() {
    return std::make_unique<EnetClient>();
}

}  // namespace room

#include "platform/room/NetworkClient.h"

#include "platform/room/EnetClient.h"

namespace room {

std::unique_ptr<RoomClient> MakeNetworkClient() {
    return std::make_unique<EnetClient>();
}

}  // namespace room

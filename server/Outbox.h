#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/room/RoomTypes.h"

namespace server {

using PeerId = std::uint32_t;

// Where the service's messages go: the network server, or the in-process hub.
class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void Send(PeerId peer, std::uint8_t channel, const char* data, std::size_t size) = 0;
    // Closes a connection; the service has already forgotten the peer.
    virtual void Close(PeerId peer, room::DisconnectCause cause) = 0;
};

}  // namespace server

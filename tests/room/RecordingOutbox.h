#pragma once

#include <map>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "server/Outbox.h"

namespace roomtest {

// What a service sent and whom it closed, for tests that drive a service without a network.
class RecordingOutbox : public server::Outbox {
public:
    std::map<server::PeerId, std::vector<room::Bytes>> sent;
    std::map<server::PeerId, room::DisconnectCause> closed;
    void Send(server::PeerId peer, std::uint8_t, const char* data, std::size_t size) override {
        const auto* p = reinterpret_cast<const std::uint8_t*>(data);
        sent[peer].emplace_back(p, p + size);
    }
    void Close(server::PeerId peer, room::DisconnectCause cause) override { closed[peer] = cause; }
    // The messages of one kind sent to a peer.
    std::vector<room::Bytes> Of(server::PeerId peer, room::protocol::Kind kind) {
        std::vector<room::Bytes> out;
        for (const room::Bytes& b : sent[peer]) {
            if (room::protocol::PeekKind(b.data(), b.size()) == static_cast<int>(kind))
                out.push_back(b);
        }
        return out;
    }
};

}  // namespace roomtest

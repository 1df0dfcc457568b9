#pragma once

#include <cstdint>
#include <string>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "server/Outbox.h"
#include "server/ServerCounters.h"

namespace server {

struct Session;

// The service's way out: every message it sends, counted, and the refusals of requests.
class Mailer {
public:
    Mailer(Outbox& outbox, ServerCounters& counters) : outbox_(outbox), counters_(counters) {}

    void Send(PeerId peer, const room::MessageWriter& w,
              std::uint8_t channel = room::protocol::kChannelReliable);
    // A message encoded earlier, sent as it is.
    void SendEncoded(PeerId peer, const std::string& message);
    // Tells the session that its request failed, and why.
    void Fail(const Session& s, room::protocol::Kind request, room::ErrorCode code,
              const std::string& message);

private:
    Outbox& outbox_;
    ServerCounters& counters_;
};

}  // namespace server

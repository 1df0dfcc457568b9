/*
 * Counts each outgoing message and its bytes, then hands it to the outbox; refusals go through
 * Send and so are counted too.
 */
#include "server/Mailer.h"

#include "platform/room/Log.h"
#include "server/Session.h"

namespace server {

void Mailer::Send(PeerId peer, const room::MessageWriter& w, std::uint8_t channel) {
    // Counted before the outbox decides, so a message it drops, such as one to a peer already
    // gone, is in the totals as well.
    ++counters_.messagesOut;
    counters_.bytesOut += w.Size();
    outbox_.Send(peer, channel, w.Data(), w.Size());
}

void Mailer::SendEncoded(PeerId peer, const std::string& message) {
    ++counters_.messagesOut;
    counters_.bytesOut += message.size();
    outbox_.Send(peer, room::protocol::kChannelReliable, message.data(), message.size());
}

void Mailer::Fail(const Session& s, room::protocol::Kind request, room::ErrorCode code,
                  const std::string& message) {
    room::LogDebug("user \"" + s.userId + "\": " + room::protocol::ToString(request) + " failed, " +
                   room::ToString(code) + ": " + message);
    // The reader must take the fields in this order: request, code, text.
    Send(s.peer, room::MessageWriter(static_cast<std::uint8_t>(room::protocol::Kind::OperationFailed), 3)
                     .Int(static_cast<int>(request))
                     .Int(static_cast<int>(code))
                     .Str(message));
}

}  // namespace server

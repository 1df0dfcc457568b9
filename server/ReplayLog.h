#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "server/ServerCounters.h"

namespace server {

// How much room traffic the server keeps for inactive places, to replay on their rejoin.
struct ReplayLimits {
    std::size_t maxMessages = 1024;        // per inactive place; 0 keeps nothing
    std::size_t maxBytes = 256 * 1024;     // per inactive place
    std::size_t maxTotalBytes = 64 << 20;  // all inactive places of the server together
};

// What one inactive place missed: the room as the place last saw it, then every message the
// room sent its players since, in order and as sent (the sender already stamped). Once more is
// missed than the limits allow the log is lost: it frees what it held and keeps nothing more, so
// that a rejoin is told rather than given a gap. Its bytes are counted in the server's counters
// for as long as it lives.
class ReplayLog {
public:
    ReplayLog(room::protocol::RoomSnapshot since, const ReplayLimits& limits, ServerCounters& counters);
    ~ReplayLog();
    ReplayLog(const ReplayLog&) = delete;
    ReplayLog& operator=(const ReplayLog&) = delete;

    // Keeps one more message the place would have received.
    void Record(const room::MessageWriter& w);

    bool Lost() const { return lost_; }
    const room::protocol::RoomSnapshot& Since() const { return since_; }
    const std::vector<std::string>& Messages() const { return messages_; }
    std::size_t Bytes() const { return bytes_; }

private:
    void MarkLost();

    room::protocol::RoomSnapshot since_;
    ReplayLimits limits_;
    ServerCounters& counters_;
    std::vector<std::string> messages_;
    std::size_t bytes_ = 0;  // the snapshot's encoded size and the messages'
    bool lost_ = false;
};

}  // namespace server

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "server/ServerCounters.h"

namespace server {

class ReplayBudget;

// How much room traffic the server keeps for a rejoin.
struct ReplayLimits {
    // For an inactive place: what it misses until it rejoins (0 messages: nothing is kept).
    std::size_t maxMessages = 1024;
    std::size_t maxBytes = 256 * 1024;
    // For an active place: the last messages sent to it, which may never have arrived when its
    // connection turns out to be dead.
    std::size_t recentMessages = 64;
    std::size_t recentBytes = 16 * 1024;
    // All places of the server together.
    std::size_t maxTotalBytes = 64 << 20;
    // The logs that share maxTotalBytes (the room service sets it). Without it, a log over the total
    // trims only itself.
    std::shared_ptr<ReplayBudget> budget;
};

// The room messages sent to one place, numbered 1, 2, ... from its entry, as sent (the sender
// already stamped): the last few while the place is active, everything while it is inactive, up to
// the limits. Older ones are dropped, so a rejoin whose client received less than what is still
// kept is told that its replay is lost rather than being given a gap. Its bytes count in the
// server's counters for as long as it keeps them.
class ReplayLog {
public:
    using Message = std::shared_ptr<const std::string>;  // shared by the places a message went to

    ReplayLog(const ReplayLimits& limits, ServerCounters& counters);
    ~ReplayLog();
    ReplayLog(const ReplayLog&) = delete;
    ReplayLog& operator=(const ReplayLog&) = delete;

    void Add(const Message& message);
    void SetInactive(bool inactive);
    // Numbering starts again (a rejoin that did not ask for a replay).
    void Restart();

    std::uint64_t Sent() const { return sent_; }
    // The messages after the first `received`; false when some of them are no longer kept.
    bool After(std::uint64_t received, std::vector<Message>* out) const;

    std::size_t Bytes() const { return bytes_; }
    void DropOldest();

private:
    void Trim();

    ReplayLimits limits_;
    ServerCounters& counters_;
    std::deque<Message> kept_;  // the last ones sent, oldest first
    std::uint64_t sent_ = 0;
    std::size_t bytes_ = 0;
    bool inactive_ = false;
};

}  // namespace server

namespace server {

// The server's total for replays, shared fairly: when it is spent, the largest logs give up their
// oldest messages first, so that a few places flooded with traffic cannot empty everyone's replay.
class ReplayBudget {
public:
    void Join(ReplayLog* log) { logs_.insert(log); }
    void Leave(ReplayLog* log) { logs_.erase(log); }
    // Brings the total kept back under maxTotal (with a little to spare, so that the logs are not
    // looked through at every message).
    void MakeRoom(std::size_t maxTotal, const ServerCounters& counters);

private:
    std::unordered_set<ReplayLog*> logs_;
};

}  // namespace server

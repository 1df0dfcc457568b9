/*
 * Messages go in at the back and fall off the front, so what is kept is always an unbroken run
 * ending at number sent_. Each change of bytes_ is made to the server-wide counter too.
 */
#include "server/ReplayLog.h"

namespace server {

ReplayLog::ReplayLog(const ReplayLimits& limits, ServerCounters& counters)
    : limits_(limits), counters_(counters) {}

ReplayLog::~ReplayLog() {
    // Takes the log out of the inactive count; the bytes left after its trim are returned next.
    SetInactive(false);
    counters_.replayBytes -= bytes_;
}

void ReplayLog::Add(const Message& message) {
    ++sent_;
    kept_.push_back(message);
    bytes_ += message->size();
    counters_.replayBytes += message->size();
    Trim();
}

void ReplayLog::SetInactive(bool inactive) {
    if (inactive == inactive_)
        return;
    inactive_ = inactive;
    if (inactive) {
        ++counters_.replayLogs;
    } else {
        --counters_.replayLogs;
        Trim();
    }
}

void ReplayLog::Restart() {
    while (!kept_.empty())
        DropOldest();
    sent_ = 0;
}

bool ReplayLog::After(std::uint64_t received, std::vector<Message>* out) const {
    // With 10 sent and 4 kept the first kept is 7: received 6 gives messages 7 to 10, received 5
    // fails because 6 is gone, and received 10 gives an empty list.
    const std::uint64_t firstKept = sent_ - kept_.size() + 1;
    if (received > sent_ || received + 1 < firstKept)
        return false;
    out->assign(kept_.end() - static_cast<std::ptrdiff_t>(sent_ - received), kept_.end());
    return true;
}

void ReplayLog::Trim() {
    const std::size_t maxMessages = inactive_ ? limits_.maxMessages : limits_.recentMessages;
    const std::size_t maxBytes = inactive_ ? limits_.maxBytes : limits_.recentBytes;
    while (!kept_.empty() &&
           (kept_.size() > maxMessages || bytes_ > maxBytes || counters_.replayBytes > limits_.maxTotalBytes))
        DropOldest();
}

void ReplayLog::DropOldest() {
    bytes_ -= kept_.front()->size();
    counters_.replayBytes -= kept_.front()->size();
    kept_.pop_front();
}

}  // namespace server

#include "server/ReplayLog.h"

#include <algorithm>

namespace server {

ReplayLog::ReplayLog(const ReplayLimits& limits, ServerCounters& counters)
    : limits_(limits), counters_(counters) {
    if (limits_.budget)
        limits_.budget->Join(this);
}

ReplayLog::~ReplayLog() {
    if (limits_.budget)
        limits_.budget->Leave(this);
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
    while (!kept_.empty() && (kept_.size() > maxMessages || bytes_ > maxBytes))
        DropOldest();
    if (counters_.replayBytes <= limits_.maxTotalBytes)
        return;
    if (limits_.budget) {
        limits_.budget->MakeRoom(limits_.maxTotalBytes, counters_);
        return;
    }
    while (!kept_.empty() && counters_.replayBytes > limits_.maxTotalBytes)
        DropOldest();
}

void ReplayBudget::MakeRoom(std::size_t maxTotal, const ServerCounters& counters) {
    const std::size_t target = maxTotal - maxTotal / 16;
    while (counters.replayBytes > target) {
        ReplayLog* largest = nullptr;
        std::size_t second = 0;
        for (ReplayLog* log : logs_) {
            if (!largest || log->Bytes() > largest->Bytes()) {
                if (largest)
                    second = std::max(second, largest->Bytes());
                largest = log;
            } else {
                second = std::max(second, log->Bytes());
            }
        }
        if (!largest || largest->Bytes() == 0)
            return;
        // Down to the next largest (at least one message), then look again.
        do
            largest->DropOldest();
        while (largest->Bytes() > second && largest->Bytes() > 0 && counters.replayBytes > target);
    }
}

void ReplayLog::DropOldest() {
    bytes_ -= kept_.front()->size();
    counters_.replayBytes -= kept_.front()->size();
    kept_.pop_front();
}

}  // namespace server

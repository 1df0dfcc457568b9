#include "server/ReplayLog.h"

namespace server {

namespace {

std::size_t EncodedSize(const room::protocol::RoomSnapshot& snapshot) {
    room::MessageWriter w(static_cast<std::uint8_t>(room::protocol::Kind::Joined), 1);
    room::protocol::Write(w, snapshot);
    return w.Size();
}

}  // namespace

ReplayLog::ReplayLog(room::protocol::RoomSnapshot since, const ReplayLimits& limits, ServerCounters& counters)
    : since_(std::move(since)), limits_(limits), counters_(counters) {
    ++counters_.replayLogs;
    const std::size_t size = EncodedSize(since_);
    if (limits_.maxMessages == 0 || size > limits_.maxBytes ||
        counters_.replayBytes + size > limits_.maxTotalBytes) {
        MarkLost();
        return;
    }
    bytes_ = size;
    counters_.replayBytes += bytes_;
}

ReplayLog::~ReplayLog() {
    counters_.replayBytes -= bytes_;
    --counters_.replayLogs;
}

void ReplayLog::Record(const room::MessageWriter& w) {
    if (lost_)
        return;
    if (messages_.size() + 1 > limits_.maxMessages || bytes_ + w.Size() > limits_.maxBytes ||
        counters_.replayBytes + w.Size() > limits_.maxTotalBytes) {
        MarkLost();
        return;
    }
    messages_.emplace_back(w.Data(), w.Size());
    bytes_ += w.Size();
    counters_.replayBytes += w.Size();
}

void ReplayLog::MarkLost() {
    lost_ = true;
    counters_.replayBytes -= bytes_;
    bytes_ = 0;
    std::vector<std::string>().swap(messages_);
    since_ = {};
}

}  // namespace server

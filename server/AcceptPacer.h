#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "server/Outbox.h"
#include "server/TokenBucket.h"

namespace server {

// New connections taken in at a bounded pace, so that a storm of them cannot crowd out the rooms
// already playing: those beyond the pace wait their turn in order of arrival; none is refused for it.
class AcceptPacer {
public:
    // perSecond 0: every connection is taken at once. Otherwise a hundredth of a second's worth
    // (at least one) is the most taken in one pass, so that no pass stalls the rooms for long.
    explicit AcceptPacer(std::size_t perSecond)
        : perSecond_(perSecond),
          perPass_(std::max<std::size_t>(1, perSecond / 100)),
          budget_(static_cast<double>(perSecond), static_cast<double>(perPass_)) {}

    std::size_t PerPass() const { return perPass_; }
    std::size_t Waiting() const { return waiting_.size(); }

    // Whether a connection that arrives now is taken at once; if not, it waits.
    bool Arrived(PeerId peer, std::int64_t nowUs) {
        if (perSecond_ == 0 || (waiting_.empty() && budget_.Take(1, nowUs)))
            return true;
        waiting_.push_back(peer);
        return false;
    }

    // The next waiting connection whose turn has come (false when none has); the caller skips
    // those that went away meanwhile.
    bool Next(std::int64_t nowUs, PeerId* peer) {
        if (waiting_.empty() || !budget_.Take(1, nowUs))
            return false;
        *peer = waiting_.front();
        waiting_.pop_front();
        return true;
    }

    // A waiting connection that went away gives its turn back.
    void Gone(PeerId peer) {
        auto it = std::find(waiting_.begin(), waiting_.end(), peer);
        if (it != waiting_.end())
            waiting_.erase(it);
    }

private:
    std::size_t perSecond_;
    std::size_t perPass_;
    TokenBucket budget_;
    std::deque<PeerId> waiting_;
};

}  // namespace server

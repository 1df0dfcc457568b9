#include "platform/online/StartGate.h"

#include <utility>

namespace online {

void StartGate::Pass(std::function<void()> handle) {
    if (open_) {
        handle();
        return;
    }
    held_.push_back(std::move(handle));
}

void StartGate::Open() {
    if (open_) {
        return;
    }
    // One at a time from the front: a handler may pass another message, which then waits its turn.
    for (std::size_t i = 0; i < held_.size(); ++i) {
        std::function<void()> handle = std::move(held_[i]);
        handle();
    }
    held_.clear();
    open_ = true;
}

}  // namespace online

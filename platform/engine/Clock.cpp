/*
 * Yields frame lengths in one of three ways: a fixed step at once, a fixed step after sleeping
 * until it is due, or the measured time since the last call.
 */
#include "platform/engine/Clock.h"

#include <algorithm>
#include <thread>

namespace engine {

Clock::Clock(bool virtualTime, double fixedFrameSeconds)
    : virtual_(virtualTime), fixed_(fixedFrameSeconds), last_(Steady::now()) {}

void Clock::SetRealtimePacing(bool on) {
    pacing_ = on;
    // Restarting from now keeps the time before the switch from counting as overdue frames.
    last_ = Steady::now();
}

double Clock::NextFrame() {
    if (virtual_ && !pacing_) {
        return fixed_;
    }
    if (virtual_) {
        auto due =
            last_ + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(fixed_));
        std::this_thread::sleep_until(due);
        // Counting from the due time stops sleep errors from adding up, while lag beyond 100 ms is
        // dropped instead of being caught up in a burst.
        last_ = std::max(due, Steady::now() - std::chrono::milliseconds(100));
        return fixed_;
    }
    auto now = Steady::now();
    double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    // A long stall (a dragged window, a debugger) must not teleport every timer.
    return std::clamp(dt, 0.0, 0.1);
}

}  // namespace engine

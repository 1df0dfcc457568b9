#pragma once

#include <chrono>

namespace engine {

// Times this close count as reached: sums of frame times drift by rounding.
inline constexpr double kTimeEpsilon = 1e-9;

// Where frame time comes from. The window runs on the real clock; headless runs and tests on a virtual clock
// with a fixed frame time, optionally paced to real time (online runs need the peers to see real seconds).
class Clock {
public:
    explicit Clock(bool virtualTime, double fixedFrameSeconds = 1.0 / 60.0);

    // Waits as needed and returns the seconds this frame lasts.
    double NextFrame();

    bool IsVirtual() const { return virtual_; }
    void SetRealtimePacing(bool on);
    bool RealtimePacing() const { return pacing_; }
    double FrameSeconds() const { return fixed_; }

private:
    using Steady = std::chrono::steady_clock;
    bool virtual_;
    bool pacing_ = false;
    double fixed_;
    Steady::time_point last_;
};

}  // namespace engine

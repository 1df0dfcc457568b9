#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace backend {

// Where the service reads the time: milliseconds since 1970 UTC. Tests set it to cross a period boundary.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() const = 0;
};

class SystemClock : public Clock {
public:
    int64_t NowMs() const override;
};

class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t ms = 0) : ms_(ms) {}
    int64_t NowMs() const override { return ms_.load(); }
    void Set(int64_t ms) { ms_ = ms; }
    void Advance(int64_t ms) { ms_ += ms; }

private:
    std::atomic<int64_t> ms_;
};

// The period a moment falls in, as the key its statistic values are kept under: "2026-12-23" (UTC day),
// "2026-W52" (ISO week, Monday to Sunday), "2026-12" (month).
std::string DayKey(int64_t ms);
std::string IsoWeekKey(int64_t ms);
std::string MonthKey(int64_t ms);

}  // namespace backend

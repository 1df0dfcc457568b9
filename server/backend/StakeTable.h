#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace backend {

// The stakes a table can be played for: the stepper on screen offers these, and the server opens matches
// for these alone.
inline constexpr std::array<int32_t, 7> kStakeValues{100, 500, 1000, 5000, 10000, 25000, 50000};

constexpr bool IsStake(int64_t coins) {
    return std::find(kStakeValues.begin(), kStakeValues.end(), coins) != kStakeValues.end();
}

}  // namespace backend

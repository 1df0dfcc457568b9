#pragma once

#include <array>
#include <cstdint>

#include "server/backend/StakeTable.h"

namespace shell {

// The stakes a player can put on an online or random table, with the labels the stepper shows.
// The values are the backend's, which opens matches for these stakes alone.
inline constexpr const std::array<int32_t, 7>& kStakeValues = backend::kStakeValues;
inline constexpr std::array<const char*, kStakeValues.size()> kStakeLabels{"100", "500", "1k", "5k",
                                                                           "10k", "25K", "50K"};

// A position in the stake table: the stepper's minus and plus stop at the ends.
struct StakeStepper {
    int index = 0;

    static constexpr int kLast = static_cast<int>(kStakeValues.size()) - 1;
    bool CanDecrease() const { return index >= 1; }
    bool CanIncrease() const { return index != kLast; }
    // Each returns whether the index moved.
    bool Increase() { return CanIncrease() && (++index, true); }
    bool Decrease() { return CanDecrease() && (--index, true); }
    int32_t value() const { return kStakeValues[index]; }
    const char* label() const { return kStakeLabels[index]; }
};

}  // namespace shell

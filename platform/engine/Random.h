#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one seedable source of randomness. Range(int) never returns its upper bound; Range(float) may return
// either end.
class Random {
public:
    static void Seed(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value() { return Range(0.0f, 1.0f); }

    // The real draw maps an integer step k of kRealSteps onto [min, max]; exposed so the ends can be checked.
    static constexpr uint32_t kRealSteps = 1u << 23;
    static float RealFromStep(uint32_t step, float minInclusive, float maxInclusive);

private:
    static std::mt19937_64& Engine();
};

}  // namespace engine

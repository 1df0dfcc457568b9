/*
 * Draws integers and reals from one shared generator, so a Seed call fixes the sequence that both
 * Range overloads consume.
 */
#include "platform/engine/Random.h"

namespace engine {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

void Random::Seed(uint64_t seed) {
    Engine().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The distribution includes both ends, hence the minus one: Range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int64_t> dist(minInclusive, int64_t{maxExclusive} - 1);
    return static_cast<int>(dist(Engine()));
}

float Random::RealFromStep(uint32_t step, float minInclusive, float maxInclusive) {
    // Returns the bound itself, so rounding cannot miss it.
    if (step >= kRealSteps) {
        return maxInclusive;
    }
    double t = static_cast<double>(step) / kRealSteps;
    return static_cast<float>(minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * t);
}

float Random::Range(float minInclusive, float maxInclusive) {
    std::uniform_int_distribution<uint32_t> dist(0, kRealSteps);
    return RealFromStep(dist(Engine()), minInclusive, maxInclusive);
}

}  // namespace engine

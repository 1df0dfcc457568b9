#pragma once

#include <algorithm>
#include <cstdint>

namespace server {

// A budget that refills at a steady rate up to a burst: Take succeeds while enough is left.
class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), tokens_(burst) {}

    bool Take(double amount, std::int64_t nowUs) {
        Refill(nowUs);
        if (tokens_ < amount)
            return false;
        tokens_ -= amount;
        return true;
    }

    // Takes amount whether or not that much is left: what is spent beyond it (up to a burst's worth)
    // is refilled before anything else can be taken.
    void Spend(double amount, std::int64_t nowUs) {
        Refill(nowUs);
        tokens_ = std::max(tokens_ - amount, -burst_);
    }

    // Whether Take(amount) would succeed now; takes nothing.
    bool Has(double amount, std::int64_t nowUs) {
        Refill(nowUs);
        return tokens_ >= amount;
    }

    bool Full(std::int64_t nowUs) {
        Refill(nowUs);
        return tokens_ >= burst_;
    }

    // Whether at least half the burst is left: the spender has slowed down.
    bool AtLeastHalfFull(std::int64_t nowUs) {
        Refill(nowUs);
        return tokens_ >= burst_ / 2;
    }

private:
    void Refill(std::int64_t nowUs) {
        if (lastUs_ >= 0 && nowUs > lastUs_)
            tokens_ = std::min(burst_, tokens_ + perSecond_ * static_cast<double>(nowUs - lastUs_) / 1e6);
        lastUs_ = std::max(lastUs_, nowUs);
    }

    double perSecond_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    std::int64_t lastUs_ = -1;
};

}  // namespace server

/*
 * Turns the start, win or draw of a staked game into tagged coin changes on the profile, and makes
 * random ids to tie one match's changes together.
 */
#include "platform/shell/Stakes.h"

#include <cstdio>
#include <random>

#include "platform/shell/ProfileStore.h"

namespace shell {

std::string NewMatchId() {
    // Not the engine's seeded random source: drawing from it would change every seeded game.
    static std::mt19937_64 bits{std::random_device{}()};
    // "m-" and two draws of 16 hex digits make 34 characters, which fit with the closing zero.
    char text[40];
    std::snprintf(text, sizeof text, "m-%016llx%016llx", static_cast<unsigned long long>(bits()),
                  static_cast<unsigned long long>(bits()));
    return text;
}

void TakeStake(ProfileStore& profile, const std::string& match, int64_t stake) {
    if (stake > 0) {
        profile.SubtractCoins(stake, {CoinReason::Stake, match, {}});
    }
}

void PayPayout(ProfileStore& profile, const std::string& match, int64_t coins) {
    if (coins > 0) {
        profile.AddCoins(coins, {CoinReason::Payout, match, {}});
    }
}

void RefundDraw(ProfileStore& profile, const std::string& match, int64_t stake) {
    if (stake > 0) {
        profile.AddCoins(stake, {CoinReason::DrawRefund, match, {}});
    }
}

}  // namespace shell

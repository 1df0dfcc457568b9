#pragma once

#include <cstdint>
#include <string>

class ProfileStore;

namespace shell {

// The coins of a game played for a stake, in one place: the stake taken when the game starts, the payout to
// the winner, the stake given back after a draw. Each change is tagged with its reason and its match, so the
// backend can hold a match's payouts to what was staked for it. An amount of 0 or less moves nothing: the
// game has no coins at stake.

// A new match id, unique to this device and run. An online game names its match after its room instead, so
// that both devices' stakes and the winner's payout share one.
std::string NewMatchId();

void TakeStake(ProfileStore& profile, const std::string& match, int64_t stake);
void PayPayout(ProfileStore& profile, const std::string& match, int64_t coins);
void RefundDraw(ProfileStore& profile, const std::string& match, int64_t stake);

}  // namespace shell

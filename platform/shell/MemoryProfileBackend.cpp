/*
 * Carries out profile requests on a plain struct and calls done before each method returns, so a
 * caller must be ready for the answer inside its own call. Refused coin requests still answer with
 * the unchanged profile, which gives the caller the true balance. Load comes first, as it sets the
 * id and the starting coins.
 */
#include "platform/shell/MemoryProfileBackend.h"

#include <limits>

namespace shell {

void MemoryProfileBackend::Load(const ProfileDefaults& defaults, Done done) {
    // A second Load answers with the profile already held and ignores its defaults.
    if (!loaded) {
        profile = Profile{};
        profile.id = "local";
        profile.displayName = defaults.displayName;
        profile.coins = defaults.startCoins < 0 ? 0 : defaults.startCoins;
        profile.userData["PlayerName"] = profile.displayName;
        loaded = true;
    }
    done(Result{true, profile, ""});
}

void MemoryProfileBackend::AddCoins(int64_t n, const CoinTag& /*tag*/, Done done) {
    // With n above 0, max - n cannot overflow, whereas coins + n could: a balance of max - 5 takes
    // 5 more but refuses 6.
    if (n <= 0 || profile.coins > std::numeric_limits<int64_t>::max() - n) {
        done(Result{false, profile, "invalid amount"});
        return;
    }
    profile.coins += n;
    done(Result{true, profile, ""});
}

void MemoryProfileBackend::SubtractCoins(int64_t n, const CoinTag& /*tag*/, Done done) {
    if (n <= 0 || profile.coins < n) {
        done(Result{false, profile, n <= 0 ? "invalid amount" : "balance too low"});
        return;
    }
    profile.coins -= n;
    done(Result{true, profile, ""});
}

void MemoryProfileBackend::UpdateUserData(const std::map<std::string, std::string>& data, Done done) {
    for (const auto& [key, value] : data) {
        profile.userData[key] = value;
    }
    // The player's name is also the profile's display name.
    if (auto it = data.find("PlayerName"); it != data.end()) {
        profile.displayName = it->second;
    }
    done(Result{true, profile, ""});
}

void MemoryProfileBackend::UpdateStatistics(const std::map<std::string, int64_t>& increments, Done done) {
    for (const auto& [name, value] : increments) {
        profile.statistics[name] += value;
    }
    done(Result{true, profile, ""});
}

}  // namespace shell

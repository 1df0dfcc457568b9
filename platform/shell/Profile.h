#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace shell {

// The player's profile as the backend holds it.
struct Profile {
    std::string id;
    std::string displayName;
    int64_t coins = 0;
    std::map<std::string, std::string> userData;  // "GamesPlayed", "TwoPlayerWins", "FourPlayerWins", ...
    std::map<std::string, int64_t> statistics;    // "Daily Wins", "Weekly Wins", "Monthly Wins", ...
};

// What a profile gets when the backend creates it.
struct ProfileDefaults {
    std::string displayName = "Player";
    int64_t startCoins = 5000;
};

}  // namespace shell

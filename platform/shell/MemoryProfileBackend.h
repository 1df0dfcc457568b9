#pragma once

#include "platform/shell/ProfileBackend.h"

namespace shell {

// A profile held in memory only: what the store uses before the shell opens the real one, and in unit tests.
// Same rules as the database (no negative balance); answers at once.
class MemoryProfileBackend : public ProfileBackend {
public:
    void Load(const ProfileDefaults& defaults, Done done) override;
    void AddCoins(int64_t n, const CoinTag& tag, Done done) override;
    void SubtractCoins(int64_t n, const CoinTag& tag, Done done) override;
    void UpdateUserData(const std::map<std::string, std::string>& data, Done done) override;
    void UpdateStatistics(const std::map<std::string, int64_t>& increments, Done done) override;

    Profile profile;
    bool loaded = false;
};

}  // namespace shell

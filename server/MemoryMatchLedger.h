#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/MatchLedger.h"

namespace server {

// A match ledger in memory, for tests of the room service and its referees: balances per user id,
// stakes taken at Open (all or none), the pot paid at Settle. Answers at once, or, when held, only
// when the test releases them (a slow store). Thread-safe.
class MemoryMatchLedger : public MatchLedger {
public:
    struct Match {
        std::string kind;
        std::int64_t stake = 0;
        std::vector<std::string> userIds;
        bool settled = false;
        MatchResult result;
    };

    void SetBalance(const std::string& userId, std::int64_t coins);
    std::int64_t Balance(const std::string& userId) const;
    // Held answers wait for Release.
    void Hold(bool hold);
    void Release();
    std::map<std::string, Match> Matches() const;

    void Open(const std::string& kind, std::int64_t stake, const std::vector<std::string>& userIds,
              std::function<void(MatchOpened)> done) override;
    void Settle(const std::string& matchId, const MatchResult& result,
                std::function<void(MatchSettled)> done) override;

private:
    void Answer(std::function<void()> answer);

    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t> balances_;
    std::map<std::string, Match> matches_;
    int nextMatch_ = 1;
    bool hold_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace server

#pragma once

#include "server/MatchLedger.h"

namespace backend {
class MatchLedger;
}

namespace server {

// The room service's matches kept by the game backend of this process: the referees' calls go to the
// backend's ledger, whose answers come on its own threads (the room service brings them back to the room's
// loop). The backend's ledger must outlive this one.
class BackendMatchLedger : public MatchLedger {
public:
    explicit BackendMatchLedger(backend::MatchLedger& matches) : matches_(matches) {}

    void Open(const std::string& kind, std::int64_t stake, const std::vector<std::string>& userIds,
              std::function<void(MatchOpened)> done) override;
    void Settle(const std::string& matchId, const MatchResult& result,
                std::function<void(MatchSettled)> done) override;

private:
    backend::MatchLedger& matches_;
};

}  // namespace server

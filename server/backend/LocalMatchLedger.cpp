#include "server/backend/LocalMatchLedger.h"

#include "server/backend/Service.h"

namespace backend {

LocalMatchLedger::LocalMatchLedger(Service& service, int threads) : service_(service), work_(threads) {}

void LocalMatchLedger::Open(const std::string& kind, int64_t stake, const std::vector<std::string>& players,
                            OpenDone done, int seats) {
    work_.Post([this, kind, stake, players, seats, done = std::move(done)] {
        done(service_.OpenMatch(kind, stake, players, seats));
    });
}

void LocalMatchLedger::Settle(const std::string& match, const MatchResult& result, SettleDone done) {
    work_.Post([this, match, result, done = std::move(done)] { done(service_.SettleMatch(match, result)); });
}

}  // namespace backend

#pragma once

#include "server/backend/MatchLedger.h"
#include "server/backend/WorkQueue.h"

namespace backend {

class Service;

// The matches of a backend in this process: each call is a transaction of the service's store, run on the
// ledger's own threads. It must go before the service does.
class LocalMatchLedger : public MatchLedger {
public:
    explicit LocalMatchLedger(Service& service, int threads = 2);

    void Open(const std::string& kind, int64_t stake, const std::vector<std::string>& players, OpenDone done,
              int seats = 0) override;
    void Settle(const std::string& match, const MatchResult& result, SettleDone done) override;

private:
    Service& service_;
    WorkQueue work_;  // last: it finishes its jobs while the rest is still there
};

}  // namespace backend

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/MatchLedger.h"

namespace server {

// The match ledger as one room loop sees it: the answers of the shared ledger, which come on any
// thread, wait here until the loop runs them, so a referee only ever hears them on its own loop.
// Without a shared ledger every match is refused.
class LoopLedger : public MatchLedger {
public:
    explicit LoopLedger(std::shared_ptr<MatchLedger> shared);
    ~LoopLedger() override;

    void Open(const std::string& kind, std::int64_t stake, const std::vector<std::string>& userIds,
              std::function<void(MatchOpened)> done) override;
    void Settle(const std::string& matchId, const MatchResult& result,
                std::function<void(MatchSettled)> done) override;

    // On the loop: runs the answers that arrived.
    void RunArrived();
    bool HasShared() const { return shared_ != nullptr; }
    // Whether an answer is still to come or to be run (the loop should not sleep long then).
    bool Waiting() const { return inbox_->outstanding.load() > 0; }

private:
    // Outlives this object while the shared ledger still holds callbacks into it.
    struct Inbox {
        std::mutex mutex;
        std::vector<std::function<void()>> arrived;
        std::atomic<int> outstanding{0};
        void Post(std::function<void()> answer);
    };

    std::shared_ptr<MatchLedger> shared_;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

}  // namespace server

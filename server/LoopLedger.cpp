#include "server/LoopLedger.h"

#include <utility>

namespace server {

LoopLedger::LoopLedger(std::shared_ptr<MatchLedger> shared) : shared_(std::move(shared)) {}

LoopLedger::~LoopLedger() = default;

void LoopLedger::Inbox::Post(std::function<void()> answer) {
    std::lock_guard<std::mutex> lock(mutex);
    arrived.push_back(std::move(answer));
}

void LoopLedger::Open(const std::string& kind, std::int64_t stake, const std::vector<std::string>& userIds,
                      std::function<void(MatchOpened)> done) {
    ++inbox_->outstanding;
    std::weak_ptr<Inbox> inbox = inbox_;
    auto answer = [inbox, done = std::move(done)](MatchOpened opened) mutable {
        if (auto box = inbox.lock())
            box->Post(
                [done = std::move(done), opened = std::move(opened)]() mutable { done(std::move(opened)); });
    };
    if (!shared_) {
        answer(MatchOpened{false, {}, "this server keeps no matches"});
        return;
    }
    shared_->Open(kind, stake, userIds, std::move(answer));
}

void LoopLedger::Settle(const std::string& matchId, const MatchResult& result,
                        std::function<void(MatchSettled)> done) {
    ++inbox_->outstanding;
    std::weak_ptr<Inbox> inbox = inbox_;
    auto answer = [inbox, done = std::move(done)](MatchSettled settled) mutable {
        if (auto box = inbox.lock())
            box->Post([done = std::move(done), settled = std::move(settled)]() mutable {
                done(std::move(settled));
            });
    };
    if (!shared_) {
        answer(MatchSettled{false, {}, "this server keeps no matches"});
        return;
    }
    shared_->Settle(matchId, result, std::move(answer));
}

void LoopLedger::RunArrived() {
    std::vector<std::function<void()>> arrived;
    {
        std::lock_guard<std::mutex> lock(inbox_->mutex);
        arrived.swap(inbox_->arrived);
    }
    for (auto& answer : arrived) {
        --inbox_->outstanding;
        answer();
    }
}

}  // namespace server

#include "server/MemoryMatchLedger.h"

#include <algorithm>

namespace server {

void MemoryMatchLedger::SetBalance(const std::string& userId, std::int64_t coins) {
    std::lock_guard<std::mutex> lock(mutex_);
    balances_[userId] = coins;
}

std::int64_t MemoryMatchLedger::Balance(const std::string& userId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = balances_.find(userId);
    return it == balances_.end() ? 0 : it->second;
}

void MemoryMatchLedger::Hold(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = hold;
}

void MemoryMatchLedger::Release() {
    std::vector<std::function<void()>> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held.swap(held_);
    }
    for (auto& answer : held)
        answer();
}

std::map<std::string, MemoryMatchLedger::Match> MemoryMatchLedger::Matches() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return matches_;
}

void MemoryMatchLedger::Answer(std::function<void()> answer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hold_) {
            held_.push_back(std::move(answer));
            return;
        }
    }
    answer();
}

void MemoryMatchLedger::Open(const std::string& kind, std::int64_t stake,
                             const std::vector<std::string>& userIds, std::function<void(MatchOpened)> done) {
    MatchOpened opened;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto shortOf = std::find_if(userIds.begin(), userIds.end(),
                                    [&](const std::string& u) { return balances_[u] < stake; });
        if (stake < 0 || userIds.empty()) {
            opened.refusal = "no such match";
        } else if (shortOf != userIds.end()) {
            opened.refusal = *shortOf + " has too few coins for the stake of " + std::to_string(stake);
        } else {
            for (const std::string& u : userIds)
                balances_[u] -= stake;
            opened.ok = true;
            opened.matchId = "match-" + std::to_string(nextMatch_++);
            matches_[opened.matchId] = Match{kind, stake, userIds, false, {}};
        }
    }
    Answer([done = std::move(done), opened] { done(opened); });
}

void MemoryMatchLedger::Settle(const std::string& matchId, const MatchResult& result,
                               std::function<void(MatchSettled)> done) {
    MatchSettled settled;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = matches_.find(matchId);
        if (it == matches_.end() || it->second.settled) {
            settled.error = "no open match of that id";
        } else {
            Match& m = it->second;
            const bool won = result.outcome == MatchResult::Outcome::Winner;
            if (won &&
                std::find(m.userIds.begin(), m.userIds.end(), result.winnerUserId) == m.userIds.end()) {
                settled.error = "the winner did not play in the match";
            } else {
                m.settled = true;
                m.result = result;
                settled.ok = true;
                for (const std::string& u : m.userIds) {
                    const std::int64_t paid =
                        won ? (u == result.winnerUserId ? m.stake * std::int64_t(m.userIds.size()) : 0)
                            : m.stake;
                    balances_[u] += paid;
                    settled.paid[u] = paid;
                }
            }
        }
    }
    Answer([done = std::move(done), settled] { done(settled); });
}

}  // namespace server

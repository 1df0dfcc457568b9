#include "server/process/BackendMatchLedger.h"

#include "server/backend/MatchLedger.h"

namespace server {

namespace {

backend::MatchResult ToBackend(const MatchResult& result) {
    switch (result.outcome) {
        case MatchResult::Outcome::Winner:
            return backend::MatchResult::Win(result.winnerUserId);
        case MatchResult::Outcome::Draw:
            return backend::MatchResult::Draw();
        case MatchResult::Outcome::Aborted:
            break;
    }
    return backend::MatchResult::Aborted();
}

}  // namespace

void BackendMatchLedger::Open(const std::string& kind, std::int64_t stake,
                              const std::vector<std::string>& userIds,
                              std::function<void(MatchOpened)> done) {
    matches_.Open(kind, stake, userIds, [done = std::move(done)](backend::MatchOpened opened) {
        MatchOpened answer;
        answer.ok = opened.ok();
        answer.matchId = opened.match;
        answer.refusal = opened.message.empty() ? opened.refusal : opened.message;
        done(std::move(answer));
    });
}

void BackendMatchLedger::Settle(const std::string& matchId, const MatchResult& result,
                                std::function<void(MatchSettled)> done) {
    matches_.Settle(matchId, ToBackend(result), [done = std::move(done)](backend::MatchSettlement settled) {
        MatchSettled answer;
        answer.ok = settled.ok();
        answer.error = settled.message.empty() ? settled.refusal : settled.message;
        for (const backend::MatchPayment& payment : settled.paid) {
            answer.paid[payment.player] += payment.amount;
        }
        done(std::move(answer));
    });
}

}  // namespace server

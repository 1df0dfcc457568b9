// The coin ledger and its rules.
#include "server/backend/ApiError.h"
#include "server/backend/Input.h"
#include "server/backend/Service.h"
#include "server/backend/ServiceContext.h"

namespace backend {

using nlohmann::json;

namespace {

constexpr int64_t kMaxBalance = 1000000000000000;  // far above any real balance, far below overflow

// PostCoins passes an empty match when the body has none.
void RequireMatch(const std::string& match, const std::string& reason) {
    if (match.empty()) {
        throw ApiError(400, "missing-key", "a " + reason + " needs the \"match\" it belongs to");
    }
}

}  // namespace

int64_t Service::ApplyCoins(Connection& c, const std::string& player, int64_t amount,
                            const std::string& reason, const std::string& match, const std::string& request) {
    // One conditional update: concurrent changes of one balance never take it below zero. The cap counts the
    // coins held by pending cash-outs too, so giving them back on the operator's refusal always fits.
    const SqlResult r = c.Run(
        "UPDATE players SET coins = coins + $1 WHERE id = $2 AND coins + $1 >= 0 AND coins + $1 +"
        " (SELECT COALESCE(SUM(points), 0) FROM cashouts WHERE player_id = $2 AND status = 'pending') <= $3"
        " RETURNING coins",
        {amount, player, kMaxBalance});
    if (r.empty()) {
        if (c.Run("SELECT id FROM players WHERE id = $1", {player}).empty()) {
            throw ApiError(404, "no-such-player", "no player " + player);
        }
        if (amount < 0) {
            throw ApiError(409, "balance-too-low",
                           "the balance does not cover " + std::to_string(-amount) + " coins");
        }
        throw ApiError(409, "balance-too-high",
                       "the balance and the pending cash-outs would pass " + std::to_string(kMaxBalance));
    }
    const int64_t balance = r.Int(0, 0);
    c.Send(
        "INSERT INTO ledger (player_id, amount, balance, reason, match_id, request_id, at)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {player, amount, balance, reason, match.empty() ? SqlParam(nullptr) : SqlParam(match),
         request.empty() ? SqlParam(nullptr) : SqlParam(request), clock_.NowMs()});
    return balance;
}

void Service::CheckCoinRule(Connection& c, const std::string& player, int64_t amount,
                            const std::string& reason, const std::string& match) {
    auto sign = [&](bool positive) {
        if ((amount > 0) != positive) {
            throw ApiError(400, "wrong-sign",
                           "a " + reason +
                               (positive ? " adds coins: the amount must be positive"
                                         : " takes coins: the amount must be negative"));
        }
    };
    if (reason == "stake") {
        sign(false);
        RequireMatch(match, reason);
        if (settings_.stakersPerClientMatch > 0 &&
            c.Run("SELECT COUNT(*) FROM match_players WHERE match_id = $1 AND player_id <> $2",
                  {match, player})
                    .Int(0, 0) >= settings_.stakersPerClientMatch) {
            // A match the clients name is theirs to decide: shared, it would pass one player's coins to
            // another.
            throw ApiError(409, "match-taken", "match " + match + " already holds another player's stake");
        }
        c.Send(
            "INSERT INTO matches (id, staked, paid, created_at) VALUES ($1, $2, 0, $3)"
            " ON CONFLICT (id) DO UPDATE SET staked = matches.staked + excluded.staked",
            {match, -amount, clock_.NowMs()});
        c.Send(
            "INSERT INTO match_players (match_id, player_id, staked, refunded) VALUES ($1, $2, $3, 0)"
            " ON CONFLICT (match_id, player_id) DO UPDATE SET staked = match_players.staked + "
            "excluded.staked",
            {match, player, -amount});
    } else if (reason == "payout" || reason == "draw-refund") {
        sign(true);
        RequireMatch(match, reason);
        // Locks the match's row, so two payouts of one match are checked one after the other.
        if (c.Run("UPDATE matches SET paid = paid WHERE id = $1", {match}).changed == 0) {
            throw ApiError(409, "no-stakes", "no stake is recorded for match " + match);
        }
        const SqlResult m = c.Run("SELECT staked, paid FROM matches WHERE id = $1", {match});
        const SqlResult stakers = c.Run(
            "SELECT COUNT(*), COALESCE(MAX(staked), 0) FROM match_players WHERE match_id = $1", {match});
        const SqlResult own =
            c.Run("SELECT staked, refunded FROM match_players WHERE match_id = $1 AND player_id = $2",
                  {match, player});
        if (own.empty()) {
            throw ApiError(403, "not-in-match", "the player staked nothing in match " + match);
        }
        // A match with one staker is a game against computer players: the house covers that stake once.
        const int64_t cover = stakers.Int(0, 0) == 1 ? stakers.Int(0, 1) : 0;
        const int64_t limit = m.Int(0, 0) + cover;
        if (m.Int(0, 1) + amount > limit) {
            throw ApiError(409, "payout-exceeds-stakes",
                           "match " + match + " has paid " + std::to_string(m.Int(0, 1)) + " of " +
                               std::to_string(limit) + " coins: " + std::to_string(amount) +
                               " more is refused");
        }
        if (reason == "draw-refund" && own.Int(0, 1) + amount > own.Int(0, 0)) {
            throw ApiError(409, "refund-exceeds-stake", "a draw refunds at most the player's own stake");
        }
        c.Send("UPDATE matches SET paid = paid + $1 WHERE id = $2", {amount, match});
        if (reason == "draw-refund") {
            c.Send("UPDATE match_players SET refunded = refunded + $1 WHERE match_id = $2 AND player_id = $3",
                   {amount, match, player});
        }
    } else if (reason == "video-reward") {
        sign(true);
        if (amount != settings_.videoRewardCoins) {
            throw ApiError(400, "bad-amount",
                           "a video reward is " + std::to_string(settings_.videoRewardCoins) + " coins");
        }
        const int64_t count = c.Run(
                                   "INSERT INTO video_rewards (player_id, day, count) VALUES ($1, $2, 1)"
                                   " ON CONFLICT (player_id, day) DO UPDATE SET count = video_rewards.count "
                                   "+ 1 RETURNING count",
                                   {player, DayKey(clock_.NowMs())})
                                  .Int(0, 0);
        if (count > settings_.videoRewardsPerDay) {
            throw ApiError(
                429, "video-reward-limit",
                "at most " + std::to_string(settings_.videoRewardsPerDay) + " video rewards a day");
        }
    } else if (reason == "unspecified") {
        if (amount > 0 && !settings_.acceptUntaggedAdditions) {
            throw ApiError(400, "untagged-addition", "coins are added only with a reason");
        }
    } else if (reason == "cash-out") {
        throw ApiError(400, "bad-reason", "a cash-out is requested with POST /createredeem");
    } else {
        throw ApiError(400, "bad-reason", "unknown reason \"" + reason + "\"");
    }
}

// Has to come before any change in the transaction. On true the caller does the work and then
// calls RememberAnswer before the transaction ends, since the row inserted here has an empty
// answer that could not be parsed later.
bool Service::ClaimRequest(Connection& c, const std::string& player, const std::string& request,
                           const std::string& fingerprint, json& answer) {
    const SqlResult inserted = c.Run(
        "INSERT INTO handled_requests (player_id, request_id, fingerprint, answer) VALUES ($1, $2, $3, '')"
        " ON CONFLICT DO NOTHING",
        {player, request, fingerprint});
    // 1 means the row is new, 0 that the conflict clause skipped it because the id is already
    // there.
    if (inserted.changed == 1) {
        return true;
    }
    // A retry: the first answer again, nothing applied twice. (A refused request left no row: it is checked
    // again.)
    const SqlResult r =
        c.Run("SELECT fingerprint, answer FROM handled_requests WHERE player_id = $1 AND request_id = $2",
              {player, request});
    // The same id with a different body is a client mistake, not a retry, so the old answer is not
    // handed out for it.
    if (r.Text(0, 0) != fingerprint) {
        throw ApiError(409, "request-reused", "request id " + request + " was used for another request");
    }
    // The answer is the one from back then: if the first call left 4500 coins, a retry reports
    // 4500 even when the balance has changed since.
    answer = json::parse(r.Text(0, 1));
    // Added to this reply only; the stored answer stays unmarked.
    answer["repeated"] = true;
    return false;
}

void Service::RememberAnswer(Connection& c, const std::string& player, const std::string& request,
                             const json& answer) {
    c.Send("UPDATE handled_requests SET answer = $1 WHERE player_id = $2 AND request_id = $3",
           {answer.dump(), player, request});
}

json Service::PostCoins(Context& cx) {
    const json body = ParseObject(cx.call.body);
    OnlyKeys(body, {"amount", "reason", "match", "request"});
    const int64_t amount = IntMember(body, "amount", -settings_.maxCoinChange, settings_.maxCoinChange);
    if (amount == 0) {
        throw ApiError(400, "out-of-range", "\"amount\" must not be 0");
    }
    const std::string reason = StringMember(body, "reason", 1, 32);
    const std::string match = OptionalString(body, "match", 1, 128).value_or("");
    if (!match.empty()) {
        CheckId(match, "\"match\"");
    }
    // Refused on the id's form alone, before the store is asked: the answer is the same whether such a
    // match exists or not.
    if (IsServerMatchId(match)) {
        throw ApiError(403, "server-match",
                       "matches with ids of this form are the server's: it takes their stakes and pays "
                       "their results");
    }
    const std::string request = StringMember(body, "request", 1, 128);
    CheckId(request, "\"request\"");
    const std::string fingerprint = body.dump();
    json answer;
    db_.Transaction([&](Connection& c) {
        if (!ClaimRequest(c, cx.player, request, fingerprint, answer)) {
            return;
        }
        CheckCoinRule(c, cx.player, amount, reason, match);
        const int64_t balance = ApplyCoins(c, cx.player, amount, reason, match, request);
        answer = {{"coins", balance}, {"amount", amount}, {"reason", reason}, {"request", request}};
        RememberAnswer(c, cx.player, request, answer);
    });
    return answer;
}

json Service::GetPlayerLedger(Context& cx) {
    const std::string& player = cx.segments[0];
    json out;
    db_.Transaction([&](Connection& c) {
        out = ProfileJson(c, player, true);
        json rows = json::array();
        const SqlResult r = c.Run(
            "SELECT id, amount, balance, reason, match_id, request_id, at FROM ledger WHERE player_id = $1"
            " ORDER BY id",
            {player});
        int64_t sum = 0;
        for (size_t i = 0; i < r.rows.size(); ++i) {
            sum += r.Int(i, 1);
            rows.push_back({{"id", r.Int(i, 0)},
                            {"amount", r.Int(i, 1)},
                            {"balance", r.Int(i, 2)},
                            {"reason", r.Text(i, 3)},
                            {"match", r.IsNull(i, 4) ? json(nullptr) : json(r.Text(i, 4))},
                            {"request", r.IsNull(i, 5) ? json(nullptr) : json(r.Text(i, 5))},
                            {"time", r.Int(i, 6)}});
        }
        out["ledger"] = rows;
        out["ledgerSum"] = sum;
        // The games the player reported, and the server's matches it played (which the ledger rows name).
        json games = json::array();
        const SqlResult h = c.Run(
            "SELECT id, players, first_prize, second_prize, at FROM history WHERE player_id = $1"
            " ORDER BY id DESC LIMIT 200",
            {player});
        for (size_t i = 0; i < h.rows.size(); ++i) {
            games.push_back({{"id", h.Int(i, 0)},
                             {"players", json::parse(h.Text(i, 1))},
                             {"prizes", {h.Int(i, 2), h.Int(i, 3)}},
                             {"time", h.Int(i, 4)}});
        }
        out["games"] = games;
        out["matches"] = PlayerMatches(c, player);
    });
    return out;
}

}  // namespace backend

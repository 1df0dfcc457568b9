// The server's matches: opened with every stake taken, settled with the result paid, in one transaction
// each; and the room servers' HTTP link to them.
#include <algorithm>
#include <iterator>
#include <set>

#include "server/backend/ApiError.h"
#include "server/backend/Input.h"
#include "server/backend/Secrets.h"
#include "server/backend/Service.h"
#include "server/backend/ServiceContext.h"
#include "server/backend/StakeTable.h"

namespace backend {

using nlohmann::json;

namespace {

constexpr int kMostSeats = 4;

// Players whose balance does not cover the stake: nobody was charged.
class ShortOfStake : public ApiError {
public:
    ShortOfStake(std::vector<std::string> players, int64_t stake)
        : ApiError(409, "balance-too-low", Message(players, stake)), players(std::move(players)) {}
    std::vector<std::string> players;

private:
    static std::string Message(const std::vector<std::string>& players, int64_t stake) {
        std::string names;
        for (size_t i = 0; i < players.size(); ++i) {
            names += (i == 0 ? "" : i + 1 == players.size() ? " and " : ", ") + players[i];
        }
        return (players.size() == 1 ? "the balance of player " + names + " does not"
                                    : "the balances of players " + names + " do not") +
               " cover the stake of " + std::to_string(stake) + " coins: nobody was charged";
    }
};

std::string StakeList() {
    std::string out;
    for (size_t i = 0; i < kStakeValues.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == kStakeValues.size() ? " or " : ", ") + std::to_string(kStakeValues[i]);
    }
    return out;
}

void CheckKind(const std::string& kind) {
    bool ok = !kind.empty() && kind.size() <= 32;
    for (char c : kind) {
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    }
    if (!ok) {
        throw ApiError(400, "bad-kind", "a match's kind is 1 to 32 of a-z 0-9 -");
    }
}

void CheckResultShape(const MatchResult& result) {
    const bool named = !result.winner.empty();
    if ((result.outcome == MatchOutcome::Winner) != named) {
        throw ApiError(400, "bad-result",
                       named ? std::string("a result \"") + OutcomeName(result.outcome) + "\" names no winner"
                             : "a result \"winner\" names the winning player");
    }
    if (named) {
        CheckId(result.winner, "the winner");
    }
}

// One more in a decimal count; a value that is no count starts again from 0.
std::string NextCount(const std::string& value) {
    int64_t n = 0;
    bool digits = !value.empty() && value.size() <= 15;
    for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
    }
    if (digits) {
        n = std::stoll(value);
    }
    return std::to_string(n + 1);
}

}  // namespace

void Service::CountInUserData(Connection& c, const std::string& player, const std::string& key) {
    // The row first exists, then is locked, then read: two settlements at once both count.
    c.Run("INSERT INTO player_data (player_id, key, value) VALUES ($1, $2, '0') ON CONFLICT DO NOTHING",
          {player, key});
    const SqlResult r =
        c.Run("UPDATE player_data SET value = value WHERE player_id = $1 AND key = $2 RETURNING value",
              {player, key});
    c.Run("UPDATE player_data SET value = $3 WHERE player_id = $1 AND key = $2",
          {player, key, NextCount(r.Text(0, 0))});
}

MatchOpened Service::OpenMatch(const std::string& kind, int64_t stake,
                               const std::vector<std::string>& players, int seats,
                               const std::string& openKey) {
    MatchOpened out;
    try {
        return OpenMatchOrThrow(kind, stake, players, seats, openKey);
    } catch (const ShortOfStake& e) {
        out.shortPlayers = e.players;
        out.refusal = e.code;
        out.message = e.what();
    } catch (const ApiError& e) {
        out.refusal = e.code;
        out.message = e.what();
    } catch (const std::exception& e) {
        out.refusal = "store-failure";
        out.message = "the store could not open the match";
        if (log_) {
            log_(std::string("match opening failed: ") + e.what());
        }
    }
    return out;
}

MatchOpened Service::OpenMatchOrThrow(const std::string& kind, int64_t stake,
                                      const std::vector<std::string>& players, int seats,
                                      const std::string& openKey) {
    CheckKind(kind);
    if (!IsStake(stake)) {
        throw ApiError(400, "bad-stake", "a stake is " + StakeList() + " coins");
    }
    const int tableSeats = seats == 0 ? int(players.size()) : seats;
    if (players.empty() || tableSeats < 2 || tableSeats > kMostSeats || int(players.size()) > tableSeats) {
        throw ApiError(400, "bad-seats",
                       "a match has 2 to " + std::to_string(kMostSeats) +
                           " seats and 1 player for each seat at most (fewer: the house plays the others)");
    }
    std::set<std::string> distinct;
    std::string fingerprint = kind + "|" + std::to_string(stake) + "|" + std::to_string(tableSeats);
    for (const std::string& p : players) {
        CheckId(p, "a player's id");
        if (!distinct.insert(p).second) {
            throw ApiError(400, "bad-players", "player " + p + " is named twice");
        }
        fingerprint += "|" + p;
    }
    if (!openKey.empty()) {
        CheckId(openKey, "the opening's request id");
    }
    MatchOpened out;
    auto attempt = [&] {
        db_.Transaction([&](Connection& c) {
            out = MatchOpened{};
            if (!openKey.empty()) {
                const SqlResult r =
                    c.Run("SELECT id, open_fingerprint FROM server_matches WHERE open_key = $1", {openKey});
                if (!r.empty()) {
                    if (r.Text(0, 1) != fingerprint) {
                        throw ApiError(409, "request-reused",
                                       "the opening's request id was used for another opening");
                    }
                    out.match = r.Text(0, 0);
                    out.repeated = true;
                    return;
                }
            }
            const std::string id = "srv-" + RandomHex(16);
            c.Run(
                "INSERT INTO server_matches (id, kind, stake, seats, state, open_key, open_fingerprint, "
                "created_at) VALUES ($1, $2, $3, $4, 'open', $5, $6, $7)",
                {id, kind, stake, int64_t(tableSeats),
                 openKey.empty() ? SqlParam(nullptr) : SqlParam(openKey), fingerprint, clock_.NowMs()});
            // Balances in the order of their ids: two openings of the same players never wait on each other
            // in a circle.
            std::set<std::string> uncovered;
            for (const std::string& player : distinct) {
                try {
                    ApplyCoins(c, player, -stake, "stake", id, "");
                } catch (const ApiError& e) {
                    if (e.code != "balance-too-low") {
                        throw;
                    }
                    uncovered.insert(player);
                }
            }
            if (!uncovered.empty()) {
                std::vector<std::string> inSeatOrder;
                std::copy_if(players.begin(), players.end(), std::back_inserter(inSeatOrder),
                             [&](const std::string& p) { return uncovered.count(p) != 0; });
                throw ShortOfStake(inSeatOrder, stake);  // rolls every stake back
            }
            for (size_t seat = 0; seat < players.size(); ++seat) {
                c.Run("INSERT INTO server_match_players (match_id, seat, player_id) VALUES ($1, $2, $3)",
                      {id, int64_t(seat), players[seat]});
            }
            out.match = id;
        });
    };
    try {
        attempt();
    } catch (const SqlError& e) {
        // The same opening at once on another connection: its match is the answer.
        if (!e.duplicate || openKey.empty()) {
            throw;
        }
        attempt();
    }
    return out;
}

MatchSettlement Service::SettleMatch(const std::string& match, const MatchResult& result) {
    MatchSettlement out;
    try {
        return SettleMatchOrThrow(match, result);
    } catch (const ApiError& e) {
        out.refusal = e.code;
        out.message = e.what();
    } catch (const std::exception& e) {
        out.refusal = "store-failure";
        out.message = "the store could not settle the match";
        if (log_) {
            log_(std::string("match settlement failed: ") + e.what());
        }
    }
    out.match = match;
    return out;
}

MatchSettlement Service::SettleMatchOrThrow(const std::string& match, const MatchResult& result) {
    CheckResultShape(result);
    MatchSettlement out;
    db_.Transaction([&](Connection& c) {
        out = MatchSettlement{};
        // Takes the match's row: a second settlement waits here and then finds the first one's result.
        const SqlResult m = c.Run(
            "UPDATE server_matches SET state = state WHERE id = $1"
            " RETURNING kind, stake, seats, state, outcome, winner, settled_at",
            {match});
        if (m.empty()) {
            throw ApiError(404, "no-such-match", "no match " + match);
        }
        out.match = match;
        out.kind = m.Text(0, 0);
        out.stake = m.Int(0, 1);
        const int64_t seats = m.Int(0, 2);
        if (m.Text(0, 3) != "open") {
            OutcomeFromName(m.Text(0, 4), out.result.outcome);
            out.result.winner = m.Text(0, 5);
            out.settledAtMs = m.Int(0, 6);
            out.repeated = true;
            const SqlResult paid = c.Run(
                "SELECT player_id, amount, balance FROM ledger WHERE match_id = $1 AND amount > 0 ORDER BY "
                "id",
                {match});
            for (size_t i = 0; i < paid.rows.size(); ++i) {
                out.paid.push_back({paid.Text(i, 0), paid.Int(i, 1), paid.Int(i, 2)});
            }
            return;
        }
        // In the order of their ids, as an opening takes them.
        const SqlResult seated = c.Run(
            "SELECT player_id FROM server_match_players WHERE match_id = $1 ORDER BY player_id", {match});
        std::vector<std::string> players;
        for (size_t i = 0; i < seated.rows.size(); ++i) {
            players.push_back(seated.Text(i, 0));
        }
        if (result.outcome == MatchOutcome::Winner &&
            std::find(players.begin(), players.end(), result.winner) == players.end()) {
            throw ApiError(400, "not-in-match",
                           "player " + result.winner + " does not play in match " + match);
        }
        if (result.outcome == MatchOutcome::HouseWins && int64_t(players.size()) >= seats) {
            throw ApiError(400, "not-a-house-game", "every seat of match " + match + " is a player's");
        }
        out.result = result;
        out.settledAtMs = clock_.NowMs();
        c.Run(
            "UPDATE server_matches SET state = $2, outcome = $3, winner = $4, settled_at = $5 WHERE id = $1",
            {match, std::string(result.outcome == MatchOutcome::Aborted ? "aborted" : "settled"),
             std::string(OutcomeName(result.outcome)),
             result.winner.empty() ? SqlParam(nullptr) : SqlParam(result.winner), out.settledAtMs});
        auto pay = [&](const std::string& player, int64_t amount, const char* reason) {
            out.paid.push_back({player, amount, ApplyCoins(c, player, amount, reason, match, "")});
        };
        switch (result.outcome) {
            case MatchOutcome::Winner:
                pay(result.winner, 2 * out.stake, "payout");
                break;
            case MatchOutcome::Draw:
            case MatchOutcome::Aborted:
                for (const std::string& p : players) {
                    pay(p, out.stake, result.outcome == MatchOutcome::Draw ? "draw-refund" : "abort-refund");
                }
                break;
            case MatchOutcome::HouseWins:
                break;
        }
        if (result.outcome == MatchOutcome::Aborted) {
            return;  // no game took place: nothing counts
        }
        for (const std::string& p : players) {
            CountInUserData(c, p, "GamesPlayed");
        }
        if (result.outcome == MatchOutcome::Winner) {
            CountInUserData(c, result.winner, seats == kMostSeats ? "FourPlayerWins" : "TwoPlayerWins");
            for (const char* statistic : {"Daily Wins", "Weekly Wins", "Monthly Wins"}) {
                AddStatistic(c, result.winner, statistic, 1);
            }
        }
    });
    return out;
}

json Service::PlayerMatches(Connection& c, const std::string& player) {
    json list = json::array();
    const SqlResult r = c.Run(
        "SELECT m.id, m.kind, m.stake, m.seats, m.state, m.outcome, m.winner, m.created_at, m.settled_at"
        " FROM server_matches m JOIN server_match_players p ON p.match_id = m.id WHERE p.player_id = $1"
        " ORDER BY m.created_at DESC, m.id LIMIT 200",
        {player});
    for (size_t i = 0; i < r.rows.size(); ++i) {
        json players = json::array();
        const SqlResult seated = c.Run(
            "SELECT s.player_id, p.display_name FROM server_match_players s JOIN players p ON p.id = "
            "s.player_id"
            " WHERE s.match_id = $1 ORDER BY s.seat",
            {r.Text(i, 0)});
        for (size_t s = 0; s < seated.rows.size(); ++s) {
            players.push_back({{"id", seated.Text(s, 0)}, {"name", seated.Text(s, 1)}});
        }
        list.push_back({{"id", r.Text(i, 0)},
                        {"kind", r.Text(i, 1)},
                        {"stake", r.Int(i, 2)},
                        {"seats", r.Int(i, 3)},
                        {"players", players},
                        {"state", r.Text(i, 4)},
                        {"outcome", r.IsNull(i, 5) ? json(nullptr) : json(r.Text(i, 5))},
                        {"winner", r.IsNull(i, 6) ? json(nullptr) : json(r.Text(i, 6))},
                        {"created", r.Int(i, 7)},
                        {"settled", r.IsNull(i, 8) ? json(nullptr) : json(r.Int(i, 8))}});
    }
    return list;
}

json Service::PostServerMatch(Context& cx) {
    if (!IsServer(cx.call.authorization)) {
        throw ApiError(403, "not-server", "this request needs the room servers' key");
    }
    const json body = ParseObject(cx.call.body);
    OnlyKeys(body, {"kind", "stake", "players", "seats", "request"});
    const std::string kind = StringMember(body, "kind", 1, 32);
    const int64_t stake = IntMember(body, "stake", 1, settings_.maxCoinChange);
    const int seats = body.contains("seats") ? int(IntMember(body, "seats", 0, kMostSeats)) : 0;
    const auto players = body.find("players");
    if (players == body.end() || !players->is_array() || players->size() > kMostSeats) {
        throw ApiError(400, "wrong-type",
                       "\"players\" must be a list of 1 to " + std::to_string(kMostSeats) + " player ids");
    }
    std::vector<std::string> ids;
    for (const json& p : *players) {
        if (!p.is_string()) {
            throw ApiError(400, "wrong-type", "\"players\" must be a list of player ids");
        }
        ids.push_back(p.get<std::string>());
    }
    const std::string request = OptionalString(body, "request", 1, 128).value_or("");
    MatchOpened opened;
    try {
        opened = OpenMatchOrThrow(kind, stake, ids, seats, request);
    } catch (const ShortOfStake& e) {
        opened.refusal = e.code;
        opened.message = e.what();
        opened.shortPlayers = e.players;
        cx.status = e.status;
        return ToJson(opened);
    }
    cx.status = opened.repeated ? 200 : 201;
    json out = ToJson(opened);
    out["repeated"] = opened.repeated;
    return out;
}

json Service::PostServerMatchResult(Context& cx) {
    if (!IsServer(cx.call.authorization)) {
        throw ApiError(403, "not-server", "this request needs the room servers' key");
    }
    const json body = ParseObject(cx.call.body);
    OnlyKeys(body, {"outcome", "winner"});
    MatchResult result;
    if (!OutcomeFromName(StringMember(body, "outcome", 1, 16), result.outcome)) {
        throw ApiError(400, "bad-value", "\"outcome\" is winner, draw, aborted or house");
    }
    result.winner = OptionalString(body, "winner", 1, 128).value_or("");
    return ToJson(SettleMatchOrThrow(cx.segments[0], result));
}

}  // namespace backend

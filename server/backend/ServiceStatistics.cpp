// Statistics with their periods, leaderboards and the game history.
#include "server/backend/ApiError.h"
#include "server/backend/Input.h"
#include "server/backend/Query.h"
#include "server/backend/Service.h"
#include "server/backend/ServiceContext.h"

namespace backend {

using nlohmann::json;

namespace {

// CurrentStatistics walks this list and asks PeriodOf for each name, which throws on a name it
// does not know. A new statistic therefore has to be added here, in PeriodOf and in the keys
// PostStatistics accepts.
constexpr const char* kStatistics[] = {"Daily Wins", "Weekly Wins", "Monthly Wins"};

}  // namespace

// The scope keeps one Idempotency-Key apart between calls: "abc" becomes "statistics:abc" in one
// and "history:abc" in the other. An empty result means the player sent no key, and the callers
// then neither claim the request nor remember its answer.
std::string Service::RequestKey(const Context& cx, const std::string& scope) {
    if (cx.call.idempotencyKey.empty()) {
        return "";
    }
    CheckId(cx.call.idempotencyKey, "the Idempotency-Key");
    return scope + ":" + cx.call.idempotencyKey;
}

// Nothing resets a statistic: when the day, week or month turns, the key changes and counting
// starts on new rows. The exception at the end is also how GetLeaderboard rejects a name it was
// given.
std::string Service::PeriodOf(const std::string& statistic) const {
    const int64_t now = clock_.NowMs();
    if (statistic == "Daily Wins") {
        return DayKey(now);
    }
    if (statistic == "Weekly Wins") {
        return IsoWeekKey(now);
    }
    if (statistic == "Monthly Wins") {
        return MonthKey(now);
    }
    throw ApiError(400, "unknown-statistic", "unknown statistic \"" + statistic + "\"");
}

// Takes the caller's connection, so that PostStatistics reads back its own uncommitted increments
// within the same transaction.
std::map<std::string, int64_t> Service::CurrentStatistics(Connection& c, const std::string& player) {
    std::map<std::string, int64_t> out;
    for (const char* name : kStatistics) {
        const SqlResult r =
            c.Run("SELECT value FROM player_stats WHERE player_id = $1 AND name = $2 AND period = $3",
                  {player, std::string(name), PeriodOf(name)});
        // No row means nothing was counted in this period yet, so the player still gets all three
        // names, with 0.
        out[name] = r.empty() ? 0 : r.Int(0, 0);
    }
    return out;
}

void Service::AddStatistic(Connection& c, const std::string& player, const std::string& name,
                           int64_t amount) {
    // The sequence orders equal values: whoever reached a value first ranks first.
    const int64_t seq =
        c.Run("UPDATE counters SET value = value + 1 WHERE name = 'stat_seq' RETURNING value").Int(0, 0);
    c.Run(
        "INSERT INTO player_stats (player_id, name, period, value, seq) VALUES ($1, $2, $3, $4, $5)"
        " ON CONFLICT (player_id, name, period) DO UPDATE"
        " SET value = player_stats.value + excluded.value, seq = excluded.seq",
        {player, name, PeriodOf(name), amount, seq});
}

json Service::PostStatistics(Context& cx) {
    constexpr int64_t kMaxIncrement = 100;
    const json body = ParseObject(cx.call.body);
    if (body.empty()) {
        throw ApiError(400, "bad-value", "send at least one statistic");
    }
    OnlyKeys(body, {"Daily Wins", "Weekly Wins", "Monthly Wins"});
    for (const auto& [name, value] : body.items()) {
        IntMember(body, name.c_str(), 1, kMaxIncrement);
    }
    const std::string key = RequestKey(cx, "statistics");
    json out;
    db_.Transaction([&](Connection& c) {
        if (!key.empty() && !ClaimRequest(c, cx.player, key, body.dump(), out)) {
            return;
        }
        for (const auto& [name, value] : body.items()) {
            AddStatistic(c, cx.player, name, value.get<int64_t>());
        }
        out = json{{"statistics", CurrentStatistics(c, cx.player)}};
        if (!key.empty()) {
            RememberAnswer(c, cx.player, key, out);
        }
    });
    return out;
}

json Service::GetLeaderboard(Context& cx) {
    const auto it = cx.query.find("statistic");
    if (it == cx.query.end()) {
        throw ApiError(400, "bad-parameter", "\"statistic\" is missing");
    }
    const auto statistic = PercentDecode(it->second);
    if (!statistic) {
        throw ApiError(400, "bad-parameter", "\"statistic\" is not well encoded");
    }
    // Only the current period can be asked for. This also validates the name before any SQL runs.
    const std::string period = PeriodOf(*statistic);
    const int64_t start = QueryInt(cx.query, "start", 0, 0, 1000000);
    const int64_t max = QueryInt(cx.query, "max", 100, 1, 100);
    json entries = json::array();
    db_.Transaction([&](Connection& c) {
        const SqlResult r = c.Run(
            "SELECT s.player_id, s.value, p.display_name FROM player_stats s JOIN players p ON p.id = "
            "s.player_id"
            " WHERE s.name = $1 AND s.period = $2 ORDER BY s.value DESC, s.seq ASC LIMIT $3 OFFSET $4",
            {*statistic, period, max, start});
        for (size_t i = 0; i < r.rows.size(); ++i) {
            // Positions count from 0 over the whole board, not the page: with start 20, the fourth
            // row (i = 3) has position 23.
            entries.push_back({{"PlayerId", r.Text(i, 0)},
                               {"Value", r.Int(i, 1)},
                               {"Position", start + int64_t(i)},
                               {"DisplayName", r.Text(i, 2)}});
        }
    });
    return json{{"statistic", *statistic}, {"period", period}, {"entries", entries}};
}

// Adds a row to the history and answers with that row, including the id the database gave it.
json Service::GetHistory(Context& cx) {
    constexpr size_t kMaxPlayers = 16;
    const auto players = cx.query.find("players");
    const auto prizes = cx.query.find("prizes");
    if (players == cx.query.end() || prizes == cx.query.end()) {
        throw ApiError(400, "bad-parameter", "\"players\" and \"prizes\" are both needed");
    }
    // Names are encoded one by one and joined with ",": split first, then decode.
    const auto names = DecodeList(players->second, ',');
    if (!names || names->size() > kMaxPlayers) {
        throw ApiError(400, "bad-parameter",
                       "\"players\" must be at most " + std::to_string(kMaxPlayers) + " encoded names");
    }
    for (const std::string& name : *names) {
        CheckText(name, "a player name", 0, 64);
    }
    const auto prizeTexts = DecodeList(prizes->second, ',');
    int64_t prize[2] = {0, 0};
    // The loop stops at the first bad text, and does not run at all when the list failed to decode
    // or has another length, so prizeTexts is never dereferenced while empty.
    bool prizesOk = prizeTexts && prizeTexts->size() == 2;
    for (size_t i = 0; prizesOk && i < 2; ++i) {
        const std::string& t = (*prizeTexts)[i];
        // Digits only, because stoll would also take a sign or leading spaces. Thirteen digits
        // reach 9999999999999 at most, which fits int64_t, so stoll cannot throw here.
        prizesOk = !t.empty() && t.size() <= 13 && t.find_first_not_of("0123456789") == std::string::npos;
        prize[i] = prizesOk ? std::stoll(t) : 0;
    }
    if (!prizesOk) {
        throw ApiError(400, "bad-parameter", "\"prizes\" must be two whole numbers joined by \",\"");
    }
    // Read once, so the stored row and the answer carry the same time.
    const int64_t now = clock_.NowMs();
    const std::string key = RequestKey(cx, "history");
    json out;
    db_.Transaction([&](Connection& c) {
        // The raw query goes with the claim here, where PostStatistics passes its body.
        if (!key.empty() && !ClaimRequest(c, cx.player, key, cx.call.query, out)) {
            return;
        }
        const int64_t id = c.Run(
                                "INSERT INTO history (player_id, players, first_prize, second_prize, at)"
                                " VALUES ($1, $2, $3, $4, $5) RETURNING id",
                                {cx.player, json(*names).dump(), prize[0], prize[1], now})
                               .Int(0, 0);
        out = json{{"id", id}, {"players", *names}, {"prizes", {prize[0], prize[1]}}, {"time", now}};
        if (!key.empty()) {
            RememberAnswer(c, cx.player, key, out);
        }
    });
    return out;
}

}  // namespace backend

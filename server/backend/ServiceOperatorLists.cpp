// The operator's lists: pending and decided cash-outs, the reported games and the players, page by page.
#include "server/backend/ApiError.h"
#include "server/backend/Input.h"
#include "server/backend/Paging.h"
#include "server/backend/Service.h"
#include "server/backend/ServiceContext.h"

namespace backend {

using nlohmann::json;

namespace {

// The rows of one page and the key to ask for the next one with (null on the last page). `rows` holds up to
// one row more than the page, which only says that there is more.
json PageAnswer(json rows, const Page& page, const std::string& listName, const std::string& lastKey,
                int64_t total) {
    json next = nullptr;
    if (int64_t(rows.size()) > page.max) {
        rows.erase(rows.end() - 1);
        next = lastKey;
    }
    return json{{listName, std::move(rows)},
                {"order", page.newest ? "newest" : "oldest"},
                {"next", next},
                {"total", total}};
}

}  // namespace

json Service::GetCashOuts(Context& cx) {
    const auto it = cx.query.find("status");
    const std::string status = it == cx.query.end() ? "pending" : it->second;
    if (status != "pending" && status != "paid" && status != "refused" && status != "all") {
        throw ApiError(400, "bad-parameter", "\"status\" is pending, paid, refused or all");
    }
    const Page page = ReadPage(cx.query, false);
    const int64_t after = AfterId(page);
    json list = json::array();
    int64_t total = 0;
    std::string lastKey;
    db_.Transaction([&](Connection& c) {
        const SqlResult r =
            c.Run(std::string("SELECT id, player_id, service, points, body, status, created_at FROM cashouts"
                              " WHERE ($1 = 'all' OR status = $1) AND id ") +
                      page.Before() + " $2 ORDER BY id " + page.Direction() + " LIMIT $3",
                  {status, after, page.max + 1});
        for (size_t i = 0; i < r.rows.size(); ++i) {
            list.push_back({{"id", r.Int(i, 0)},
                            {"player", r.Text(i, 1)},
                            {"service", r.Text(i, 2)},
                            {"points", r.Int(i, 3)},
                            {"request", json::parse(r.Text(i, 4))},
                            {"text", r.Text(i, 4)},
                            {"status", r.Text(i, 5)},
                            {"time", r.Int(i, 6)}});
            if (int64_t(i) < page.max) {
                lastKey = r.Text(i, 0);
            }
        }
        total = c.Run("SELECT COUNT(*) FROM cashouts WHERE $1 = 'all' OR status = $1", {status}).Int(0, 0);
    });
    return PageAnswer(std::move(list), page, "cashouts", lastKey, total);
}

json Service::GetOperatorHistory(Context& cx) {
    const Page page = ReadPage(cx.query, true);
    const int64_t after = AfterId(page);
    json games = json::array();
    int64_t total = 0;
    std::string lastKey;
    db_.Transaction([&](Connection& c) {
        const SqlResult r = c.Run(
            std::string("SELECT h.id, h.player_id, p.display_name, h.players, h.first_prize, h.second_prize,"
                        " h.at FROM history h JOIN players p ON p.id = h.player_id WHERE h.id ") +
                page.Before() + " $1 ORDER BY h.id " + page.Direction() + " LIMIT $2",
            {after, page.max + 1});
        for (size_t i = 0; i < r.rows.size(); ++i) {
            games.push_back({{"id", r.Int(i, 0)},
                             {"player", r.Text(i, 1)},
                             {"reporter", r.Text(i, 2)},
                             {"players", json::parse(r.Text(i, 3))},
                             {"prizes", {r.Int(i, 4), r.Int(i, 5)}},
                             {"time", r.Int(i, 6)}});
            if (int64_t(i) < page.max) {
                lastKey = r.Text(i, 0);
            }
        }
        total = c.Run("SELECT COUNT(*) FROM history").Int(0, 0);
    });
    return PageAnswer(std::move(games), page, "games", lastKey, total);
}

json Service::GetPlayers(Context& cx) {
    const Page page = ReadPage(cx.query, true);
    // Players are keyed by when they came and then by id: "after" is "TIME:ID" of the last one shown.
    int64_t afterTime = 0;
    std::string afterId;
    const bool first = page.after.empty();
    if (!first) {
        const size_t colon = page.after.find(':');
        Page timePart = page;
        timePart.after = page.after.substr(0, colon);
        afterTime = colon == std::string::npos ? -1 : AfterId(timePart);
        afterId = colon == std::string::npos ? "" : page.after.substr(colon + 1);
        if (afterTime < 0 || afterId.empty()) {
            throw ApiError(400, "bad-parameter", "\"after\" is the \"next\" of the page before");
        }
    }
    const std::string before = page.Before();
    json players = json::array();
    int64_t total = 0;
    std::string lastKey;
    db_.Transaction([&](Connection& c) {
        const SqlResult r = c.Run(
            "SELECT id, display_name, coins, created_at FROM players WHERE device_hash NOT LIKE 'unclaimed:%'"
            " AND ($1 = 1 OR created_at " +
                before + " $2 OR (created_at = $2 AND id " + before + " $3)) ORDER BY created_at " +
                page.Direction() + ", id " + page.Direction() + " LIMIT $4",
            {int64_t(first ? 1 : 0), afterTime, afterId, page.max + 1});
        for (size_t i = 0; i < r.rows.size(); ++i) {
            players.push_back({{"id", r.Text(i, 0)},
                               {"displayName", r.Text(i, 1)},
                               {"coins", r.Int(i, 2)},
                               {"created", r.Int(i, 3)}});
            if (int64_t(i) < page.max) {
                lastKey = r.Text(i, 3) + ":" + r.Text(i, 0);
            }
        }
        total = c.Run("SELECT COUNT(*) FROM players WHERE device_hash NOT LIKE 'unclaimed:%'").Int(0, 0);
    });
    return PageAnswer(std::move(players), page, "players", lastKey, total);
}

}  // namespace backend

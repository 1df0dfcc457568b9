#include "server/backend/Service.h"

#include <algorithm>
#include <chrono>

#include "server/backend/ApiError.h"
#include "server/backend/Input.h"
#include "server/backend/Query.h"
#include "server/backend/Schema.h"
#include "server/backend/Secrets.h"
#include "server/backend/ServiceContext.h"

namespace backend {

using nlohmann::json;

const Service::Route Service::kRoutes[] = {
    {"POST", "/login", &Service::Login, false, false},
    {"GET", "/profile", &Service::GetProfile, true, false},
    {"GET", "/players/{}", &Service::GetPlayer, true, false},
    {"GET", "/userdata/{}", &Service::GetUserData, true, false},
    {"POST", "/userdata", &Service::PostUserData, true, false},
    {"POST", "/coins", &Service::PostCoins, true, false},
    {"POST", "/statistics", &Service::PostStatistics, true, false},
    {"GET", "/leaderboard", &Service::GetLeaderboard, true, false},
    {"GET", "/history", &Service::GetHistory, true, false},
    {"POST", "/createredeem", &Service::PostCreateRedeem, true, false},
    {"GET", "/config", &Service::GetConfig, true, false},
    {"GET", "/push", &Service::GetPush, true, false},
    {"PUT", "/operator/config", &Service::PutConfig, false, true},
    {"POST", "/operator/push", &Service::PostPush, false, true},
    {"GET", "/operator/cashouts", &Service::GetCashOuts, false, true},
    {"POST", "/operator/cashouts/{}", &Service::PostCashOutDecision, false, true},
    {"GET", "/operator/players", &Service::GetPlayers, false, true},
    {"GET", "/operator/players/{}", &Service::GetPlayerLedger, false, true},
    {"GET", "/operator/history", &Service::GetOperatorHistory, false, true},
    {"GET", "/operator/leaderboard", &Service::GetLeaderboard, false, true},
    {"GET", "/operator/config", &Service::GetConfig, false, true},
    {"GET", "/operator/status", &Service::GetOperatorStatus, false, true},
    // The room servers' link: the handlers check the server key.
    {"POST", "/server/matches", &Service::PostServerMatch, false, false},
    {"POST", "/server/matches/{}/result", &Service::PostServerMatchResult, false, false},
};

namespace {

// Expects a leading '/', which it skips. "/players/ab" gives "players" and "ab"; "/" gives one
// empty part, and a trailing slash adds an empty part at the end.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether `path` fits `pattern`; the segments "{}" matched go to `segments`.
bool Matches(const char* pattern, const std::vector<std::string>& path, std::vector<std::string>& segments) {
    const std::vector<std::string> want = Split(pattern);
    if (want.size() != path.size()) {
        return false;
    }
    segments.clear();
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "{}") {
            // Decoding comes after the split, so an encoded slash stays inside its segment and
            // does not make a new one. A segment that is empty or cannot be decoded makes the path
            // not match.
            auto decoded = PercentDecode(path[i]);
            if (!decoded || decoded->empty()) {
                return false;
            }
            segments.push_back(*decoded);
        } else if (want[i] != path[i]) {
            return false;
        }
    }
    return true;
}

std::string ErrorBody(const std::string& code, const std::string& message) {
    return json{{"error", code}, {"message", message}}.dump();
}

// Gives an empty string for a missing header or another scheme, which both callers treat as no
// credentials. The prefix is compared with its exact case.
std::string BearerOf(const std::string& authorization) {
    const std::string prefix = "Bearer ";
    return authorization.rfind(prefix, 0) == 0 ? authorization.substr(prefix.size()) : std::string();
}

}  // namespace

Service::Service(Database& db, const Clock& clock, ServiceSettings settings, LogSink log)
    : db_(db), clock_(clock), settings_(std::move(settings)), log_(std::move(log)) {
    if (!settings_.operatorKey.empty()) {
        operatorKeyHash_ = Sha256Hex(settings_.operatorKey);
        settings_.operatorKey.clear();  // only its hash stays in memory
    }
    if (!settings_.serverKey.empty()) {
        serverKeyHash_ = Sha256Hex(settings_.serverKey);
        settings_.serverKey.clear();
    }
    PrepareSchema(db_, clock_.NowMs());
}

Service::~Service() {
    // Wakes the long-polls but does not wait for them to leave, so the owner must have all
    // Handle() calls finished before it destroys the service.
    Stop();
}

void Service::SetStatusSource(std::function<json()> source) {
    std::lock_guard lock(statusMutex_);
    statusSource_ = std::move(source);
}

json Service::GetOperatorStatus(Context&) {
    json out = json::object();
    db_.Transaction([&](Connection& c) {
        out["backend"] = {
            {"players", c.Run("SELECT COUNT(*) FROM players").Int(0, 0)},
            {"pendingCashOuts", c.Run("SELECT COUNT(*) FROM cashouts WHERE status = 'pending'").Int(0, 0)},
            {"games", c.Run("SELECT COUNT(*) FROM history").Int(0, 0)},
        };
    });
    std::function<json()> source;
    {
        std::lock_guard lock(statusMutex_);
        source = statusSource_;
    }
    out["rooms"] = source ? source() : json(nullptr);
    return out;
}

void Service::Stop() {
    {
        std::lock_guard lock(pushMutex_);
        // Set under the mutex, so a long-poll that has just tested its condition and is about to
        // sleep cannot miss the change. It is not reset: later long-polls look once and return
        // without waiting.
        stopping_ = true;
    }
    pushArrived_.notify_all();
}

Reply Service::Handle(const Call& call) {
    const auto started = std::chrono::steady_clock::now();
    Reply reply;
    std::string refusal;
    Context cx{call, {}, {}, {}, 200};
    try {
        if (call.body.size() > settings_.maxBodyBytes) {
            throw ApiError(413, "body-too-large",
                           "the body is larger than " + std::to_string(settings_.maxBodyBytes) + " bytes");
        }
        // Here, before any handler: no body that one reader could take one way and another the other.
        if (!call.body.empty()) {
            RefuseDuplicateKeys(call.body);
        }
        const std::vector<std::string> path = Split(call.path.empty() ? "/" : call.path);
        const Route* route = nullptr;
        bool pathKnown = false;
        for (const Route& r : kRoutes) {
            if (Matches(r.pattern, path, cx.segments)) {
                pathKnown = true;
                if (call.method == r.method) {
                    route = &r;
                    break;
                }
            }
        }
        if (!route) {
            throw pathKnown
                ? ApiError(405, "method-not-allowed", call.method + " is not allowed on " + call.path)
                : ApiError(404, "not-found", "no such path: " + call.path);
        }
        // Matching again fills the segments of the chosen route.
        Matches(route->pattern, path, cx.segments);
        if (route->needsOperator && !IsOperator(call.authorization)) {
            throw ApiError(403, "not-operator", "this request needs the operator's key");
        }
        if (route->needsPlayer) {
            cx.player = Authenticate(call.authorization);
        }
        cx.query = RawQueryParameters(call.query);
        json answer = (this->*(route->handler))(cx);
        reply.status = cx.status;
        reply.body = answer.dump();
    } catch (const ApiError& e) {
        reply.status = e.status;
        reply.body = ErrorBody(e.code, e.what());
        refusal = e.code;
    } catch (const SqlError& e) {
        reply.status = e.retry ? 503 : 500;
        reply.body = ErrorBody("store-failure", "the store could not complete the request");
        if (log_) {
            log_(std::string("store failure: ") + e.what());
        }
    } catch (const std::exception& e) {
        reply.status = 500;
        reply.body = ErrorBody("internal", "the request could not be completed");
        if (log_) {
            log_(std::string("request failed: ") + e.what());
        }
    }
    if (log_) {
        // Never the query, the body or the headers: they can hold names, secrets and tokens.
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        char took[32];
        std::snprintf(took, sizeof took, "%.1f", ms);
        log_(call.method + " " + call.path + " " + std::to_string(reply.status) +
             (cx.player.empty() ? "" : " player " + cx.player) +
             (call.remoteAddress.empty() ? "" : " from " + call.remoteAddress) + " " + took + " ms" +
             (refusal.empty() ? "" : " refused: " + refusal));
    }
    return reply;
}

namespace {

// The player of a session the cache does not hold, from the store (empty: unknown or expired); a session
// found is cached until it expires.
std::string StoredSessionPlayer(Database& db, SessionCache& sessions, const std::string& hash, int64_t now) {
    std::string player;
    db.Transaction([&](Connection& c) {
        const SqlResult r =
            c.Run("SELECT player_id, expires_at FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                  {hash, now});
        if (!r.empty()) {
            player = r.Text(0, 0);
            sessions.Remember(hash, player, r.Int(0, 1), now);
        }
    });
    return player;
}

}  // namespace

std::string Service::PlayerForToken(const std::string& token) {
    const std::string hash = Sha256Hex(token);
    if (const std::optional<std::string> cached = sessions_.Find(hash, clock_.NowMs())) {
        return *cached;
    }
    try {
        return StoredSessionPlayer(db_, sessions_, hash, clock_.NowMs());
    } catch (const std::exception&) {
        return "";
    }
}

std::optional<std::string> Service::CachedPlayerForToken(const std::string& token) {
    return sessions_.Find(Sha256Hex(token), clock_.NowMs());
}

std::string Service::Authenticate(const std::string& authorization) {
    const std::string token = BearerOf(authorization);
    if (token.empty()) {
        throw ApiError(401, "no-token", "this request needs a session token (Authorization: Bearer TOKEN)");
    }
    // A cached session answers without the store; one that is not cached is looked up once and kept.
    const std::string hash = Sha256Hex(token);
    const int64_t now = clock_.NowMs();
    const std::optional<std::string> cached = sessions_.Find(hash, now);
    std::string player = cached.value_or("");
    if (!cached) {
        player = StoredSessionPlayer(db_, sessions_, hash, now);
    }
    if (player.empty()) {
        throw ApiError(401, "bad-token", "the session token is unknown or expired: log in again");
    }
    return player;
}

bool Service::IsOperator(const std::string& authorization) const {
    const std::string key = BearerOf(authorization);
    // Both sides are SHA-256 texts of 64 characters, so SameSecret runs over the full length
    // whatever key was sent.
    return !operatorKeyHash_.empty() && !key.empty() && SameSecret(Sha256Hex(key), operatorKeyHash_);
}

bool Service::IsServer(const std::string& authorization) const {
    const std::string key = BearerOf(authorization);
    return !serverKeyHash_.empty() && !key.empty() && SameSecret(Sha256Hex(key), serverKeyHash_);
}

json Service::Login(Context& cx) {
    const json body = ParseObject(cx.call.body);
    OnlyKeys(body, {"device", "name"});
    const std::string device = StringMember(body, "device", 32, 256);
    const std::string name = OptionalString(body, "name", 1, 64).value_or("Player");
    const std::string deviceHash = Sha256Hex(device);
    const std::string token = RandomHex(32);
    const int64_t now = clock_.NowMs();
    json answer;
    db_.Transaction([&](Connection& c) {
        std::string player;
        SqlResult r = c.Run("SELECT id FROM players WHERE device_hash = $1", {deviceHash});
        if (!r.empty()) {
            player = r.Text(0, 0);
        } else if (settings_.claimLegacyProfile &&
                   !(r = c.Run(
                         "SELECT id FROM players WHERE device_hash LIKE 'unclaimed:%' ORDER BY created_at, id"
                         " LIMIT 1"))
                        .empty()) {
            player = r.Text(0, 0);
            c.Run("UPDATE players SET device_hash = $1 WHERE id = $2", {deviceHash, player});
        } else {
            CountNewDevice(c, AddressGroup(cx.call.remoteAddress), now);
            player = RandomHex(8);
            const int64_t cursor = c.Run("SELECT COALESCE(MAX(id), 0) FROM push_messages").Int(0, 0);
            c.Run(
                "INSERT INTO players (id, device_hash, display_name, coins, push_cursor, created_at)"
                " VALUES ($1, $2, $3, 0, $4, $5)",
                {player, deviceHash, name, cursor, now});
            c.Run("INSERT INTO player_data (player_id, key, value) VALUES ($1, 'PlayerName', $2)",
                  {player, name});
            if (settings_.startCoins > 0) {
                ApplyCoins(c, player, settings_.startCoins, "start", "", "");
            }
            cx.status = 201;
        }
        c.Run("DELETE FROM sessions WHERE expires_at <= $1", {now});
        c.Run("INSERT INTO sessions (token_hash, player_id, expires_at) VALUES ($1, $2, $3)",
              {Sha256Hex(token), player, now + settings_.sessionDays * 86400000});
        answer = {{"player", player}, {"token", token}, {"profile", ProfileJson(c, player, true)}};
    });
    // Cached once committed: a room hello with this token then needs no store.
    sessions_.Remember(Sha256Hex(token), answer["player"].get<std::string>(),
                       now + settings_.sessionDays * 86400000, now);
    return answer;
}

void Service::CountNewDevice(Connection& c, const std::string& address, int64_t now) {
    if (settings_.newDevicesPerAddressHour <= 0 || address.empty()) {
        return;  // the client's own process has no address and one player
    }
    const int64_t hour = now / 3600000;
    c.Run("DELETE FROM new_devices WHERE hour < $1", {hour});
    // One upsert: parallel first logins from one address are counted one after the other.
    const int64_t count = c.Run(
                               "INSERT INTO new_devices (address, hour, count) VALUES ($1, $2, 1)"
                               " ON CONFLICT (address, hour) DO UPDATE SET count = new_devices.count + 1"
                               " RETURNING count",
                               {address, hour})
                              .Int(0, 0);
    if (count > settings_.newDevicesPerAddressHour) {
        throw ApiError(429, "too-many-new-devices",
                       "at most " + std::to_string(settings_.newDevicesPerAddressHour) +
                           " new devices an hour from one address: try again later");
    }
}

// Reads inside the caller's transaction, so it sees changes made just before. `own` opens coins
// and user data, and the caller must decide it: GetPlayer compares ids, while the operator's
// ledger passes true for anyone.
json Service::ProfileJson(Connection& c, const std::string& player, bool own) {
    const SqlResult p = c.Run("SELECT display_name, coins FROM players WHERE id = $1", {player});
    if (p.empty()) {
        throw ApiError(404, "no-such-player", "no player " + player);
    }
    json out{{"id", player}, {"displayName", p.Text(0, 0)}, {"statistics", CurrentStatistics(c, player)}};
    if (own) {
        out["coins"] = p.Int(0, 1);
        // Starts as an object, so a player without user data gets {} and not null.
        json data = json::object();
        const SqlResult d =
            c.Run("SELECT key, value FROM player_data WHERE player_id = $1 ORDER BY key", {player});
        for (size_t i = 0; i < d.rows.size(); ++i) {
            data[d.Text(i, 0)] = d.Text(i, 1);
        }
        out["userData"] = data;
    }
    return out;
}

json Service::GetProfile(Context& cx) {
    json out;
    db_.Transaction([&](Connection& c) { out = ProfileJson(c, cx.player, true); });
    return out;
}

json Service::GetPlayer(Context& cx) {
    json out;
    db_.Transaction(
        [&](Connection& c) { out = ProfileJson(c, cx.segments[0], cx.segments[0] == cx.player); });
    return out;
}

json Service::GetUserData(Context& cx) {
    const std::string& who = cx.segments[0];
    json data = json::object();
    db_.Transaction([&](Connection& c) {
        if (who == cx.player) {
            data = ProfileJson(c, who, true)["userData"];
        } else {
            // Another player's user data shows only the public name.
            const SqlResult p = c.Run("SELECT display_name FROM players WHERE id = $1", {who});
            if (p.empty()) {
                throw ApiError(404, "no-such-player", "no player " + who);
            }
            data["PlayerName"] = p.Text(0, 0);
        }
    });
    return json{{"player", who}, {"data", data}};
}

json Service::PostUserData(Context& cx) {
    constexpr size_t kMaxKeysPerRequest = 50;
    constexpr int64_t kMaxKeysPerPlayer = 200;
    const json body = ParseObject(cx.call.body);
    if (body.empty() || body.size() > kMaxKeysPerRequest) {
        throw ApiError(400, "bad-value", "send 1 to " + std::to_string(kMaxKeysPerRequest) + " keys");
    }
    // The whole body is checked before the first write.
    for (const auto& [key, value] : body.items()) {
        CheckText(key, "a user-data key", 1, 64);
        if (!value.is_string()) {
            throw ApiError(400, "wrong-type", "user data \"" + key + "\" must be a string");
        }
        // PlayerName has the same 1 to 64 limit as the name in Login, since it also becomes
        // display_name; other values may be empty.
        CheckText(value.get<std::string>(), "user data \"" + key + "\"", key == "PlayerName" ? 1 : 0,
                  key == "PlayerName" ? 64 : 4096);
    }
    json out;
    db_.Transaction([&](Connection& c) {
        for (const auto& [key, value] : body.items()) {
            c.Run(
                "INSERT INTO player_data (player_id, key, value) VALUES ($1, $2, $3)"
                " ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value",
                {cx.player, key, value.get<std::string>()});
            // Other players are shown display_name, so it has to follow.
            if (key == "PlayerName") {
                c.Run("UPDATE players SET display_name = $1 WHERE id = $2",
                      {value.get<std::string>(), cx.player});
            }
        }
        // Counted after the writes, so overwritten keys are not counted twice. With 198 keys
        // stored, a request with 2 new ones passes and one with 3 throws, which undoes its writes.
        if (c.Run("SELECT COUNT(*) FROM player_data WHERE player_id = $1", {cx.player}).Int(0, 0) >
            kMaxKeysPerPlayer) {
            throw ApiError(400, "too-many-keys",
                           "a player keeps at most " + std::to_string(kMaxKeysPerPlayer) + " user-data keys");
        }
        out = ProfileJson(c, cx.player, true);
    });
    return out;
}

json Service::GetConfig(Context&) {
    json out;
    db_.Transaction([&](Connection& c) {
        // Relies on the row named 'remote' being there: PutConfig updates it but does not insert
        // one.
        out = json::parse(c.Run("SELECT value FROM remote_config WHERE name = 'remote'").Text(0, 0));
    });
    return out;
}

json Service::PutConfig(Context& cx) {
    const json body = ParseObject(cx.call.body);
    // contains() must come first, because operator[] on a const json requires the key to exist.
    if (body.contains("NewVersion") && !body["NewVersion"].is_number()) {
        throw ApiError(400, "wrong-type", "\"NewVersion\" must be a number");
    }
    db_.Transaction([&](Connection& c) {
        // Replaces the stored object as a whole; keys missing from the body are gone afterwards.
        c.Run("UPDATE remote_config SET value = $1 WHERE name = 'remote'", {body.dump()});
    });
    return body;
}

json Service::PostPush(Context& cx) {
    const json body = ParseObject(cx.call.body);
    OnlyKeys(body, {"to", "from", "message"});
    const auto to = OptionalString(body, "to", 1, 64);
    const std::string from = StringMember(body, "from", 1, 64);
    const std::string message = StringMember(body, "message", 0, 4096);
    int64_t id = 0;
    db_.Transaction([&](Connection& c) {
        // A message without "to" is stored with a NULL player_id, which GetPush delivers to
        // everybody.
        if (to && c.Run("SELECT id FROM players WHERE id = $1", {*to}).empty()) {
            throw ApiError(404, "no-such-player", "no player " + *to);
        }
        id = c.Run(
                  "INSERT INTO push_messages (player_id, sender, body, at) VALUES ($1, $2, $3, $4) RETURNING "
                  "id",
                  {to ? SqlParam(*to) : SqlParam(nullptr), from, message, clock_.NowMs()})
                 .Int(0, 0);
    });
    {
        std::lock_guard lock(pushMutex_);
        // Raised only after the transaction has ended. Raised earlier, it could wake a long-poll
        // that looks before the message is visible, finds nothing and sleeps again.
        ++pushVersion_;
    }
    pushArrived_.notify_all();
    cx.status = 201;
    return json{{"id", id}};
}

json Service::GetPush(Context& cx) {
    // A longer wait than this service allows is cut to its limit (0 in the client's own process).
    const int64_t wait =
        std::min<int64_t>(QueryInt(cx.query, "wait", 0, 0, 3600), settings_.maxPushWaitSeconds);
    // Fixed once, so being woken for somebody else's message does not lengthen the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(pushMutex_);
            // Must be read before the query. If 7 is seen, the query finds nothing and a message
            // then raises it to 8, the wait below ends at once; read after the query, that message
            // would go unnoticed until the next one.
            seen = pushVersion_;
        }
        json messages = json::array();
        db_.Transaction([&](Connection& c) {
            const int64_t cursor =
                c.Run("SELECT push_cursor FROM players WHERE id = $1", {cx.player}).Int(0, 0);
            // At most 100 at a time, oldest first: 250 waiting messages take three calls, with
            // 100, 100 and 50.
            const SqlResult r = c.Run(
                "SELECT id, sender, body, at FROM push_messages WHERE id > $1 AND (player_id IS NULL OR"
                " player_id = $2) ORDER BY id LIMIT 100",
                {cursor, cx.player});
            for (size_t i = 0; i < r.rows.size(); ++i) {
                messages.push_back({{"id", r.Int(i, 0)},
                                    {"from", r.Text(i, 1)},
                                    {"message", r.Text(i, 2)},
                                    {"time", r.Int(i, 3)}});
            }
            // The condition push_cursor < $1 keeps the cursor from ever moving back here.
            if (!r.empty()) {
                // Collected: the cursor moves past them, so each message is handed out once.
                c.Run("UPDATE players SET push_cursor = $1 WHERE id = $2 AND push_cursor < $1",
                      {r.Int(r.rows.size() - 1, 0), cx.player});
            }
        });
        if (!messages.empty()) {
            return json{{"messages", messages}};
        }
        std::unique_lock lock(pushMutex_);
        // Tested and counted under one lock, so two calls cannot both take the last place.
        if (pushWaiters_ >= settings_.maxPushWaiters) {
            return json{{"messages", json::array()}};
        }
        ++pushWaiters_;
        // The mutex is released while sleeping and held again afterwards, so the count below is
        // changed under it. With a wait of 0 the deadline has passed and the condition is simply
        // tested.
        const bool arrived =
            pushArrived_.wait_until(lock, until, [&] { return stopping_ || pushVersion_ != seen; });
        --pushWaiters_;
        // Otherwise some message came, perhaps for another player, so the loop looks again and may
        // wait for the remaining time.
        if (!arrived || stopping_) {
            return json{{"messages", json::array()}};
        }
    }
}

}  // namespace backend

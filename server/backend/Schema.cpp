#include "server/backend/Schema.h"

#include <algorithm>
#include <string>
#include <vector>

#include "server/backend/Clock.h"

namespace backend {

namespace {

// {ID} is the dialect's auto-numbered key.
const char* kTables = R"(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY,
  device_hash TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  coins BIGINT NOT NULL CHECK (coins >= 0),
  push_cursor BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  expires_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS new_devices (
  address TEXT NOT NULL,
  hour BIGINT NOT NULL,
  count BIGINT NOT NULL,
  PRIMARY KEY (address, hour));
CREATE TABLE IF NOT EXISTS player_data (
  player_id TEXT NOT NULL REFERENCES players(id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (player_id, key));
CREATE TABLE IF NOT EXISTS player_stats (
  player_id TEXT NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  period TEXT NOT NULL,
  value BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  PRIMARY KEY (player_id, name, period));
CREATE INDEX IF NOT EXISTS player_stats_board ON player_stats (name, period, value DESC, seq);
CREATE TABLE IF NOT EXISTS ledger (
  id {ID},
  player_id TEXT NOT NULL REFERENCES players(id),
  amount BIGINT NOT NULL,
  balance BIGINT NOT NULL,
  reason TEXT NOT NULL,
  match_id TEXT,
  request_id TEXT,
  at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_player ON ledger (player_id, id);
CREATE INDEX IF NOT EXISTS ledger_match ON ledger (match_id);
CREATE TABLE IF NOT EXISTS handled_requests (
  player_id TEXT NOT NULL REFERENCES players(id),
  request_id TEXT NOT NULL,
  fingerprint TEXT NOT NULL,
  answer TEXT NOT NULL,
  PRIMARY KEY (player_id, request_id));
CREATE TABLE IF NOT EXISTS matches (
  id TEXT PRIMARY KEY,
  staked BIGINT NOT NULL,
  paid BIGINT NOT NULL,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS match_players (
  match_id TEXT NOT NULL REFERENCES matches(id),
  player_id TEXT NOT NULL REFERENCES players(id),
  staked BIGINT NOT NULL,
  refunded BIGINT NOT NULL,
  PRIMARY KEY (match_id, player_id));
CREATE TABLE IF NOT EXISTS server_matches (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  stake BIGINT NOT NULL,
  seats BIGINT NOT NULL,
  state TEXT NOT NULL,
  outcome TEXT,
  winner TEXT,
  open_key TEXT UNIQUE,
  open_fingerprint TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  settled_at BIGINT);
CREATE TABLE IF NOT EXISTS server_match_players (
  match_id TEXT NOT NULL REFERENCES server_matches(id),
  seat BIGINT NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(id),
  PRIMARY KEY (match_id, seat),
  UNIQUE (match_id, player_id));
CREATE INDEX IF NOT EXISTS server_match_players_player ON server_match_players (player_id, match_id);
CREATE TABLE IF NOT EXISTS video_rewards (
  player_id TEXT NOT NULL REFERENCES players(id),
  day TEXT NOT NULL,
  count BIGINT NOT NULL,
  PRIMARY KEY (player_id, day));
CREATE TABLE IF NOT EXISTS counters (
  name TEXT PRIMARY KEY,
  value BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS history (
  id {ID},
  player_id TEXT NOT NULL REFERENCES players(id),
  players TEXT NOT NULL,
  first_prize BIGINT NOT NULL,
  second_prize BIGINT NOT NULL,
  at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS cashouts (
  id {ID},
  player_id TEXT NOT NULL REFERENCES players(id),
  request_id TEXT,
  service TEXT NOT NULL,
  points BIGINT NOT NULL,
  body TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  decided_at BIGINT,
  UNIQUE (player_id, request_id));
CREATE TABLE IF NOT EXISTS remote_config (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS push_messages (
  id {ID},
  player_id TEXT,
  sender TEXT NOT NULL,
  body TEXT NOT NULL,
  at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS backend_meta (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
)";

// The dialects share one table text and differ only in the key: "id {ID}" becomes "id INTEGER
// PRIMARY KEY" on SQLite, where such a column numbers itself, and "id BIGSERIAL PRIMARY KEY" on
// PostgreSQL.
std::string TablesFor(Dialect dialect) {
    std::string sql = kTables;
    const std::string id = dialect == Dialect::Sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
    for (size_t at = sql.find("{ID}"); at != std::string::npos; at = sql.find("{ID}", at)) {
        // The 4 is the length of "{ID}". The search resumes at the same position, and it ends
        // because the inserted text does not contain the placeholder.
        sql.replace(at, 4, id);
    }
    return sql;
}

// Works on SQLite only, as sqlite_master is that database's own catalog.
bool HasTable(Connection& c, const char* name) {
    return !c.Run("SELECT name FROM sqlite_master WHERE type = 'table' AND name = $1", {std::string(name)})
                .empty();
}

// Tables that hold the players themselves: a store of the service without one of them has lost its players'
// state, and is not filled up again. The others are made when missing (a store from before they were added).
const char* const kEssentialTables[] = {"players", "sessions", "player_data", "player_stats", "ledger"};

std::vector<std::string> ServiceTableNames() {
    std::vector<std::string> names;
    const std::string sql = kTables;
    const std::string marker = "CREATE TABLE IF NOT EXISTS ";
    for (size_t at = sql.find(marker); at != std::string::npos; at = sql.find(marker, at)) {
        at += marker.size();
        names.push_back(sql.substr(at, sql.find(' ', at) - at));
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

// Copies each old profile with its coins, data and statistics, once per database file. Needs the
// new tables to exist already. The old tables are only read and stay in place.
void MigrateLegacyProfile(Connection& c, int64_t nowMs) {
    // A file without the old table returns here without setting the marker, so the check is simply
    // repeated at the next start.
    if (!HasTable(c, "profile") ||
        !c.Run("SELECT value FROM backend_meta WHERE name = 'legacy_profile'").empty()) {
        return;
    }
    const SqlResult profiles = c.Run("SELECT id, display_name, coins FROM profile ORDER BY created_at, id");
    for (size_t i = 0; i < profiles.rows.size(); ++i) {
        const std::string id = profiles.Text(i, 0);
        const int64_t coins = profiles.Int(i, 2);
        // An id that already has a player is skipped as a whole: its coins, data and statistics
        // stay as they are in the new tables.
        if (!c.Run("SELECT id FROM players WHERE id = $1", {id}).empty()) {
            continue;
        }
        // "unclaimed:" is no device's hash: the first device login on this file takes the profile.
        c.Run(
            "INSERT INTO players (id, device_hash, display_name, coins, created_at) VALUES ($1, $2, $3, $4, "
            "$5)",
            {id, "unclaimed:" + id, profiles.Text(i, 1), coins, nowMs});
        // The second parameter fills both amount and balance: a profile with 250 coins gets an
        // opening entry of 250 with a balance of 250. The ledger's sum therefore matches the
        // player's coins from the first entry on. The player row has to be inserted before this,
        // since the ledger refers to it.
        c.Run(
            "INSERT INTO ledger (player_id, amount, balance, reason, at) VALUES ($1, $2, $2, 'opening', $3)",
            {id, coins, nowMs});
        // The old data and statistics tables are looked up separately, because a file may have
        // profiles without them and a query on an absent table would fail the whole transaction.
        if (HasTable(c, "user_data")) {
            c.Run(
                "INSERT INTO player_data (player_id, key, value)"
                " SELECT profile_id, key, value FROM user_data WHERE profile_id = $1",
                {id});
        }
        if (HasTable(c, "statistics")) {
            // The old values had no period: they count for the periods running now.
            const SqlResult stats =
                c.Run("SELECT name, value FROM statistics WHERE profile_id = $1 ORDER BY name", {id});
            for (size_t s = 0; s < stats.rows.size(); ++s) {
                const std::string name = stats.Text(s, 0);
                // Statistics other than the three timed ones go under the fixed period "all". A
                // "Weekly Wins" value of 7, for example, is stored under the key of the ISO week
                // that contains nowMs.
                const std::string period = name == "Daily Wins"     ? DayKey(nowMs)
                                           : name == "Weekly Wins"  ? IsoWeekKey(nowMs)
                                           : name == "Monthly Wins" ? MonthKey(nowMs)
                                                                    : std::string("all");
                c.Run(
                    "INSERT INTO player_stats (player_id, name, period, value, seq) VALUES ($1, $2, $3, $4, "
                    "0)",
                    {id, name, period, stats.Int(s, 1)});
            }
        }
    }
    // Written even when the old table had no rows. It commits together with the copied rows, so
    // the marker cannot exist without them.
    c.Run("INSERT INTO backend_meta (name, value) VALUES ('legacy_profile', 'migrated')");
}

}  // namespace

StoreCheck CheckSqliteStore(Connection& c, bool wholeLedger) {
    StoreCheck check;
    const SqlResult tables = c.Run(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
        " ORDER BY name");
    const std::vector<std::string> service = ServiceTableNames();
    std::vector<std::string> all, ours;
    for (size_t i = 0; i < tables.rows.size(); ++i) {
        all.push_back(tables.Text(i, 0));
        if (std::find(service.begin(), service.end(), all.back()) != service.end()) {
            ours.push_back(all.back());
        }
    }
    if (ours.empty()) {
        check.olderProfile = std::find(all.begin(), all.end(), "profile") != all.end();
        if (!all.empty() && !check.olderProfile) {
            check.problem =
                "holds neither the backend's tables nor an older client's profile (tables: " + Joined(all) +
                ")";
        }
        return check;
    }
    std::vector<std::string> missing;
    for (const char* name : kEssentialTables) {
        if (std::find(ours.begin(), ours.end(), name) == ours.end()) {
            missing.push_back(name);
        }
    }
    if (!missing.empty()) {
        check.problem = "has the backend's tables without " + Joined(missing);
        return check;
    }
    const SqlResult odd = c.Run(
        "SELECT id, typeof(coins), coins FROM players WHERE typeof(coins) <> 'integer' OR coins < 0 LIMIT 1");
    if (!odd.empty()) {
        check.problem = "holds player " + odd.Text(0, 0) +
                        " whose coins are not a whole number of at least 0 (stored as " + odd.Text(0, 1) +
                        " \"" + odd.Text(0, 2) + "\")";
        return check;
    }
    if (wholeLedger) {
        // Every change of a balance is a ledger row: the rows add up to the balance.
        const SqlResult off = c.Run(
            "SELECT p.id, p.coins, COALESCE(SUM(l.amount), 0) FROM players p LEFT JOIN ledger l"
            " ON l.player_id = p.id GROUP BY p.id, p.coins HAVING p.coins <> COALESCE(SUM(l.amount), 0)"
            " ORDER BY p.id LIMIT 1");
        if (!off.empty()) {
            check.problem = "holds player " + off.Text(0, 0) + " with " + off.Text(0, 1) +
                            " coins whose ledger adds up to " + off.Text(0, 2);
        }
    }
    return check;
}

void PrepareSchema(Database& db, int64_t nowMs) {
    db.Transaction([&](Connection& c) {
        if (db.dialect() == Dialect::Sqlite) {
            const StoreCheck check = CheckSqliteStore(c, false);
            if (!check.problem.empty()) {
                throw SchemaError("the database " + check.problem);
            }
        }
        if (db.dialect() == Dialect::Postgres) {
            // Two servers starting on one fresh database create the tables one after the other.
            c.Run("SELECT pg_advisory_xact_lock(5080)");
        }
        c.Script(TablesFor(db.dialect()));
        c.Run("INSERT INTO counters (name, value) VALUES ('stat_seq', 0) ON CONFLICT (name) DO NOTHING");
        c.Run(
            "INSERT INTO remote_config (name, value) VALUES ('remote', '{\"NewVersion\":0}')"
            " ON CONFLICT (name) DO NOTHING");
        if (db.dialect() == Dialect::Sqlite) {
            MigrateLegacyProfile(c, nowMs);
        }
    });
}

}  // namespace backend

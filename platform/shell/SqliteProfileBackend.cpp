/*
 * Keeps the player's profile in a local SQLite file and answers requests through a callback that
 * runs before the call returns. Open checks the file, sets up the tables and prepares one reusable
 * statement per query. Load must come before the other requests: it finds or creates the single
 * profile row and stores its id in profileId_, which they bind. InTransaction begins, runs the
 * request's body and lets Finish commit or roll back. Finish also reads the profile back from the
 * tables, so a request that fails inside its transaction still reports the stored values.
 */
#include "platform/shell/SqliteProfileBackend.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <random>

namespace shell {

namespace {

// A prepared statement, reset after each use.
class Stmt {
public:
    // Starts without a statement. Finalizing null does nothing, so a set that was only partly
    // prepared can still be destroyed.
    Stmt() = default;
    ~Stmt() { sqlite3_finalize(s_); }
    // One owner per handle: a copy would finalize the same statement a second time.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // The length -1 makes SQLite read sql up to its terminating zero. Prepare an object once: a
    // second call would overwrite s_ and lose the first statement.
    bool Prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* get() const { return s_; }
    // Parameter numbers start at 1, while the column numbers of Text and Int start at 0.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be a temporary.
    void Bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    int Step() { return sqlite3_step(s_); }
    // A statement that has been stepped must be reset before it can be bound again. Resetting
    // alone keeps the old bindings, so they are cleared as well.
    void Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    std::string Text(int col) const {
        // The text is fetched before its byte count, because the fetch may convert the value and
        // change the length. A NULL column gives an empty string.
        const unsigned char* t = sqlite3_column_text(s_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s_, col))) : "";
    }
    int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Resets a statement whatever way the scope is left.
struct ResetOnExit {
    // The guard is declared before the first Bind, so an early return after a failed step also
    // leaves the shared statement ready for the next request. The statement must outlive it.
    Stmt& s;
    ~ResetOnExit() { s.Reset(); }
};

// Steps a write statement to its end; false with the database's error text when it fails.
bool StepToEnd(Stmt& s, sqlite3* db, std::string& error) {
    // The error text is copied at once, since the next call on the connection may replace it.
    if (s.Step() != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// Like StepToEnd, for a statement that must change exactly one row; `refused` is the error when it changes
// none.
bool StepOneRow(Stmt& s, sqlite3* db, const char* refused, std::string& error) {
    if (!StepToEnd(s, db, error)) {
        return false;
    }
    // An UPDATE whose WHERE matches no row still ends with SQLITE_DONE, so the row count is what
    // tells a refused change from one that was made. It describes the connection's latest write
    // and must be read before another one runs.
    if (sqlite3_changes(db) != 1) {
        error = refused;
        return false;
    }
    return true;
}

// Runs a statement bound to (profile, key, value) for each entry, stopping at the first failure.
template <typename Map>
bool StepEach(Stmt& s, sqlite3* db, const std::string& profileId, const Map& entries, std::string& error) {
    for (const auto& [key, value] : entries) {
        // The guard sits inside the loop so that the statement is reset before the next entry is
        // bound. Entries written before a failure are undone by the caller's rollback; an empty
        // map succeeds without a step.
        ResetOnExit r{s};
        s.Bind(1, profileId);
        s.Bind(2, key);
        s.Bind(3, value);
        if (!StepToEnd(s, db, error)) {
            return false;
        }
    }
    return true;
}

// Draws 16 hex digits, 64 bits in all. Each number from 0 to 15 is an index into the digit string,
// so 11 gives 'b'.
std::string NewProfileId() {
    std::random_device rd;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string id;
    for (int i = 0; i < 16; ++i) {
        id += "0123456789abcdef"[hex(rd)];
    }
    return id;
}

}  // namespace

struct SqliteProfileBackend::Statements {
    Stmt begin, commit, rollback;
    Stmt selectFirst, insertProfile, selectProfile, selectUserData, selectStats;
    Stmt addCoins, subtractCoins, upsertUserData, addStat, setDisplayName;
};

std::unique_ptr<SqliteProfileBackend> SqliteProfileBackend::Open(const std::string& path,
                                                                 std::string& error) {
    std::error_code ec;
    // Ask before opening: SQLITE_OPEN_CREATE would make the file and hide whether it was there.
    const bool existed = std::filesystem::exists(path, ec);
    sqlite3* db = nullptr;
    // FULLMUTEX serializes single SQLite calls, not whole requests: profileId_ and the order of
    // steps within a transaction are outside its lock.
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text and has to be
        // closed. It is null when SQLite could not allocate it; closing null does nothing.
        error = "cannot open the profile database " + path + ": " +
                (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    // A step that meets another connection's lock keeps trying for up to 2000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(db, 2000);
    // From here the backend owns db, so the early returns below close it through the destructor.
    std::unique_ptr<SqliteProfileBackend> backend(new SqliteProfileBackend(db));
    // A file that was there before holds our profile table, or it is not ours: leave it as it is.
    if (existed && !backend->HasProfileTable(error)) {
        // HasProfileTable leaves error alone when the file can be read but lacks the table, so
        // error has to be empty on entry for the two cases to be told apart.
        error = "the profile database " + path + " " +
                (error.empty() ? "has no profile table (empty, or not written by this client)" : error) +
                "; it is left as it is: move it away to start a new profile";
        return nullptr;
    }
    // WAL with full sync: a commit is on disk before the request is acknowledged.
    if (!backend->Exec("PRAGMA journal_mode=WAL", error) ||
        !backend->Exec("PRAGMA synchronous=FULL", error) ||
        !backend->Exec("CREATE TABLE IF NOT EXISTS profile ("
                       " id TEXT PRIMARY KEY,"
                       " display_name TEXT NOT NULL,"
                       " coins INTEGER NOT NULL CHECK (coins >= 0),"
                       " created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')))",
                       error) ||
        !backend->Exec("CREATE TABLE IF NOT EXISTS user_data ("
                       " profile_id TEXT NOT NULL REFERENCES profile(id),"
                       " key TEXT NOT NULL, value TEXT NOT NULL,"
                       " PRIMARY KEY (profile_id, key))",
                       error) ||
        !backend->Exec("CREATE TABLE IF NOT EXISTS statistics ("
                       " profile_id TEXT NOT NULL REFERENCES profile(id),"
                       " name TEXT NOT NULL, value INTEGER NOT NULL,"
                       " PRIMARY KEY (profile_id, name))",
                       error) ||
        !backend->Prepare(error)) {
        // The chain above stops at its first failure. Prepare comes last in it, because a
        // statement compiles only once its tables exist.
        error = "cannot use the profile database " + path + ": " + error;
        return nullptr;
    }
    return backend;
}

SqliteProfileBackend::SqliteProfileBackend(sqlite3* db) : db_(db) {}

SqliteProfileBackend::~SqliteProfileBackend() {
    // Finalize the statements first: sqlite3_close refuses to close a connection that still has
    // prepared statements.
    st_.reset();
    sqlite3_close(db_);
}

bool SqliteProfileBackend::HasProfileTable(std::string& error) {
    Stmt s;
    // SQLite reads the file lazily, so one that is not a database passes the open call and is
    // found out here, when the schema is needed.
    if (!s.Prepare(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'profile'")) {
        error = std::string("cannot be read: ") + sqlite3_errmsg(db_);
        return false;
    }
    if (s.Step() != SQLITE_ROW) {
        error = std::string("cannot be read: ") + sqlite3_errmsg(db_);
        return false;
    }
    return s.Int(0) == 1;
}

bool SqliteProfileBackend::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is SQLite's own allocation, copied before sqlite3_free releases it. It may
        // be null, and then the connection's error text stands in.
        error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteProfileBackend::Prepare(std::string& error) {
    st_ = std::make_unique<Statements>();
    struct Entry {
        Stmt& s;
        const char* sql;
    } entries[] = {
        {st_->begin, "BEGIN IMMEDIATE"},
        {st_->commit, "COMMIT"},
        {st_->rollback, "ROLLBACK"},
        {st_->selectFirst,
         "SELECT id, typeof(coins), coins, (SELECT count(*) FROM profile) FROM profile"
         " ORDER BY created_at, id LIMIT 1"},
        {st_->insertProfile, "INSERT INTO profile (id, display_name, coins) VALUES (?1, ?2, ?3)"},
        {st_->selectProfile, "SELECT display_name, coins FROM profile WHERE id = ?1"},
        {st_->selectUserData, "SELECT key, value FROM user_data WHERE profile_id = ?1"},
        {st_->selectStats, "SELECT name, value FROM statistics WHERE profile_id = ?1"},
        {st_->addCoins, "UPDATE profile SET coins = coins + ?1 WHERE id = ?2 AND coins <= ?3 - ?1"},
        {st_->subtractCoins, "UPDATE profile SET coins = coins - ?1 WHERE id = ?2 AND coins >= ?1"},
        {st_->setDisplayName, "UPDATE profile SET display_name = ?2 WHERE id = ?1"},
        {st_->upsertUserData,
         "INSERT INTO user_data (profile_id, key, value) VALUES (?1, ?2, ?3)"
         " ON CONFLICT (profile_id, key) DO UPDATE SET value = excluded.value"},
        {st_->addStat,
         "INSERT INTO statistics (profile_id, name, value) VALUES (?1, ?2, ?3)"
         " ON CONFLICT (profile_id, name) DO UPDATE SET value = value + excluded.value"},
    };
    // BEGIN IMMEDIATE takes the write lock up front, so a request that cannot write fails before
    // its body runs. addCoins compares coins with the maximum minus the amount, because the sum
    // itself could leave the 64-bit range. The two upserts differ: user data replaces the old
    // value, while statistics add to it, so 3 stored and 2 given make 5.
    for (Entry& entry : entries) {
        if (!entry.s.Prepare(db_, entry.sql)) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

// Runs inside the open transaction, where it sees the request's uncommitted changes, and again
// after a rollback, where it sees the restored values. Without a profile row, out holds just the
// id.
bool SqliteProfileBackend::ReadProfile(Profile& out, std::string& error) {
    out = Profile{};
    out.id = profileId_;
    {
        Stmt& s = st_->selectProfile;
        ResetOnExit r{s};
        s.Bind(1, profileId_);
        if (s.Step() != SQLITE_ROW) {
            error = "the profile " + profileId_ + " is missing";
            return false;
        }
        out.displayName = s.Text(0);
        out.coins = s.Int(1);
    }
    {
        Stmt& s = st_->selectUserData;
        ResetOnExit r{s};
        s.Bind(1, profileId_);
        while (s.Step() == SQLITE_ROW) {
            out.userData[s.Text(0)] = s.Text(1);
        }
    }
    {
        Stmt& s = st_->selectStats;
        ResetOnExit r{s};
        s.Bind(1, profileId_);
        while (s.Step() == SQLITE_ROW) {
            out.statistics[s.Text(0)] = s.Int(1);
        }
    }
    return true;
}

// Ends the open transaction: commit when ok, roll back otherwise; the result carries the profile as stored.
SqliteProfileBackend::Result SqliteProfileBackend::Finish(bool ok, std::string error) {
    Result result;
    if (ok) {
        // Read before the commit: if the read fails, the change can still be rolled back and
        // reported as failed.
        ok = ReadProfile(result.profile, error);
    }
    if (ok) {
        ResetOnExit r{st_->commit};
        if (st_->commit.Step() != SQLITE_DONE) {
            ok = false;
            error = std::string("commit failed: ") + sqlite3_errmsg(db_);
        }
    }
    if (!ok) {
        // A failed commit can leave the transaction open, so that case comes here too. The result
        // of the rollback is not checked, as SQLite may have ended the transaction itself.
        ResetOnExit r{st_->rollback};
        st_->rollback.Step();
        std::string ignored;
        // A separate string keeps a second read failure from replacing the reason the request
        // failed.
        ReadProfile(result.profile, ignored);
    }
    result.ok = ok;
    if (!ok) {
        result.error = error;
    }
    return result;
}

void SqliteProfileBackend::InTransaction(const Done& done,
                                         const std::function<bool(std::string& error)>& body) {
    {
        ResetOnExit r{st_->begin};
        if (st_->begin.Step() != SQLITE_DONE) {
            // No transaction is open at this point, so there is nothing to roll back, and the
            // result carries an empty profile.
            done(Result{false, {}, std::string("cannot begin: ") + sqlite3_errmsg(db_)});
            return;
        }
    }
    std::string error;
    bool ok = body(error);
    // By now the transaction has ended and its statements are reset, so done may start another
    // request from within the callback.
    done(Finish(ok, error));
}

void SqliteProfileBackend::Load(const ProfileDefaults& defaults, Done done) {
    InTransaction(done, [&](std::string& error) {
        {
            Stmt& s = st_->selectFirst;
            ResetOnExit r{s};
            if (s.Step() == SQLITE_ROW) {
                // Set before the checks, so that Finish can fill even a refused result from this
                // row.
                profileId_ = s.Text(0);
                // We write one profile with a whole, non-negative balance; anything else is reported, not
                // guessed at (text coins would read as 0 and fail every change).
                if (s.Int(3) != 1) {
                    error = "the database holds " + std::to_string(s.Int(3)) +
                            " profiles, not one; it is left as it is";
                    return false;
                }
                // SQLite keeps a value that does not fit the column's type as it is: coins of 12.5
                // have the type "real" and are refused here.
                if (s.Text(1) != "integer" || s.Int(2) < 0) {
                    error = "the profile's coins are not a whole number of at least 0 (stored as " +
                            s.Text(1) + " \"" + s.Text(2) + "\"); it is left as it is";
                    return false;
                }
            } else {
                // The empty id tells the code below to create a profile.
                profileId_.clear();
            }
        }
        if (!profileId_.empty()) {
            return true;
        }
        profileId_ = NewProfileId();
        Stmt& s = st_->insertProfile;
        ResetOnExit r{s};
        s.Bind(1, profileId_);
        s.Bind(2, defaults.displayName);
        // The table's CHECK refuses negative coins, so a start value of -50 is stored as 0.
        s.Bind(3, defaults.startCoins < 0 ? int64_t{0} : defaults.startCoins);
        if (!StepToEnd(s, db_, error)) {
            error = "cannot create the profile: " + error;
            return false;
        }
        // The name is kept both as display_name and as user data. The two inserts share one
        // transaction, so a failure leaves neither behind.
        Stmt& u = st_->upsertUserData;
        ResetOnExit ru{u};
        u.Bind(1, profileId_);
        u.Bind(2, std::string("PlayerName"));
        u.Bind(3, defaults.displayName);
        return StepToEnd(u, db_, error);
    });
}

void SqliteProfileBackend::AddCoins(int64_t n, const CoinTag& /*tag*/, Done done) {
    // A negative amount would turn the addition into a subtraction without a balance test. This
    // refusal comes before any transaction, so its profile is empty.
    if (n <= 0) {
        done(Result{false, {}, "the amount must be positive"});
        return;
    }
    InTransaction(done, [&](std::string& error) {
        Stmt& s = st_->addCoins;
        ResetOnExit r{s};
        s.Bind(1, n);
        s.Bind(2, profileId_);
        // With n = 100, the row changes only while the balance is at most the maximum minus 100.
        s.Bind(3, std::numeric_limits<int64_t>::max());
        return StepOneRow(s, db_, "the balance would overflow", error);
    });
}

void SqliteProfileBackend::SubtractCoins(int64_t n, const CoinTag& /*tag*/, Done done) {
    if (n <= 0) {
        done(Result{false, {}, "the amount must be positive"});
        return;
    }
    InTransaction(done, [&](std::string& error) {
        // Test and subtraction are one UPDATE, so no other write can come between them. With 300
        // coins, taking 300 leaves 0 and taking 500 matches no row.
        Stmt& s = st_->subtractCoins;
        ResetOnExit r{s};
        s.Bind(1, n);
        s.Bind(2, profileId_);
        return StepOneRow(s, db_, "balance too low", error);
    });
}

void SqliteProfileBackend::UpdateUserData(const std::map<std::string, std::string>& data, Done done) {
    InTransaction(done, [&](std::string& error) {
        if (!StepEach(st_->upsertUserData, db_, profileId_, data, error)) {
            return false;
        }
        // The player's name is also the profile's display name.
        auto name = data.find("PlayerName");
        if (name == data.end()) {
            return true;
        }
        // This runs in the same transaction as the upserts above, so the two copies of the name
        // change together or not at all.
        Stmt& s = st_->setDisplayName;
        ResetOnExit r{s};
        s.Bind(1, profileId_);
        s.Bind(2, name->second);
        return StepToEnd(s, db_, error);
    });
}

void SqliteProfileBackend::UpdateStatistics(const std::map<std::string, int64_t>& increments, Done done) {
    // A name without a row starts at its increment. An empty map changes nothing and hands back
    // the current profile.
    InTransaction(
        done, [&](std::string& error) { return StepEach(st_->addStat, db_, profileId_, increments, error); });
}

}  // namespace shell

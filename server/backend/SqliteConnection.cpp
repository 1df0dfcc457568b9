/*
 * Runs SQL on one SQLite connection and keeps each prepared statement for reuse. OpenSqlite opens
 * the file, applies the settings and hands over a connection, or returns null with an error text.
 * Run takes a statement from the cache or prepares it, binds the parameters, collects the rows as
 * text or null, and resets the statement for the next caller. SQLite errors leave as SqlError,
 * with flags that tell a busy database and a duplicate key from other failures.
 */
#include <sqlite3.h>

#include <map>

#include "server/backend/Database.h"

namespace backend {

namespace {

// "$1" becomes "?1": the statements are written once for both stores.
std::string ToSqliteParams(const std::string& sql) {
    std::string out;
    out.reserve(sql.size());
    for (size_t i = 0; i < sql.size(); ++i) {
        // Only the dollar sign is swapped, so "$12" becomes "?12" and the length stays the same. A
        // "$" without a digit after it is kept.
        const bool param = sql[i] == '$' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9';
        out += param ? '?' : sql[i];
    }
    return out;
}

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto& [sql, s] : statements_) {
            sqlite3_finalize(s);
        }
        sqlite3_close(db_);
    }

    SqlResult Run(const std::string& sql, const SqlParams& params) override {
        sqlite3_stmt* s = Statement(sql);
        // Resets on every way out, also when Fail throws. A cached statement left halfway could
        // not be bound again and would hold its lock.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{s};
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, the vector from 0.
            const int at = int(i + 1);
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                sqlite3_bind_int64(s, at, *n);
            } else if (const auto* t = std::get_if<std::string>(&params[i])) {
                sqlite3_bind_text(s, at, t->data(), int(t->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(s, at);
            }
        }
        SqlResult result;
        const int columns = sqlite3_column_count(s);
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                Fail(rc);
            }
            auto& row = result.rows.emplace_back();
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(s, c) == SQLITE_NULL) {
                    row.emplace_back();
                } else {
                    // The text is fetched before its length, because this call may convert the
                    // value: an integer 42 becomes "42", and the byte count then belongs to that
                    // text.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    row.emplace_back(std::string(text, size_t(sqlite3_column_bytes(s, c))));
                }
            }
        }
        // SQLite keeps this count from the last INSERT, UPDATE or DELETE, so it says nothing about
        // a SELECT.
        result.changed = sqlite3_changes(db_);
        return result;
    }

    void Script(const std::string& sql) override {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string text = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw SqlError(text, rc == SQLITE_BUSY);
        }
    }

    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // in the middle of the transaction.
    void Begin() override { Script("BEGIN IMMEDIATE"); }
    void Commit() override { Script("COMMIT"); }
    void Rollback() override {
        // Some errors make SQLite roll back by itself. Autocommit is then on again, and a second
        // ROLLBACK would fail.
        if (!sqlite3_get_autocommit(db_)) {
            Script("ROLLBACK");
        }
    }

private:
    sqlite3_stmt* Statement(const std::string& sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) {
            return it->second;
        }
        sqlite3_stmt* s = nullptr;
        const std::string text = ToSqliteParams(sql);
        const int rc = sqlite3_prepare_v2(db_, text.c_str(), -1, &s, nullptr);
        if (rc != SQLITE_OK) {
            Fail(rc);
        }
        // Cached under the text the caller passed, before "$" was replaced, since that is what the
        // lookup uses.
        statements_.emplace(sql, s);
        return s;
    }

    [[noreturn]] void Fail(int rc) {
        const int extended = sqlite3_extended_errcode(db_);
        const bool duplicate =
            extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY;
        // The low byte is the primary code: an extended busy code such as 261 still gives 5,
        // SQLITE_BUSY.
        throw SqlError(sqlite3_errmsg(db_), (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED,
                       duplicate);
    }

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open the database " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open can still leave a handle that must be closed, after its message was read.
        // Closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // The connection owns db from here on, so the early return below closes it too.
    auto c = std::make_unique<SqliteConnection>(db);
    try {
        // WAL with full sync: a commit is on disk before the request is acknowledged.
        c->Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
    } catch (const SqlError& e) {
        error = "cannot use the database " + path + ": " + e.what();
        return nullptr;
    }
    return c;
}

}  // namespace backend

#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace backend {

// A statement parameter: NULL, a whole number or text.
using SqlParam = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlParams = std::vector<SqlParam>;

// The rows a statement returned, each column as text (NULL: no value), and how many rows it changed.
struct SqlResult {
    std::vector<std::vector<std::optional<std::string>>> rows;
    int64_t changed = 0;

    bool empty() const { return rows.empty(); }
    std::string Text(size_t row, size_t col) const;
    int64_t Int(size_t row, size_t col) const;
    bool IsNull(size_t row, size_t col) const { return !rows.at(row).at(col).has_value(); }
};

// A failed statement. `retry` is set when the same transaction may succeed if run again (a serialization
// failure, a lock that timed out); `duplicate` when a unique key was violated.
class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& what, bool retry = false, bool duplicate = false)
        : std::runtime_error(what), retry(retry), duplicate(duplicate) {}
    bool retry;
    bool duplicate;
};

enum class Dialect { Sqlite, Postgres };

// One connection to the store. Statements are written with $1, $2, ... parameters in both dialects.
class Connection {
public:
    virtual ~Connection() = default;
    virtual SqlResult Run(const std::string& sql, const SqlParams& params = {}) = 0;
    // A statement whose result the caller does not read. A connection may hold it and send it with the next
    // statement or the commit, in one round trip; its error then comes out of that statement or the commit.
    virtual void Send(const std::string& sql, const SqlParams& params = {}) { Run(sql, params); }
    // Several statements without parameters (schema set-up).
    virtual void Script(const std::string& sql) = 0;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

// The store. SQLite gets one connection and a writer thread that takes the transactions queued while it was
// busy as one batch: each transaction a savepoint of one store transaction, committed once, so one sync to
// disk serves many requests (its writes are serial anyway, and one connection never waits on a lock).
// PostgreSQL gets a pool of connections, each transaction its own: batches there would hold the row locks of
// unrelated requests together, and two batches could wait on each other.
class Database {
public:
    // "sqlite:PATH" or a plain path (SQLite). A PostgreSQL address is refused here with a message: the
    // server's OpenStore (server/backend/server/Store.h) opens those, so that a program of the core alone
    // needs no libpq.
    static std::unique_ptr<Database> Open(const std::string& url, std::string& error);
    // A store over connections already open: one for SQLite, a pool of one or more for PostgreSQL.
    static std::unique_ptr<Database> Over(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool);
    // Finishes the transactions already queued, then closes the connections.
    ~Database();

    Dialect dialect() const { return dialect_; }

    // Runs `body` in one transaction: committed when it returns (and durable when Transaction returns),
    // rolled back when it throws (the exception goes on to the caller); a failure of another transaction of
    // its batch never reaches it. A transaction the store asks to retry runs again, a few times, so `body`
    // must be safe to run more than once. On SQLite `body` runs on the writer thread: it must not start
    // another transaction itself.
    void Transaction(const std::function<void(Connection&)>& body);

private:
    class Writer;

    Database(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool);
    std::unique_ptr<Connection> Take();
    void Give(std::unique_ptr<Connection> c);
    void PooledTransaction(const std::function<void(Connection&)>& body);

    Dialect dialect_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> free_;
    std::unique_ptr<Writer> writer_;  // SQLite only
};

std::unique_ptr<Connection> OpenSqlite(const std::string& path, std::string& error);
// An existing SQLite file as it is: not created, nothing set; reading through it leaves the file unchanged.
std::unique_ptr<Connection> OpenSqliteAsIs(const std::string& path, std::string& error);
// Whether a store address names PostgreSQL ("postgresql://..." or "postgres://...").
bool IsPostgresUrl(const std::string& url);

}  // namespace backend

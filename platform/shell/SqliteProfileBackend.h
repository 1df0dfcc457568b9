#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/shell/ProfileBackend.h"

struct sqlite3;

namespace shell {

// The embedded backend: one SQLite database (WAL, full sync) in the client's data directory. Every request is
// one transaction, committed before `done` runs, so an acknowledged change survives a crash.
class SqliteProfileBackend : public ProfileBackend {
public:
    // Opens or creates the database; on failure returns null and fills `error`.
    static std::unique_ptr<SqliteProfileBackend> Open(const std::string& path, std::string& error);
    ~SqliteProfileBackend() override;

    void Load(const ProfileDefaults& defaults, Done done) override;
    void AddCoins(int64_t n, const CoinTag& tag, Done done) override;
    void SubtractCoins(int64_t n, const CoinTag& tag, Done done) override;
    void UpdateUserData(const std::map<std::string, std::string>& data, Done done) override;
    void UpdateStatistics(const std::map<std::string, int64_t>& increments, Done done) override;

private:
    explicit SqliteProfileBackend(sqlite3* db);
    struct Statements;
    bool Prepare(std::string& error);
    bool Exec(const char* sql, std::string& error);
    // Whether the database has the profile table; false with `error` set when it cannot even be read.
    bool HasProfileTable(std::string& error);
    bool ReadProfile(Profile& out, std::string& error);
    Result Finish(bool ok, std::string error);
    // Runs one request as one transaction: begins it, runs `body` (false with an error text when the request
    // fails) and hands `done` the result once it is committed or rolled back.
    void InTransaction(const Done& done, const std::function<bool(std::string& error)>& body);

    sqlite3* db_;
    std::unique_ptr<Statements> st_;
    std::string profileId_;
};

}  // namespace shell

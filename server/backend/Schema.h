#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "server/backend/Database.h"

namespace backend {

// Creates the service's tables when they are missing. A SQLite file that holds a profile of the older
// client (tables profile, user_data, statistics) gets that profile as an unclaimed player, coins, user data
// and statistics included, with its opening balance as the first ledger row; the old tables stay as they
// are.
// Before the tables are made, an existing SQLite store is checked; a store that fails the check is refused
// (SchemaError) and not changed.
void PrepareSchema(Database& db, int64_t nowMs);

class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an existing SQLite store holds. `problem` is empty when the service can use it: no tables yet, the
// service's tables with whole balances, or an older client's profile not yet taken over (`olderProfile`).
// With `wholeLedger`, each balance must also be the sum of its ledger (a scan of the whole ledger).
struct StoreCheck {
    std::string problem;
    bool olderProfile = false;
};
StoreCheck CheckSqliteStore(Connection& c, bool wholeLedger);

}  // namespace backend

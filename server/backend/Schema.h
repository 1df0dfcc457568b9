#pragma once

#include <cstdint>

#include "server/backend/Database.h"

namespace backend {

// Creates the service's tables when they are missing. A SQLite file that holds a profile of the older
// client (tables profile, user_data, statistics) gets that profile as an unclaimed player, coins, user data
// and statistics included, with its opening balance as the first ledger row; the old tables stay as they
// are.
void PrepareSchema(Database& db, int64_t nowMs);

}  // namespace backend

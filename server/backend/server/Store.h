#pragma once

#include <memory>
#include <string>

#include "server/backend/Database.h"

namespace backend {

// The server's store from its address: SQLite ("sqlite:PATH" or a path) or PostgreSQL ("postgresql://..." or
// "postgres://...", a pool of `connections`); null with a message when it cannot be opened.
std::unique_ptr<Database> OpenStore(const std::string& url, std::string& error, int connections = 8);

std::unique_ptr<Connection> OpenPostgres(const std::string& url, std::string& error);

}  // namespace backend

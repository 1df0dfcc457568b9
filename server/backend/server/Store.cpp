#include "server/backend/server/Store.h"

#include <vector>

namespace backend {

std::unique_ptr<Database> OpenStore(const std::string& url, std::string& error, int connections) {
    if (!IsPostgresUrl(url)) {
        return Database::Open(url, error);
    }
    std::vector<std::unique_ptr<Connection>> pool;
    for (int i = 0; i < (connections < 1 ? 1 : connections); ++i) {
        auto c = OpenPostgres(url, error);
        if (!c) {
            return nullptr;
        }
        pool.push_back(std::move(c));
    }
    return Database::Over(Dialect::Postgres, std::move(pool));
}

}  // namespace backend

#include "server/backend/Database.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace backend {

std::string SqlResult::Text(size_t row, size_t col) const {
    const auto& v = rows.at(row).at(col);
    return v ? *v : std::string();
}

int64_t SqlResult::Int(size_t row, size_t col) const {
    const auto& v = rows.at(row).at(col);
    return v ? std::stoll(*v) : 0;
}

bool IsPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> Database::Open(const std::string& url, std::string& error) {
    if (IsPostgresUrl(url)) {
        error = "this program keeps its store in SQLite only; PostgreSQL is for boardgames-server";
        return nullptr;
    }
    const std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    auto c = OpenSqlite(path, error);
    if (!c) {
        return nullptr;
    }
    std::vector<std::unique_ptr<Connection>> pool;
    pool.push_back(std::move(c));
    return Over(Dialect::Sqlite, std::move(pool));
}

std::unique_ptr<Database> Database::Over(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool) {
    if (pool.empty() || (dialect == Dialect::Sqlite && pool.size() != 1)) {
        throw std::invalid_argument("a store needs one SQLite connection or a pool of PostgreSQL ones");
    }
    return std::unique_ptr<Database>(new Database(dialect, std::move(pool)));
}

Database::Database(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool)
    : dialect_(dialect), free_(std::move(pool)) {
    if (dialect_ == Dialect::Sqlite) {
        single_ = std::move(free_.front());
        free_.clear();
    }
}

Database::~Database() = default;

std::unique_ptr<Connection> Database::Take() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !free_.empty(); });
    auto c = std::move(free_.back());
    free_.pop_back();
    return c;
}

void Database::Give(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(c));
    }
    available_.notify_one();
}

void Database::Transaction(const std::function<void(Connection&)>& body) {
    if (single_) {
        GroupedTransaction(body);
    } else {
        PooledTransaction(body);
    }
}

void Database::GroupedTransaction(const std::function<void(Connection&)>& body) {
    constexpr int kMostInGroup = 64;
    Connection& c = *single_;
    std::unique_lock lock(groupMutex_);
    ++waiting_;
    groupChanged_.wait(lock, [this] { return !connectionBusy_; });
    --waiting_;
    connectionBusy_ = true;
    const uint64_t group = group_;
    std::exception_ptr failure;
    lock.unlock();
    try {
        if (!groupOpen_) {
            c.Begin();
            groupOpen_ = true;
        }
        c.Script("SAVEPOINT request");
        try {
            body(c);
            c.Script("RELEASE request");
        } catch (...) {
            failure = std::current_exception();
            c.Script("ROLLBACK TO request");
            c.Script("RELEASE request");
        }
    } catch (...) {
        // The group's transaction itself failed: nothing of it stays.
        failure = failure ? failure : std::current_exception();
        try {
            c.Rollback();
        } catch (const SqlError&) {
        }
        lock.lock();
        groupOpen_ = false;
        failedGroups_[group] = "the store failed";
        committedGroup_ = group;
        group_ = group + 1;
        groupSize_ = 0;
        connectionBusy_ = false;
        groupChanged_.notify_all();
        std::rethrow_exception(failure);
    }
    lock.lock();
    ++groupSize_;
    if (waiting_ > 0 && groupSize_ < kMostInGroup) {
        // Someone else adds to this group and commits it, or hands it on.
        connectionBusy_ = false;
        groupChanged_.notify_all();
        if (failure) {
            std::rethrow_exception(failure);  // rolled back already; the group's commit is not needed
        }
        groupChanged_.wait(lock, [&] { return committedGroup_ >= group; });
    } else {
        lock.unlock();
        std::string error;
        try {
            c.Commit();
        } catch (const SqlError& e) {
            error = e.what();
            try {
                c.Rollback();
            } catch (const SqlError&) {
            }
        }
        lock.lock();
        if (!error.empty()) {
            failedGroups_[group] = error;
        }
        groupOpen_ = false;
        groupSize_ = 0;
        committedGroup_ = group;
        group_ = group + 1;
        connectionBusy_ = false;
        groupChanged_.notify_all();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    auto it = failedGroups_.find(group);
    if (it != failedGroups_.end()) {
        const std::string error = it->second;
        failedGroups_.erase(failedGroups_.begin(),
                            failedGroups_.upper_bound(committedGroup_ > 1000 ? committedGroup_ - 1000 : 0));
        throw SqlError("commit failed: " + error);
    }
}

void Database::PooledTransaction(const std::function<void(Connection&)>& body) {
    constexpr int kAttempts = 8;
    std::unique_ptr<Connection> c = Take();
    struct GiveBack {
        Database& db;
        std::unique_ptr<Connection>& c;
        ~GiveBack() { db.Give(std::move(c)); }
    } giveBack{*this, c};
    for (int attempt = 1;; ++attempt) {
        try {
            c->Begin();
            body(*c);
            c->Commit();
            return;
        } catch (const SqlError& e) {
            try {
                c->Rollback();
            } catch (const SqlError&) {
            }
            if (!e.retry || attempt == kAttempts) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
        } catch (...) {
            try {
                c->Rollback();
            } catch (const SqlError&) {
            }
            throw;
        }
    }
}

}  // namespace backend

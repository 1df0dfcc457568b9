#include "server/backend/Database.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <iterator>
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

// SQLite's writer thread. Requests queue up while a batch commits; the next batch takes them all (up to a
// limit), runs each as a savepoint of one transaction and commits once, so one sync to disk serves many
// requests. Each request is answered after the commit that holds it. One thread owns the connection, so no
// request waits for another to hand it on.
class Database::Writer {
public:
    explicit Writer(std::unique_ptr<Connection> c) : c_(std::move(c)), thread_([this] { Loop(); }) {}

    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_one();
        thread_.join();
    }

    void Run(const std::function<void(Connection&)>& body) {
        Job job{&body, {}};
        std::future<void> done = job.done.get_future();
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
            wake = idle_;
        }
        if (wake) {
            queued_.notify_one();
        }
        done.get();  // rethrows the request's own failure
    }

private:
    struct Job {
        const std::function<void(Connection&)>* body;
        std::promise<void> done;
    };
    static constexpr size_t kMostInBatch = 256;

    void Loop() {
        std::vector<Job> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                idle_ = true;
                queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                idle_ = false;
                if (queue_.empty()) {
                    return;  // stopping, and every queued request answered
                }
                const size_t n = std::min(queue_.size(), kMostInBatch);
                std::move(queue_.begin(), queue_.begin() + long(n), std::back_inserter(batch));
                queue_.erase(queue_.begin(), queue_.begin() + long(n));
            }
            std::vector<std::exception_ptr> failures = Commit(batch);
            for (size_t i = 0; i < batch.size(); ++i) {
                if (failures[i]) {
                    batch[i].done.set_exception(failures[i]);
                } else {
                    batch[i].done.set_value();
                }
            }
            batch.clear();
        }
    }

    // Runs the batch in one transaction; what each request failed with (null: committed).
    std::vector<std::exception_ptr> Commit(std::vector<Job>& batch) {
        std::vector<std::exception_ptr> failures(batch.size());
        Connection& c = *c_;
        for (;;) {
            try {
                c.Begin();
            } catch (...) {
                for (auto& f : failures) {
                    f = f ? f : std::current_exception();
                }
                return failures;
            }
            // A failure that takes the whole transaction with it (the store's own, not a refused request's)
            // fails only the request that met it; the others of the batch run again in a new transaction.
            bool broken = false;
            for (size_t i = 0; i < batch.size() && !broken; ++i) {
                if (failures[i]) {
                    continue;
                }
                try {
                    c.Script("SAVEPOINT request");
                } catch (...) {
                    failures[i] = std::current_exception();
                    broken = true;
                    break;
                }
                try {
                    (*batch[i].body)(c);
                    c.Script("RELEASE request");
                } catch (...) {
                    failures[i] = std::current_exception();
                    try {
                        c.Script("ROLLBACK TO request");
                        c.Script("RELEASE request");
                    } catch (...) {
                        broken = true;
                    }
                }
            }
            if (broken) {
                RollbackQuietly();
                continue;
            }
            try {
                c.Commit();
            } catch (const SqlError& e) {
                RollbackQuietly();
                const auto failure =
                    std::make_exception_ptr(SqlError(std::string("commit failed: ") + e.what()));
                for (auto& f : failures) {
                    f = f ? f : failure;
                }
            }
            return failures;
        }
    }

    void RollbackQuietly() {
        try {
            c_->Rollback();
        } catch (const SqlError&) {
        }
    }

    std::unique_ptr<Connection> c_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> queue_;
    bool idle_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is ready
};

std::unique_ptr<Database> Database::Over(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool) {
    if (pool.empty() || (dialect == Dialect::Sqlite && pool.size() != 1)) {
        throw std::invalid_argument("a store needs one SQLite connection or a pool of PostgreSQL ones");
    }
    return std::unique_ptr<Database>(new Database(dialect, std::move(pool)));
}

Database::Database(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool)
    : dialect_(dialect), free_(std::move(pool)) {
    if (dialect_ == Dialect::Sqlite) {
        writer_ = std::make_unique<Writer>(std::move(free_.front()));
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
    if (writer_) {
        writer_->Run(body);
    } else {
        PooledTransaction(body);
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

#include "server/backend/Database.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace backend {

// NULL and an empty text look the same here; IsNull tells them apart. A row or column out of range
// throws.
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

// SQLite's writer thread. Requests queue up while it is busy; when it comes free it takes them all (up to a
// limit) as its next batch, runs each as a savepoint of one transaction and commits once. Each request is
// answered after the commit that holds it. The thread owns the connection, so no request waits for another
// to hand it on.
class Database::Writer {
public:
    explicit Writer(std::unique_ptr<Connection> c) : c_(std::move(c)), thread_([this] { Loop(*c_); }) {}

    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_one();
        thread_.join();
    }

    void Run(const std::function<void(Connection&)>& body) {
        Job job{&body, {}, 0};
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
        int attempts;
    };
    // What became of each request of a batch: its failure (null: committed) and whether to run it again.
    struct Outcome {
        std::exception_ptr failure;
        bool again = false;
    };
    static constexpr int kAttempts = 8;
    static constexpr size_t kMostInBatch = 256;

    void Loop(Connection& c) {
        std::deque<Job> again;  // requests the store asked to run again, each alone
        std::vector<Job> batch;
        for (;;) {
            if (!again.empty()) {
                batch.push_back(std::move(again.front()));
                again.pop_front();
                std::this_thread::sleep_for(std::chrono::milliseconds(batch.front().attempts));
            } else {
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
            const std::vector<Outcome> outcomes = Commit(c, batch);
            for (size_t i = 0; i < batch.size(); ++i) {
                if (outcomes[i].again && ++batch[i].attempts < kAttempts) {
                    again.push_back(std::move(batch[i]));
                } else if (outcomes[i].failure) {
                    batch[i].done.set_exception(outcomes[i].failure);
                } else {
                    batch[i].done.set_value();
                }
            }
            batch.clear();
        }
    }

    static bool AskedToRetry(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const SqlError& e) {
            return e.retry;
        } catch (...) {
            return false;
        }
    }

    // Runs the batch in one transaction.
    static std::vector<Outcome> Commit(Connection& c, std::vector<Job>& batch) {
        std::vector<Outcome> outcomes(batch.size());
        auto failRest = [&](const std::exception_ptr& failure) {
            const bool again = AskedToRetry(failure);
            for (auto& o : outcomes) {
                if (!o.failure) {
                    o = {failure, again};
                }
            }
        };
        for (;;) {
            try {
                c.Begin();
            } catch (...) {
                failRest(std::current_exception());
                return outcomes;
            }
            if (batch.size() == 1) {  // alone: no savepoint needed
                try {
                    (*batch[0].body)(c);
                } catch (...) {
                    outcomes[0] = {std::current_exception(), AskedToRetry(std::current_exception())};
                    RollbackQuietly(c);
                    return outcomes;
                }
            }
            // A failure that takes the whole transaction with it (the store's own, not a refused request's)
            // fails only the request that met it; the others of the batch run again in a new transaction.
            bool broken = false;
            for (size_t i = 0; i < batch.size() && batch.size() > 1 && !broken; ++i) {
                if (outcomes[i].failure) {
                    continue;
                }
                try {
                    c.Send("SAVEPOINT request");
                    (*batch[i].body)(c);
                    c.Run("RELEASE request");  // and what the request left to send: its errors are its own
                } catch (...) {
                    outcomes[i] = {std::current_exception(), AskedToRetry(std::current_exception())};
                    try {
                        c.Run("ROLLBACK TO request");
                        c.Send("RELEASE request");
                    } catch (...) {
                        broken = true;
                    }
                }
            }
            if (broken) {
                RollbackQuietly(c);
                continue;
            }
            try {
                c.Commit();
            } catch (const SqlError& e) {
                RollbackQuietly(c);
                failRest(
                    std::make_exception_ptr(SqlError(std::string("commit failed: ") + e.what(), e.retry)));
            }
            return outcomes;
        }
    }

    static void RollbackQuietly(Connection& c) {
        try {
            c.Rollback();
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

Database::Database(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool) : dialect_(dialect) {
    if (dialect_ == Dialect::Sqlite) {
        writer_ = std::make_unique<Writer>(std::move(pool.front()));
    } else {
        free_ = std::move(pool);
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
    // Returns the connection to the pool on every way out, exceptions included.
    struct GiveBack {
        Database& db;
        std::unique_ptr<Connection>& c;
        ~GiveBack() { db.Give(std::move(c)); }
    } giveBack{*this, c};
    // The body may run up to eight times, so effects outside the transaction would repeat. The
    // pauses grow from 1 to 7 ms; errors other than a retryable SqlError go straight to the
    // caller.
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

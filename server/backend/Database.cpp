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

// The writer threads. Requests queue up while the writers are busy; a writer that comes free takes them all
// (up to a limit) as its next batch, runs each as a savepoint of one transaction and commits once. Each
// request is answered after the commit that holds it. A writer owns its connection, so no request waits for
// another to hand one on.
class Database::Writers {
public:
    Writers(std::vector<std::unique_ptr<Connection>> connections, size_t mostInBatch)
        : connections_(std::move(connections)), mostInBatch_(mostInBatch) {
        for (auto& c : connections_) {
            threads_.emplace_back([this, &c] { Loop(*c); });
        }
    }

    ~Writers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        for (auto& t : threads_) {
            t.join();
        }
    }

    void Run(const std::function<void(Connection&)>& body) {
        Job job{&body, {}, 0};
        std::future<void> done = job.done.get_future();
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
            wake = idle_ > 0;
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
                ++idle_;
                queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                --idle_;
                if (queue_.empty()) {
                    return;  // stopping, and every queued request answered
                }
                const size_t n = std::min(queue_.size(), mostInBatch_);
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
            // A failure that takes the whole transaction with it (the store's own, not a refused request's)
            // fails only the request that met it; the others of the batch run again in a new transaction.
            bool broken = false;
            for (size_t i = 0; i < batch.size() && !broken; ++i) {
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

    std::vector<std::unique_ptr<Connection>> connections_;
    const size_t mostInBatch_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> queue_;
    int idle_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

std::unique_ptr<Database> Database::Over(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool) {
    if (pool.empty() || (dialect == Dialect::Sqlite && pool.size() != 1)) {
        throw std::invalid_argument("a store needs one SQLite connection or a pool of PostgreSQL ones");
    }
    return std::unique_ptr<Database>(new Database(dialect, std::move(pool)));
}

Database::Database(Dialect dialect, std::vector<std::unique_ptr<Connection>> pool) : dialect_(dialect) {
    // PostgreSQL's batches are smaller: a batch holds the row locks of all its requests until it commits.
    writers_ = std::make_unique<Writers>(std::move(pool), dialect == Dialect::Sqlite ? 256 : 32);
}

Database::~Database() = default;

void Database::Transaction(const std::function<void(Connection&)>& body) {
    writers_->Run(body);
}

}  // namespace backend

// The store's transactions under many threads with faults injected: a request that fails inside a batch
// fails alone and the others commit; a process killed in the middle keeps every change it answered.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/backend/BackendFixture.h"

namespace backendtest {
namespace {

using backend::Connection;
using backend::Database;

enum class Fault { None, DuplicateKey, HeldDuplicateKey, BadStatement, Thrown, TransactionGone };

// One request: its own row and a step of the shared counter, then the fault, which must undo both.
void Request(Connection& c, const std::string& key, Fault fault) {
    c.Run("INSERT INTO stress (k) VALUES ($1)", {key});
    c.Send("UPDATE counter SET n = n + 1 WHERE id = 1");
    switch (fault) {
        case Fault::None:
            return;
        case Fault::DuplicateKey:
            c.Run("INSERT INTO stress (k) VALUES ('taken')");
            return;
        case Fault::HeldDuplicateKey:  // its error comes out of the commit on a store that holds it
            c.Send("INSERT INTO stress (k) VALUES ('taken')");
            return;
        case Fault::BadStatement:
            c.Run("SELECT no_such_column FROM stress");
            return;
        case Fault::Thrown:
            throw std::runtime_error("refused by its handler");
        case Fault::TransactionGone:  // the store's transaction ends under it
            c.Script("ROLLBACK");
            throw std::runtime_error("the transaction is gone");
    }
}

constexpr Fault kFaults[] = {Fault::DuplicateKey, Fault::HeldDuplicateKey, Fault::BadStatement, Fault::Thrown,
                             Fault::TransactionGone};

// Every fifth request of a thread fails, each kind of fault in turn.
Fault FaultOf(int thread, int i) {
    return (i + thread) % 5 == 0 ? kFaults[size_t(i / 5 + thread) % std::size(kFaults)] : Fault::None;
}

void CreateTables(Database& db) {
    db.Transaction([](Connection& c) {
        c.Script(
            "CREATE TABLE stress (k TEXT PRIMARY KEY);"
            "CREATE TABLE counter (id INTEGER PRIMARY KEY, n INTEGER NOT NULL);"
            "INSERT INTO counter (id, n) VALUES (1, 0);"
            "INSERT INTO stress (k) VALUES ('taken')");
    });
}

std::set<std::string> Keys(Database& db) {
    std::set<std::string> keys;
    db.Transaction([&](Connection& c) {
        const backend::SqlResult r = c.Run("SELECT k FROM stress WHERE k <> 'taken'");
        for (size_t i = 0; i < r.rows.size(); ++i) {
            keys.insert(r.Text(i, 0));
        }
    });
    return keys;
}

int64_t Counter(Database& db) {
    int64_t n = 0;
    db.Transaction([&](Connection& c) { n = c.Run("SELECT n FROM counter WHERE id = 1").Int(0, 0); });
    return n;
}

// A fresh store of the parameter's kind with the tables of the requests above, on a pool of 8 connections.
class TransactionStressTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const std::string url = FreshStore(GetParam());
        if (url.empty()) {
            GTEST_SKIP() << "no PostgreSQL for this test: run it under scripts/with-postgres.sh";
        }
        std::string error;
        db_ = backend::OpenStore(url, error, 8);
        ASSERT_TRUE(db_) << error;
        CreateTables(*db_);
    }
    std::unique_ptr<Database> db_;
};

TEST_P(TransactionStressTest, AFailingRequestFailsAloneAndTheOthersOfItsBatchCommit) {
    Database* db = db_.get();

    constexpr int kThreads = 32, kEach = 100;
    std::mutex mutex;
    std::set<std::string> committed, failed, wrong;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string key = std::to_string(t) + "-" + std::to_string(i);
                const Fault fault = FaultOf(t, i);
                bool threw = false;
                try {
                    db->Transaction([&](Connection& c) { Request(c, key, fault); });
                } catch (const std::exception&) {
                    threw = true;
                }
                std::lock_guard lock(mutex);
                if (threw != (fault != Fault::None)) {
                    wrong.insert(key);
                }
                (threw ? failed : committed).insert(key);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " requests failed without a fault or passed with one, e.g. "
                               << *wrong.begin();
    EXPECT_EQ(failed.size(), size_t(kThreads * kEach / 5));
    EXPECT_EQ(Keys(*db), committed) << "the store holds exactly the requests that were answered as committed";
    EXPECT_EQ(Counter(*db), int64_t(committed.size())) << "a failed request left its step of the counter";
}

TEST_P(TransactionStressTest, ARequestTheStoreAsksToRetryRunsAgainAndCountsOnce) {
    Database* db = db_.get();
    constexpr int kThreads = 16;
    std::atomic<int> runs{0};
    std::atomic<int> refusedForGood{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            int attempts = 0;
            // Thread 0 is asked to retry every time: it gives up after a few runs with the store's error.
            const int failFirst = t == 0 ? 1000 : t % 3;
            try {
                db->Transaction([&](Connection& c) {
                    ++runs;
                    Request(c, "retry-" + std::to_string(t), Fault::None);
                    if (attempts++ < failFirst) {
                        throw backend::SqlError("could not serialize access", true);
                    }
                });
            } catch (const backend::SqlError& e) {
                EXPECT_TRUE(e.retry);
                ++refusedForGood;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(refusedForGood.load(), 1);
    EXPECT_EQ(Keys(*db).size(), size_t(kThreads - 1));
    EXPECT_EQ(Counter(*db), kThreads - 1) << "a request that ran again counted more than once";
    EXPECT_LT(runs.load(), 1000) << "the store kept running a request that never succeeds";
}

INSTANTIATE_TEST_SUITE_P(Stores, TransactionStressTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// A child process sends requests from many threads, some of them failing, and reports each one its store
// answered; it is killed with SIGKILL in the middle. Every change it answered is in the file afterwards.
TEST(SqliteWriterKillTest, AKillInTheMiddleLosesNoAnsweredChange) {
    const std::string url = FreshStore("sqlite");
    {
        std::string error;
        auto db = Database::Open(url, error);
        ASSERT_TRUE(db) << error;
        CreateTables(*db);
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string error;
        auto db = Database::Open(url, error);
        if (!db) {
            ::_exit(3);
        }
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0;; ++i) {
                    const std::string key = std::to_string(t) + "-" + std::to_string(i);
                    const Fault fault = FaultOf(t, i);
                    std::string line;
                    try {
                        db->Transaction([&](Connection& c) { Request(c, key, fault); });
                        line = "ok " + key + "\n";
                    } catch (const std::exception&) {
                        line = "failed " + key + "\n";
                    }
                    // Short lines: each write to the pipe arrives whole.
                    if (::write(pipeFds[1], line.data(), line.size()) != ssize_t(line.size())) {
                        ::_exit(4);
                    }
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    FILE* answers = ::fdopen(pipeFds[0], "r");
    ASSERT_NE(answers, nullptr);
    std::set<std::string> committed, failed;
    char line[256];
    auto readLine = [&] {
        if (!std::fgets(line, sizeof line, answers)) {
            return false;
        }
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        if (text.rfind("ok ", 0) == 0) {
            committed.insert(text.substr(3));
        } else if (text.rfind("failed ", 0) == 0) {
            failed.insert(text.substr(7));
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (committed.size() < 3000 && std::chrono::steady_clock::now() < deadline && readLine()) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (readLine()) {  // what it answered before it died
    }
    std::fclose(answers);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
    ASSERT_GE(committed.size(), 3000u) << "the child answered too little before the deadline";
    ASSERT_FALSE(failed.empty());

    std::string error;
    auto db = Database::Open(url, error);
    ASSERT_TRUE(db) << error;
    const std::set<std::string> stored = Keys(*db);
    std::vector<std::string> lost, kept;
    std::set_difference(committed.begin(), committed.end(), stored.begin(), stored.end(),
                        std::back_inserter(lost));
    std::set_intersection(failed.begin(), failed.end(), stored.begin(), stored.end(),
                          std::back_inserter(kept));
    EXPECT_TRUE(lost.empty()) << lost.size() << " answered changes are lost, e.g. " << lost.front();
    EXPECT_TRUE(kept.empty()) << kept.size() << " failed requests left their change, e.g. " << kept.front();
    // Requests in flight when it died may or may not be there, but the counter agrees with the rows.
    EXPECT_EQ(Counter(*db), int64_t(stored.size()));
    db->Transaction([](Connection& c) { EXPECT_EQ(c.Run("PRAGMA integrity_check").Text(0, 0), "ok"); });
}

}  // namespace
}  // namespace backendtest

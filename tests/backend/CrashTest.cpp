// kill -9 of the server in the middle of a burst of coin requests: every acknowledged change is in the store
// after the restart, and each ledger sums to its balance.
#include <mutex>
#include <set>

#include "tests/backend/ServerProcess.h"

namespace backendtest {
namespace {

// Eight threads, each with its own client object, send coin changes until the server is killed
// under them, and then a second server opens the same database and directory. Two maps keyed by
// player id and guarded by one mutex carry the evidence: request ids that were sent, and those
// answered with 200. After the restart the ledger must hold the acknowledged ids and no request id
// that was not sent. A request whose answer was lost may be stored or not; both outcomes pass.
class CrashTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CrashTest, AcknowledgedCoinChangesSurviveAKill) {
    const std::string database = FreshStore(GetParam());
    if (database.empty()) {
        GTEST_SKIP() << "no PostgreSQL for this test: run it under scripts/with-postgres.sh";
    }
    const std::string dir = TestDir("crash-" + GetParam());
    auto server = std::make_unique<BackendProcess>(database, dir);
    ASSERT_TRUE(server->WaitReady()) << server->Log();

    constexpr int kThreads = 8;
    std::vector<Player> players;
    {
        Api api(server->port);
        players.push_back(api.Login("shared"));  // threads 0-3 share one balance
        for (int t = 4; t < kThreads; ++t) {
            players.push_back(api.Login("own" + std::to_string(t)));
        }
    }
    // Five players serve eight threads: thread 4 maps to players[1] and thread 7 to players[4].
    auto playerOf = [&](int t) { return t < 4 ? players[0] : players[size_t(t - 3)]; };
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> acknowledged;  // player -> request ids
    std::map<std::string, std::set<std::string>> sent;
    std::atomic<int> acks{0}, lost{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Api client(server->port);
            const Player p = playerOf(t);
            // Two requests in a row share a match: i = 6 stakes 10 and i = 7 pays 20 for match 3,
            // so a finished pair adds 10.
            for (int i = 0;; ++i) {
                const std::string match = "crash-" + std::to_string(t) + "-" + std::to_string(i / 2);
                const std::string request = "c" + std::to_string(t) + "-" + std::to_string(i);
                {
                    // Recorded before the request goes out, because a change can be stored
                    // although its answer is lost. The lock is released before the network call,
                    // so the threads' requests overlap.
                    std::lock_guard lock(mutex);
                    sent[p.id].insert(request);
                }
                const Answer a = i % 2 == 0 ? client.Coins(p, -10, "stake", match, request)
                                            : client.Coins(p, 20, "payout", match, request);
                if (a.status == 0) {
                    ++lost;
                    return;  // the server is gone
                }
                ASSERT_EQ(a.status, 200) << a.body.dump();
                ++acks;
                std::lock_guard lock(mutex);
                acknowledged[p.id].insert(request);
            }
        });
    }
    while (acks.load() < 200) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    server->Kill(SIGKILL);
    // After the joins no thread touches sent or acknowledged, so the checks below read them
    // without the mutex.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(lost.load(), kThreads) << "every client was cut off mid-burst";

    server = std::make_unique<BackendProcess>(database, dir);
    ASSERT_TRUE(server->WaitReady()) << server->Log();
    Api api(server->port);
    for (const auto& [player, ids] : acknowledged) {
        SCOPED_TRACE(player);
        const json review = api.Review(player);
        std::set<std::string> stored;
        for (const json& row : review["ledger"]) {
            if (row["request"].is_string()) {
                stored.insert(row["request"].get<std::string>());
                EXPECT_TRUE(sent[player].count(row["request"].get<std::string>())) << "only what was sent";
            }
        }
        for (const std::string& id : ids) {
            EXPECT_TRUE(stored.count(id)) << "acknowledged " << id << " is missing";
        }
        EXPECT_EQ(review["ledgerSum"], review["coins"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, CrashTest, ::testing::Values("sqlite", "postgres"), StoreName);

}  // namespace
}  // namespace backendtest

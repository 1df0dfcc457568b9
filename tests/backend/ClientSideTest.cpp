// The client's side: the profile store on the service over real HTTP (libcurl), the device login, a server
// that is down, and the embedded backend taking over an older profile file.
#include <sys/stat.h>

#include "client/EmbeddedBackend.h"
#include "platform/backend/HttpProfileBackend.h"
#include "platform/backend/PlayerServices.h"
#include "platform/engine/Log.h"
#include "platform/http/CurlClient.h"
#include "platform/shell/ProfileStore.h"
#include "platform/shell/SqliteProfileBackend.h"
#include "tests/backend/ServerProcess.h"

namespace backendtest {
namespace {

using backendclient::BackendSession;
using backendclient::HttpProfileBackend;

// Puts the client's real HTTP stack in front of the running service. Transfers advance and their
// callbacks run while the test pumps curl_, so a test has to go through PumpUntil, Settled or Open
// before it looks at a result that came over the network.
class ClientSideTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        dataDir_ =
            TestDir("client-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The log memory is shared by the whole process. Without this, a line left by an earlier
        // test could satisfy Log::Contains.
        engine::Log::ClearMemory();
    }
    void TearDown() override {
        curl_.reset();  // its kept-alive connections close before the server stops
        BackendTest::TearDown();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port()); }

    // A profile store on the service, as the client opens it.
    bool Open(ProfileStore& store, const std::string& url) {
        // A true result means only that the store got an answer, which may be a failure; callers
        // check loaded() for success. The URL is a parameter so that a test can aim at a port
        // where nothing listens.
        auto session = std::make_shared<BackendSession>(*curl_, url, dataDir_);
        bool answered = false;
        store.Open(std::make_unique<HttpProfileBackend>(session), shell::ProfileDefaults{"Kim", 0},
                   [&](bool, const std::string&) { answered = true; });
        return PumpUntil([&] { return answered; });
    }
    // Tests the condition before waiting, so one that already holds costs nothing, and gives up
    // with false after ms milliseconds. The steady clock keeps the limit independent of changes to
    // the system time.
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            curl_->Wait(10);
        }
        return true;
    }
    // Waits for the requests to end, not to succeed: a refused change settles as well, so the
    // balance or the log has to be checked afterwards.
    bool Settled(ProfileStore& store) {
        return PumpUntil([&] { return store.pendingRequests() == 0; });
    }

    std::unique_ptr<http::CurlClient> curl_ = std::make_unique<http::CurlClient>();
    std::string dataDir_;
};

TEST_P(ClientSideTest, TheStoreLogsInWithItsDeviceAndItsCoinsGoThroughTheService) {
    ProfileStore store;
    ASSERT_TRUE(Open(store, Url()));
    ASSERT_TRUE(store.loaded());
    // The defaults passed in Open hold 0 coins, so 5000 can only have come from the service.
    EXPECT_EQ(store.GetCoins(), 5000);
    EXPECT_EQ(store.GetPlayerName(), "Kim");
    EXPECT_EQ(store.ConnectionLine(), "Online: " + Url());
    struct stat st {};
    ASSERT_EQ(stat((dataDir_ + "/device-secret").c_str(), &st), 0);
    // Only the owner may read or write the device secret. The mask drops the file type bits that
    // st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The token stays empty because Review identifies itself with the operator key.
    const Player me{store.GetPlayerId(), ""};

    store.AddCoins(100, {shell::CoinReason::VideoReward, "", ""});
    // Read before any pumping: the store shows the change first and sends it afterwards. The
    // review below checks that the service came to the same number.
    EXPECT_EQ(store.GetCoins(), 5100) << "shown at once";
    ASSERT_TRUE(Settled(store));
    EXPECT_EQ(api().Review(me.id)["coins"], 5100);

    // A payout the service refuses is taken back and logged.
    store.AddCoins(900, {shell::CoinReason::Payout, "never-staked", ""});
    ASSERT_TRUE(Settled(store));
    // The 900 was refused, so the store has to fall back to 5100 and not stay at 6000.
    EXPECT_EQ(store.GetCoins(), 5100);
    EXPECT_TRUE(
        engine::Log::Contains("Profile request failed (AddCoins 900): POST /coins: HTTP 409 no-stakes"));

    // The payout is made without waiting for the stake's answer, so this relies on the store
    // sending changes in order. 5100 - 100 + 200 gives 5200, and 200 is the most a single staker
    // of 100 may be paid.
    store.SubtractCoins(100, {shell::CoinReason::Stake, "g1", ""});
    store.AddCoins(200, {shell::CoinReason::Payout, "g1", ""});
    store.UpdateUserData({{"GamesPlayed", "1"}});
    store.UpdateStatistics({{"Daily Wins", 1}});
    ASSERT_TRUE(Settled(store));
    const json review = api().Review(me.id);
    EXPECT_EQ(review["coins"], 5200);
    EXPECT_EQ(store.GetCoins(), 5200);
    EXPECT_EQ(review["userData"]["GamesPlayed"], "1");
    EXPECT_EQ(review["statistics"]["Daily Wins"], 1);

    // The same device later: the same player. An expired session is renewed on the way.
    clock_.Advance(40LL * 86400000);
    // A second store on the same data directory finds the same device secret, which is what leads
    // it to the same player.
    ProfileStore again;
    ASSERT_TRUE(Open(again, Url()));
    EXPECT_EQ(again.GetPlayerId(), me.id);
    EXPECT_EQ(again.GetCoins(), 5200);
    // This time the store is already open, so its session runs out between two requests. The
    // subtraction has to survive a renewed login: 5200 - 50 gives 5150.
    clock_.Advance(40LL * 86400000);
    again.SubtractCoins(50, {shell::CoinReason::Unspecified, "", ""});
    ASSERT_TRUE(Settled(again));
    EXPECT_EQ(api().Review(me.id)["coins"], 5150);
}

TEST_P(ClientSideTest, TheStoreReadsTheBalanceAgainWhenAskedAfterAChangeMadeElsewhere) {
    ProfileStore store;
    ASSERT_TRUE(Open(store, Url()));
    ASSERT_EQ(store.GetCoins(), 5000);
    {
        // The same device's login from elsewhere (another store), as the server would change the balance.
        ProfileStore elsewhere;
        ASSERT_TRUE(Open(elsewhere, Url()));
        elsewhere.AddCoins(100, {shell::CoinReason::VideoReward, "", ""});
        ASSERT_TRUE(Settled(elsewhere));
    }
    EXPECT_EQ(store.GetCoins(), 5000) << "nothing told this store yet";
    store.Refresh();
    ASSERT_TRUE(PumpUntil([&] { return store.GetCoins() == 5100; })) << store.GetCoins();
}

// Forwards every request, but the first answer to a coin change is lost on its way back.
class LosingTransport : public http::Transport {
public:
    // Only a reference is kept, so the inner transport must outlive this one.
    explicit LosingTransport(http::Transport& inner) : inner_(inner) {}
    void Send(http::Request request, http::Callback done) override {
        // The request is still forwarded, so the service applies the change and only its answer
        // disappears. lost_ limits this to the first request whose URL contains "/coins"; the
        // repeat gets through.
        const bool lose = request.url.find("/coins") != std::string::npos && !lost_;
        lost_ = lost_ || lose;
        // The decision is captured by value, since lost_ already holds the state for later
        // requests when the answer arrives.
        inner_.Send(std::move(request), [lose, done](const http::Response& r) {
            if (lose) {
                done(http::Response{false, 0, "", "connection reset"});
            } else {
                done(r);
            }
        });
    }
    int pending() const override { return inner_.pending(); }

private:
    http::Transport& inner_;
    bool lost_ = false;
};

TEST_P(ClientSideTest, AChangeWhoseAnswerWasLostIsSentAgainAndAppliedOnce) {
    LosingTransport losing(*curl_);
    auto session = std::make_shared<BackendSession>(losing, Url(), dataDir_);
    ProfileStore store;
    store.Open(std::make_unique<HttpProfileBackend>(session), shell::ProfileDefaults{"Kim", 0});
    ASSERT_TRUE(PumpUntil([&] { return store.loaded(); }));
    store.SubtractCoins(300, {shell::CoinReason::Stake, "lost-answer", ""});
    ASSERT_TRUE(Settled(store));
    // Had the repeat been applied as a new change, the balance would be 4400 and the ledger would
    // have three rows.
    EXPECT_EQ(store.GetCoins(), 4700);
    const json review = api().Review(store.GetPlayerId());
    EXPECT_EQ(review["coins"], 4700);
    EXPECT_EQ(review["ledger"].size(), 2u) << "the start and the stake, once";
}

// Counts the requests on their way at once.
class CountingTransport : public http::Transport {
public:
    explicit CountingTransport(http::Transport& inner) : inner_(inner) {}
    void Send(http::Request request, http::Callback done) override {
        // Counted before the request is passed on, because an inner transport may answer from
        // within Send, as the embedded backend does.
        most = std::max(most, ++inFlight_);
        inner_.Send(std::move(request), [this, done](const http::Response& r) {
            // Has to come before done: the callback may send the next request straight away, and
            // strictly sequential traffic would then be counted as two at once.
            --inFlight_;
            done(r);
        });
    }
    int pending() const override { return inner_.pending(); }
    int most = 0;

private:
    http::Transport& inner_;
    int inFlight_ = 0;
};

TEST_P(ClientSideTest, ProfileRequestsGoOutOneAtATimeInTheOrderMade) {
    // Declared before the session and the store, so it is destroyed after them; they send through
    // it by reference.
    CountingTransport counting(*curl_);
    auto session = std::make_shared<BackendSession>(counting, Url(), dataDir_);
    ProfileStore store;
    store.Open(std::make_unique<HttpProfileBackend>(session), shell::ProfileDefaults{"Kim", 0});
    ASSERT_TRUE(PumpUntil([&] { return store.loaded(); }));
    // A payout overtaking its stake would be refused; a late answer must not overwrite a newer balance.
    for (int game = 0; game < 5; ++game) {
        const std::string match = "ordered-" + std::to_string(game);
        // All fifteen changes are made without pumping in between, so they pile up in the store.
        // Each game nets +100, which takes 5000 to 5500.
        store.SubtractCoins(100, {shell::CoinReason::Stake, match, ""});
        store.UpdateUserData({{"GamesPlayed", std::to_string(game + 1)}});
        store.AddCoins(200, {shell::CoinReason::Payout, match, ""});
    }
    ASSERT_TRUE(Settled(store));
    // The counter was in place before the store opened, so this covers the login and the loading
    // of the profile too.
    EXPECT_EQ(counting.most, 1);
    EXPECT_EQ(store.GetCoins(), 5500);
    EXPECT_EQ(api().Review(store.GetPlayerId())["coins"], 5500);
    EXPECT_EQ(store.GetPlayedGamesCount(), 5);
}

TEST_P(ClientSideTest, AnswersArriveOnlyWhenTheClientIsPolled) {
    ProfileStore store;
    ASSERT_TRUE(Open(store, Url()));
    store.SubtractCoins(10, {});
    // The pause gives any background work time to finish. The count must still be 1, because curl_
    // is not pumped meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(store.pendingRequests(), 1) << "nothing runs between polls";
    ASSERT_TRUE(Settled(store));
}

TEST_P(ClientSideTest, AServerThatIsDownIsLoggedAndShown) {
    // Nothing is expected to listen on a port that was just found free, so connecting fails.
    const std::string down = "http://127.0.0.1:" + std::to_string(FreeTcpPort());
    ProfileStore store;
    // Open succeeds even here, since the failure to connect is itself an answer.
    ASSERT_TRUE(Open(store, down));
    EXPECT_FALSE(store.loaded());
    EXPECT_EQ(store.GetCoins(), 0) << "no balance is made up";
    EXPECT_EQ(store.ConnectionLine(), "Offline: cannot reach " + down);
    EXPECT_TRUE(engine::Log::Contains("Profile could not be loaded: cannot reach the backend at " + down));
    // Without a login the addition cannot be sent, so it must not remain in the shown balance
    // either.
    store.AddCoins(100, {shell::CoinReason::VideoReward, "", ""});
    ASSERT_TRUE(Settled(store));
    EXPECT_EQ(store.GetCoins(), 0);
    EXPECT_TRUE(engine::Log::Contains("Profile request failed (AddCoins 100): not logged in to the backend"));
}

TEST_P(ClientSideTest, TheEmbeddedBackendTakesOverTheOlderProfileFile) {
    const std::string db = dataDir_ + "/profile.db";
    // Kept outside the block below, whose end closes the old store and its file before the
    // embedded backend opens the same path.
    std::string legacyId;
    {
        std::string error;
        ProfileStore old;
        auto legacy = shell::SqliteProfileBackend::Open(db, error);
        ASSERT_TRUE(legacy) << error;
        // 777 and the 23 added next make 800. Neither 800 nor the name "Old" matches the defaults
        // used later, so a new profile made in place of the old one would be noticed.
        old.Open(std::move(legacy), shell::ProfileDefaults{"Old", 777});
        old.AddCoins(23);
        old.UpdateUserData({{"GamesPlayed", "9"}});
        legacyId = old.GetPlayerId();
        ASSERT_EQ(old.GetCoins(), 800);
    }
    std::string error;
    auto embedded = client::EmbeddedBackend::Open(db, 5000, error);
    ASSERT_TRUE(embedded) << error;
    // The first run sees 800 and leaves 900; the second logs in again and must see 900. A takeover
    // repeated at the second login would show up as a wrong balance.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ProfileStore store;
        // The embedded backend itself is the transport here. It answers within the call, so this
        // loop needs no pumping.
        auto session =
            std::make_shared<BackendSession>(*embedded, client::EmbeddedBackend::kBaseUrl, dataDir_);
        store.Open(std::make_unique<HttpProfileBackend>(session), shell::ProfileDefaults{"New", 5000});
        ASSERT_TRUE(store.loaded()) << "the embedded backend answers at once";
        EXPECT_EQ(store.GetPlayerId(), legacyId);
        EXPECT_EQ(store.GetCoins(), 800 + 100 * run);
        EXPECT_EQ(store.GetPlayerName(), "Old");
        EXPECT_EQ(store.GetPlayedGamesCount(), 9);
        store.AddCoins(100, {shell::CoinReason::VideoReward, "", ""});
        EXPECT_EQ(store.pendingRequests(), 0);
        EXPECT_EQ(store.GetCoins(), 900 + 100 * run);
    }
}

// The client side needs one store; the service's own tests run both.
INSTANTIATE_TEST_SUITE_P(Stores, ClientSideTest, ::testing::Values("sqlite"), StoreName);

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

class PlayerServicesTest : public ClientSideTest {
protected:
    void Adjust(backend::ServiceSettings& settings) override { settings.startCoins = 15000; }
};

TEST_P(PlayerServicesTest, TheScreensRequestsReachTheService) {
    ProfileStore store;
    auto session = std::make_shared<backendclient::BackendSession>(*curl_, Url(), dataDir_);
    store.Open(std::make_unique<HttpProfileBackend>(session), shell::ProfileDefaults{"Kim", 0});
    ASSERT_TRUE(PumpUntil([&] { return store.loaded(); }));
    backendclient::PlayerServices services(session);
    const Player other = api().Login("Lee");
    ASSERT_EQ(api().Post("/statistics", json{{"Daily Wins", 2}}, other.token).status, 200);

    bool done = false;
    services.UpdateStatistics({{"Daily Wins", 1}}, [&](bool ok, const std::string& error) {
        EXPECT_TRUE(ok) << error;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));

    std::vector<backendclient::LeaderboardEntry> board;
    done = false;
    services.GetLeaderboard("Daily Wins", 0, 100,
                            [&](bool ok, const auto& entries, const std::string& error) {
                                EXPECT_TRUE(ok) << error;
                                board = entries;
                                done = true;
                            });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].playerId, other.id);
    EXPECT_EQ(board[1].playerId, store.GetPlayerId());
    EXPECT_EQ(board[1].position, 1);

    std::map<std::string, std::string> data;
    done = false;
    services.GetUserData(other.id, [&](bool ok, const auto& d, const std::string&) {
        EXPECT_TRUE(ok);
        data = d;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(data, (std::map<std::string, std::string>{{"PlayerName", "Lee"}}));

    backendclient::Answer history;
    done = false;
    services.SendHistory({"A & B", "C,D"}, 500, 0, [&](const backendclient::Answer& a) {
        history = a;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(history.body["players"], (json{"A & B", "C,D"}));

    // A cash-out the service refuses leaves the balance; an accepted one takes it once, at the server.
    const std::string body = json{
        {"UserID", store.GetPlayerId()},
        {"Name", "Kim"},
        {"Username", "Kim"},
        {"Paypalid", "k@example.org"},
        {"EmailID", "k@example.org"},
        {"Requested_Amount", "$5"},
        {"Redeemed_Points", "45000"},
        {"GamesPlayed", "0"},
        {"4_Player_Wins", "0"},
        {"2_Player_Wins", "0"}}.dump();
    backendclient::Answer cashOut;
    done = false;
    services.CreateRedeem(body, "k1", [&](const backendclient::Answer& a) {
        cashOut = a;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_FALSE(cashOut.ok);
    EXPECT_EQ(cashOut.code, "balance-too-low");
    json accepted = json::parse(body);
    accepted["Requested_Amount"] = "$1";
    accepted["Redeemed_Points"] = "10000";
    done = false;
    services.CreateRedeem(accepted.dump(), "k2", [&](const backendclient::Answer& a) {
        cashOut = a;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_TRUE(cashOut.ok) << cashOut.error;
    store.SubtractCoins(10000, {shell::CoinReason::CashOut, "", ""});
    ASSERT_TRUE(Settled(store));
    EXPECT_EQ(store.GetCoins(), 5000);
    EXPECT_EQ(api().Review(store.GetPlayerId())["coins"], 5000) << "taken once";

    std::vector<std::string> pushed;
    services.StartPush(
        [&](const std::string& from, const std::string& m) { pushed.push_back(from + ":" + m); }, 5);
    ASSERT_EQ(
        api().Send("POST", "/operator/push", R"({"from":"news","message":"hello"})", kOperatorKey).status,
        201);
    ASSERT_TRUE(PumpUntil([&] {
        services.Poll();
        return !pushed.empty();
    }));
    EXPECT_EQ(pushed, (std::vector<std::string>{"news:hello"}));
    services.StopPush();
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerServicesTest, ::testing::Values("sqlite"), StoreName);

}  // namespace
}  // namespace backendtest

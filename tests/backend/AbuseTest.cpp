// A hostile client over raw HTTP against the real port: duplicated keys, offers that are not on the table,
// slow connections, floods of cash-outs and of new devices, parallel races of one key. It mints no coin and
// hides nothing from the operator.
#include <thread>
#include <vector>

#include "assets/CashOutOffers.h"
#include "server/backend/Input.h"
#include "tests/backend/BackendFixture.h"
#include "tests/backend/RawHttp.h"

namespace backendtest {
namespace {

constexpr int64_t kStart = 30000;

class AbuseTest : public BackendTest {
protected:
    void Adjust(backend::ServiceSettings& settings) override {
        settings.startCoins = kStart;
        settings.newDevicesPerAddressHour = 6;
    }
    void AdjustHttp(backend::HttpLimits& limits) override {
        limits.headerSeconds = 1;
        limits.bodySeconds = 1;
        limits.maxConnectionsPerAddress = 40;
    }

    // Every player the operator can page to, each with a ledger that adds up to the balance; the coins of all
    // of them and of their pending cash-outs are no more than they started with.
    void ExpectNothingMintedAndEveryoneListed(size_t players) {
        std::vector<std::string> seen;
        std::string after;
        do {
            const Answer page =
                api().Send("GET", "/operator/players?max=3" + (after.empty() ? "" : "&after=" + after), "",
                           kOperatorKey);
            ASSERT_EQ(page.status, 200) << page.body.dump();
            for (const json& p : page.body["players"]) {
                seen.push_back(p["id"].get<std::string>());
            }
            after = page.body["next"].is_null() ? "" : page.body["next"].get<std::string>();
        } while (!after.empty());
        EXPECT_EQ(seen.size(), players);
        int64_t held = 0;
        for (const json& c : CashOuts("pending", "oldest")) {
            held += c["points"].get<int64_t>();
        }
        int64_t coins = 0;
        for (const std::string& id : seen) {
            const json review = api().Review(id);
            EXPECT_EQ(review["ledgerSum"], review["coins"]) << id;
            coins += review["coins"].get<int64_t>();
        }
        EXPECT_EQ(coins + held, int64_t(players) * kStart);
    }

    // The operator's whole list of cash-outs, page by page.
    std::vector<json> CashOuts(const std::string& status, const std::string& order) {
        std::vector<json> all;
        std::string after;
        do {
            const Answer page = api().Send("GET",
                                           "/operator/cashouts?status=" + status + "&order=" + order +
                                               "&max=100" + (after.empty() ? "" : "&after=" + after),
                                           "", kOperatorKey);
            EXPECT_EQ(page.status, 200) << page.body.dump();
            for (const json& c : page.body["cashouts"]) {
                all.push_back(c);
            }
            after = page.body["next"].is_null() ? "" : page.body["next"].get<std::string>();
        } while (!after.empty());
        return all;
    }
};

json CashOutBody(const Player& p, const std::string& name, const std::string& payout,
                 const std::string& points) {
    return json{{"UserID", p.id},
                {"Name", "Payee"},
                {"Username", name},
                {"Paypalid", "p@example.org"},
                {"EmailID", "p@example.org"},
                {"Requested_Amount", payout},
                {"Redeemed_Points", points},
                {"GamesPlayed", "0"},
                {"4_Player_Wins", "0"},
                {"2_Player_Wins", "0"}};
}

TEST_P(AbuseTest, DuplicatedKeysAreRefusedOnEveryRouteAndChangeNothing) {
    const Player p = api().Login("Mo");
    RawHttp raw(port());
    ASSERT_TRUE(raw.connected());
    struct Case {
        const char* name;
        const char* method;
        const char* target;
        std::string body;
        std::string token;
    };
    const std::string cashOut = CashOutBody(p, "Mo", "$1", "10000").dump();
    const Case cases[] = {
        {"Login", "POST", "/login", R"({"device":")" + std::string(40, 'd') + R"(","device":"x"})", ""},
        {"Coins", "POST", "/coins",
         R"({"amount":100,"reason":"video-reward","request":"r1","amount":100000})", p.token},
        // The table checks the first pair, the store would keep the last.
        {"CashOut", "POST", "/createredeem",
         cashOut.substr(0, cashOut.size() - 1) + R"(,"Redeemed_Points":"1"})", p.token},
        {"UserData", "POST", "/userdata", R"({"PlayerName":"A","PlayerName":"B"})", p.token},
        {"Nested", "POST", "/userdata", R"({"x":"1","y":{"a":1,"a":2}})", p.token},
        {"Statistics", "POST", "/statistics", R"({"Daily Wins":1,"Daily Wins":100})", p.token},
        {"OperatorConfig", "PUT", "/operator/config", R"({"NewVersion":1,"NewVersion":2})", kOperatorKey},
        {"UnknownPath", "POST", "/nowhere", R"({"a":1,"a":1})", p.token},
    };
    const json before = api().Review(p.id);
    const json config = api().Send("GET", "/operator/config", "", kOperatorKey).body;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = raw.Request(c.method, c.target, c.body, c.token);
        EXPECT_EQ(StatusOf(answer), 400) << answer;
        EXPECT_NE(answer.find(R"("error":"duplicate-key")"), std::string::npos) << answer;
    }
    EXPECT_EQ(api().Review(p.id), before);
    EXPECT_EQ(api().Send("GET", "/operator/config", "", kOperatorKey).body, config);
    ExpectNothingMintedAndEveryoneListed(1);
}

TEST_P(AbuseTest, ACashOutIsOneOfTheOffersWithThePlayersOwnProfile) {
    const Player p = api().Login("Mo");
    struct Case {
        const char* name;
        json body;
        int status;
        const char* code;
    };
    json otherName = CashOutBody(p, "Somebody", "$1", "10000");
    json moreGames = CashOutBody(p, "Mo", "$1", "10000");
    moreGames["GamesPlayed"] = "250";
    json moreWins = CashOutBody(p, "Mo", "$1", "10000");
    moreWins["2_Player_Wins"] = "9";
    const Case refused[] = {
        {"AMillionForOne", CashOutBody(p, "Mo", "$1000000", "1"), 400, "not-an-offer"},
        {"OneDollarForOne", CashOutBody(p, "Mo", "$1", "1"), 400, "not-an-offer"},
        {"PayoutOfAnotherRow", CashOutBody(p, "Mo", "$10", "10000"), 400, "not-an-offer"},
        {"PriceWithSpaces", CashOutBody(p, "Mo", "$1", " 10000"), 400, "not-an-offer"},
        {"OtherName", otherName, 409, "not-your-profile"},
        {"MadeUpGames", moreGames, 409, "not-your-profile"},
        {"MadeUpWins", moreWins, 409, "not-your-profile"},
        {"AboveTheBalance", CashOutBody(p, "Mo", "$10", "85000"), 409, "balance-too-low"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const Answer a = api().Post("/createredeem", c.body, p.token);
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        EXPECT_EQ(a.code(), c.code);
    }
    EXPECT_EQ(api().Balance(p), kStart);
    EXPECT_TRUE(CashOuts("all", "oldest").empty());
    // Each refusal is one line of the log, with its code, and nothing of the request's secrets or texts.
    EXPECT_EQ(LogLinesWith("POST /createredeem 400").size(), 4u);
    EXPECT_EQ(LogLinesWith("refused: not-your-profile").size(), 3u);
    EXPECT_TRUE(LogLinesWith(p.token).empty());
    EXPECT_TRUE(LogLinesWith("p@example.org").empty());

    // Every row of the table is accepted as the screen sends it, and kept byte for byte.
    for (const assets::CashOutOffer& offer : assets::kCashOutOffers) {
        SCOPED_TRACE(offer.payout);
        const Player buyer = api().Login("Buyer");
        const std::string body = CashOutBody(buyer, "Buyer", offer.payout, offer.price).dump(1);
        const Answer a = api().Send("POST", "/createredeem", body, buyer.token);
        if (std::stoll(offer.price) > kStart) {
            EXPECT_EQ(a.code(), "balance-too-low");
            continue;
        }
        ASSERT_EQ(a.status, 201) << a.body.dump();
        EXPECT_EQ(CashOuts("pending", "newest").front()["text"], body);
    }
    ExpectNothingMintedAndEveryoneListed(1 + std::size(assets::kCashOutOffers));
}

TEST_P(AbuseTest, AFloodOfCashOutsHidesNoHonestOneFromTheOperator) {
    const Player honest = api().Login("Honest");
    // The flood comes from many players of other addresses, each with the smallest offer it can pay.
    std::vector<Player> flood;
    for (int i = 0; i < 130; ++i) {
        RawHttp raw(port(), ("127.0." + std::to_string(1 + i / 4) + "." + std::to_string(2 + i % 4)).c_str());
        const std::string answer =
            raw.Request("POST", "/login", json{{"device", backend::RandomHex(32)}, {"name", "F"}}.dump());
        ASSERT_EQ(StatusOf(answer), 201) << answer;
        const json body = json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
        flood.push_back({body["player"].get<std::string>(), body["token"].get<std::string>()});
    }
    for (const Player& f : flood) {
        for (int n = 0; n < 4; ++n) {
            const Answer a = api().Post("/createredeem", CashOutBody(f, "F", "INR 100", "12000"), f.token);
            ASSERT_EQ(a.status, n < 2 ? 201 : 409) << a.body.dump();
        }
    }
    ASSERT_EQ(api().Post("/createredeem", CashOutBody(honest, "Honest", "$1", "10000"), honest.token).status,
              201);
    for (const char* order : {"oldest", "newest"}) {
        SCOPED_TRACE(order);
        const std::vector<json> pending = CashOuts("pending", order);
        ASSERT_EQ(pending.size(), 261u);
        const json& honestOne = std::string(order) == "newest" ? pending.front() : pending.back();
        EXPECT_EQ(honestOne["player"], honest.id);
        for (size_t i = 1; i < pending.size(); ++i) {
            EXPECT_EQ(pending[i]["id"] > pending[i - 1]["id"], std::string(order) == "oldest");
        }
    }
    const Answer first = api().Send("GET", "/operator/cashouts?max=100", "", kOperatorKey);
    EXPECT_EQ(first.body["total"], 261);
    EXPECT_EQ(first.body["cashouts"].size(), 100u);
    ExpectNothingMintedAndEveryoneListed(131);
}

TEST_P(AbuseTest, NewDevicesFromOneAddressStopAtTheSettingForTheHour) {
    auto login = [&](const char* from, const std::string& device) {
        RawHttp raw(port(), from);
        return StatusOf(raw.Request("POST", "/login", json{{"device", device}, {"name", "Farm"}}.dump()));
    };
    const std::string kept = backend::RandomHex(32);
    EXPECT_EQ(login("127.0.0.1", kept), 201);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(login("127.0.0.1", backend::RandomHex(32)), 201);
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(login("127.0.0.1", backend::RandomHex(32)), 429);
    }
    EXPECT_EQ(login("127.0.0.1", kept), 200) << "a known device still logs in";
    EXPECT_EQ(login("127.0.0.2", backend::RandomHex(32)), 201) << "another address has its own count";
    ExpectNothingMintedAndEveryoneListed(7);
    clock_.Set(clock_.NowMs() + 3600000);
    EXPECT_EQ(login("127.0.0.1", backend::RandomHex(32)), 201) << "the next hour";
}

TEST_P(AbuseTest, SlowClientsAreCutOffWhileOthersAreAnswered) {
    const Player p = api().Login("Mo");
    // More slow connections from one address than it may hold: the rest are told so and closed at once.
    std::vector<std::unique_ptr<RawHttp>> slow;
    for (int i = 0; i < 60; ++i) {
        slow.push_back(std::make_unique<RawHttp>(port()));
        slow.back()->Send("G");
    }
    EXPECT_EQ(StatusOf(slow.back()->Receive(5)), 429);
    RawHttp honest(port(), "127.0.0.2");
    const auto asked = std::chrono::steady_clock::now();
    const std::string answer = honest.Request("GET", "/profile", "", p.token);
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    // A header trickling in a byte at a time never becomes a request: cut off at its deadline.
    int cut = 0;
    for (int step = 0; step < 40 && cut < int(slow.size()); ++step) {
        cut = 0;
        for (auto& s : slow) {
            bool closed = false;
            if (!s->Send("E") || (s->Receive(0.005, &closed), closed)) {
                ++cut;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(cut, int(slow.size()));
    // So is a body that never comes, and a header that never ends.
    RawHttp body(port());
    body.Send("POST /coins HTTP/1.1\r\nContent-Length: 100\r\nAuthorization: Bearer " + p.token +
              "\r\n\r\n{");
    bool closed = false;
    EXPECT_EQ(StatusOf(body.Receive(10, &closed)), 408);
    RawHttp huge(port());
    huge.Send("GET /profile HTTP/1.1\r\nX: " + std::string(20000, 'a'));
    EXPECT_EQ(StatusOf(huge.Receive(10)), 431);
    RawHttp chunked(port());
    chunked.Send("POST /coins HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\n0\r\n\r\n");
    EXPECT_EQ(StatusOf(chunked.Receive(10)), 411);
    EXPECT_EQ(api().Balance(p), kStart);
}

TEST_P(AbuseTest, ParallelRacesOfOneKeyGiveTheFirstAnswer) {
    constexpr int kThreads = 12;
    auto parallel = [&](const std::function<Answer(Api&)>& send) {
        std::vector<Answer> answers(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                Api own(port());
                answers[size_t(i)] = send(own);
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        return answers;
    };
    const std::string device = backend::RandomHex(32);
    const std::vector<Answer> logins = parallel([&](Api& a) {
        return a.Post("/login", json{{"device", device}, {"name", "Twin"}}, "");
    });
    int created = 0;
    for (const Answer& a : logins) {
        ASSERT_TRUE(a.status == 200 || a.status == 201) << a.status << " " << a.body.dump();
        created += a.status == 201;
        EXPECT_EQ(a.body["player"], logins[0].body["player"]);
    }
    EXPECT_EQ(created, 1);
    const Player p{logins[0].body["player"].get<std::string>(), logins[0].body["token"].get<std::string>()};

    const std::vector<Answer> rewards =
        parallel([&](Api& a) { return a.Coins(p, 100, "video-reward", "", "video-1"); });
    for (const Answer& a : rewards) {
        ASSERT_EQ(a.status, 200) << a.body.dump();
        EXPECT_EQ(a.body["coins"], kStart + 100);
    }
    const std::string body = CashOutBody(p, "Twin", "$1", "10000").dump();
    const std::vector<Answer> cashOuts = parallel([&](Api& a) {
        return a.Send("POST", "/createredeem", body, p.token, {{"Idempotency-Key", "once"}});
    });
    for (const Answer& a : cashOuts) {
        ASSERT_TRUE(a.status == 200 || a.status == 201) << a.status << " " << a.body.dump();
        EXPECT_EQ(a.body["id"], cashOuts[0].body["id"]);
    }
    EXPECT_EQ(api().Balance(p), kStart + 100 - 10000);
    EXPECT_EQ(CashOuts("all", "oldest").size(), 1u);
}

// A player at the balance cap, for the room it leaves for an operator's refusal.
class BalanceCapTest : public AbuseTest {
protected:
    static constexpr int64_t kCap = 1000000000000000;
    void Adjust(backend::ServiceSettings& settings) override {
        AbuseTest::Adjust(settings);
        settings.startCoins = kCap;
    }
};

TEST_P(BalanceCapTest, TheCapCountsPendingCashOutsSoARefusalAlwaysGivesThemBack) {
    const Player p = api().Login("Top");
    const Answer cashOut = api().Post("/createredeem", CashOutBody(p, "Top", "$1", "10000"), p.token);
    ASSERT_EQ(cashOut.status, 201) << cashOut.body.dump();
    const Answer reward = api().Coins(p, 100, "video-reward", "", "v1");
    EXPECT_EQ(reward.code(), "balance-too-high") << "the held coins still count";
    const Answer refused = api().Send("POST", "/operator/cashouts/" + cashOut.body["id"].dump(),
                                      R"({"decision":"refused"})", kOperatorKey);
    EXPECT_EQ(refused.status, 200) << refused.body.dump();
    EXPECT_EQ(api().Balance(p), kCap);
}

// With one staker per match the clients name, a farmed device's coins reach nobody else through one.
class OneStakerMatchTest : public AbuseTest {
protected:
    void Adjust(backend::ServiceSettings& settings) override {
        AbuseTest::Adjust(settings);
        settings.stakersPerClientMatch = 1;
    }
};

TEST_P(OneStakerMatchTest, ANewPlayersCoinsPassToNobodyThroughAMatchTheClientsName) {
    const Player farmed = api().Login("Farmed");
    const Player collector = api().Login("Collector");
    ASSERT_EQ(api().Coins(farmed, -kStart, "stake", "room-shared", "s1").status, 200);
    const Answer second = api().Coins(collector, -1, "stake", "room-shared", "s2");
    EXPECT_EQ(second.status, 409) << second.body.dump();
    EXPECT_EQ(second.code(), "match-taken");
    EXPECT_EQ(api().Coins(collector, 2 * kStart, "payout", "room-shared", "p1").code(), "not-in-match");
    // A game against the computer players, one staker and the house's cover, pays as before.
    EXPECT_EQ(api().Coins(collector, -100, "stake", "house-1", "s3").status, 200);
    EXPECT_EQ(api().Coins(collector, -100, "stake", "house-1", "s4").status, 200) << "the same player again";
    EXPECT_EQ(api().Coins(collector, 400, "payout", "house-1", "p2").status, 200);
    EXPECT_EQ(api().Balance(collector), kStart + 200);
    EXPECT_EQ(api().Balance(farmed), 0);
}

TEST(AddressGroupTest, AnIpv6AddressCountsAsItsNetwork) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"", ""},
        {"not an address", "not an address"},
    };
    for (const auto& [address, group] : cases) {
        EXPECT_EQ(backend::AddressGroup(address), group) << address;
    }
}

BACKEND_STORES(AbuseTest);
BACKEND_STORES(OneStakerMatchTest);
BACKEND_STORES(BalanceCapTest);

}  // namespace
}  // namespace backendtest

// The service's requests through the real HTTP port: bad input, players, statistics and their periods,
// leaderboards, history, cash-out, configuration and push.
#include <chrono>
#include <future>
#include <thread>

#include "assets/CashOutOffers.h"
#include "tests/backend/BackendFixture.h"

namespace backendtest {
namespace {

class ServiceTest : public BackendTest {};

// Players who start with enough coins for the offers.
class ServiceCashOutTest : public BackendTest {
protected:
    void Adjust(backend::ServiceSettings& settings) override { settings.startCoins = 22000; }
};

// A cash-out body of the player "A" logged in with nothing else in the profile; `points` picks the offer.
json RedeemBody(const std::string& userId, const std::string& points, bool paypal = true) {
    std::string payout = "$1";
    for (const assets::CashOutOffer& offer : assets::kCashOutOffers) {
        payout = points == offer.price ? offer.payout : payout;
    }
    json body{{"UserID", userId},           {"Name", "Ann \"the\" Payee"}, {"Username", "A"},
              {"EmailID", "a@example.org"}, {"Requested_Amount", payout},  {"Redeemed_Points", points},
              {"GamesPlayed", "0"},         {"4_Player_Wins", "0"},        {"2_Player_Wins", "0"}};
    body[paypal ? "Paypalid" : "Paytm Number"] = paypal ? "ann@example.org" : "9876543210";
    return body;
}

TEST_P(ServiceTest, BadInputIsAClearErrorAndChangesNothing) {
    const Player p = api().Login("A");
    const Player other = api().Login("B");
    struct Case {
        const char* name;
        std::string method, target, body;
        std::string token;  // "me", "none", "forged"
        int status;
        std::string code;
    };
    const std::string coins = "/coins";
    const std::vector<Case> cases = {
        {"MalformedJson", "POST", coins, "{\"amount\":", "me", 400, "malformed-json"},
        {"NotAnObject", "POST", coins, "[1,2]", "me", 400, "not-an-object"},
        {"AmountAsText", "POST", coins, R"({"amount":"-5","reason":"unspecified","request":"x"})", "me", 400,
         "wrong-type"},
        {"AmountAsFraction", "POST", coins, R"({"amount":-5.5,"reason":"unspecified","request":"x"})", "me",
         400, "wrong-type"},
        {"MissingRequestId", "POST", coins, R"({"amount":-5,"reason":"unspecified"})", "me", 400,
         "missing-key"},
        {"UnknownKey", "POST", coins, R"({"amount":-5,"reason":"unspecified","request":"x","player":"b"})",
         "me", 400, "unknown-key"},
        {"BadRequestId", "POST", coins, R"({"amount":-5,"reason":"unspecified","request":"a b"})", "me", 400,
         "bad-value"},
        {"AmountBeyond64Bits", "POST", coins,
         R"({"amount":18446744073709551615,"reason":"unspecified","request":"x"})", "me", 400,
         "out-of-range"},
        {"OversizedBody", "POST", coins, std::string(70000, ' '), "me", 413, "body-too-large"},
        {"UnknownPath", "GET", "/secret", "", "me", 404, "not-found"},
        {"WrongMethod", "DELETE", coins, "", "me", 405, "method-not-allowed"},
        {"NoToken", "POST", coins, R"({"amount":-5,"reason":"unspecified","request":"x"})", "none", 401,
         "no-token"},
        {"ForgedToken", "POST", coins, R"({"amount":-5,"reason":"unspecified","request":"x"})", "forged", 401,
         "bad-token"},
        {"PlayerOnOperatorPath", "GET", "/operator/players/" + p.id, "", "me", 403, "not-operator"},
        {"UserDataNotAString", "POST", "/userdata", R"({"GamesPlayed":3})", "me", 400, "wrong-type"},
        {"UserDataEmpty", "POST", "/userdata", "{}", "me", 400, "bad-value"},
        {"UnknownStatistic", "POST", "/statistics", R"({"Hourly Wins":1})", "me", 400, "unknown-key"},
        {"NegativeStatistic", "POST", "/statistics", R"({"Daily Wins":-1})", "me", 400, "out-of-range"},
        {"LeaderboardOfNothing", "GET", "/leaderboard?statistic=Yearly%20Wins", "", "me", 400,
         "unknown-statistic"},
        {"LeaderboardTooLong", "GET", "/leaderboard?statistic=Daily%20Wins&max=101", "", "me", 400,
         "bad-parameter"},
        {"HistoryWithoutPrizes", "GET", "/history?players=A", "", "me", 400, "bad-parameter"},
        {"HistoryOnePrize", "GET", "/history?players=A&prizes=5", "", "me", 400, "bad-parameter"},
        {"HistoryBadEscape", "GET", "/history?players=A%2&prizes=5,0", "", "me", 400, "bad-parameter"},
        {"CashOutForAnotherPlayer", "POST", "/createredeem", RedeemBody(other.id, "10000").dump(), "me", 403,
         "not-your-id"},
        {"LoginWithShortSecret", "POST", "/login", R"({"device":"short"})", "none", 400, "bad-value"},
    };
    const json before = api().Review(p.id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string token = c.token == "me" ? p.token : c.token == "forged" ? std::string(64, 'a') : "";
        const Answer a = api().Send(c.method, c.target, c.body, token);
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        EXPECT_EQ(a.code(), c.code);
        EXPECT_TRUE(a.body.is_object() && a.body["message"].is_string()) << "a JSON error with a message";
    }
    const json after = api().Review(p.id);
    EXPECT_EQ(after["coins"], before["coins"]);
    EXPECT_EQ(after["ledger"], before["ledger"]);
    EXPECT_EQ(after["userData"], before["userData"]);
    EXPECT_EQ(after["statistics"], before["statistics"]);
}

TEST_P(ServiceTest, ADeviceLogsInAsItsOwnPlayerAndSeesOthersOnlyInPublic) {
    const std::string device = backend::RandomHex(32);
    const Answer first = api().Post("/login", json{{"device", device}, {"name", "Kim"}}, "");
    ASSERT_EQ(first.status, 201);
    const Answer again = api().Post("/login", json{{"device", device}, {"name", "ignored"}}, "");
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.body["player"], first.body["player"]);
    EXPECT_NE(again.body["token"], first.body["token"]);
    EXPECT_EQ(again.body["profile"]["displayName"], "Kim");
    EXPECT_EQ(again.body["profile"]["coins"], 5000);

    const Player kim{first.body["player"], again.body["token"]};
    const Player lee = api().Login("Lee");
    ASSERT_EQ(api().Post("/userdata", json{{"GamesPlayed", "4"}, {"PlayerName", "Lee2"}}, lee.token).status,
              200);

    const Answer pub = api().Get("/players/" + lee.id, kim.token);
    EXPECT_EQ(pub.status, 200);
    EXPECT_EQ(pub.body["displayName"], "Lee2");
    EXPECT_TRUE(pub.body.contains("statistics"));
    EXPECT_FALSE(pub.body.contains("coins"));
    EXPECT_FALSE(pub.body.contains("userData"));
    const Answer data = api().Get("/userdata/" + lee.id, kim.token);
    EXPECT_EQ(data.body["data"], (json{{"PlayerName", "Lee2"}}));
    const Answer own = api().Get("/userdata/" + lee.id, lee.token);
    EXPECT_EQ(own.body["data"], (json{{"PlayerName", "Lee2"}, {"GamesPlayed", "4"}}));
    EXPECT_EQ(api().Get("/players/nobody", kim.token).status, 404);
    // Both tokens of Kim's device stay valid; the first one is not shown to the other player anywhere.
    EXPECT_EQ(api().Balance(Player{kim.id, first.body["token"]}), 5000);
}

TEST_P(ServiceTest, AnExpiredSessionNeedsANewLogin) {
    const Player p = api().Login("A");
    clock_.Advance(31LL * 86400000);
    EXPECT_EQ(api().Get("/profile", p.token).code(), "bad-token");
}

// Each statistic starts afresh at its own boundary: the UTC day, the ISO week (Monday), the month.
TEST_P(ServiceTest, StatisticsStartAfreshAtTheirPeriodBoundaries) {
    auto at = [](int y, int m, int d, int hh, int mm, int ss) {
        namespace c = std::chrono;
        const c::sys_days date = c::year{y} / c::month{unsigned(m)} / c::day{unsigned(d)};
        return int64_t(c::duration_cast<c::milliseconds>(
                           (date + c::hours(hh) + c::minutes(mm) + c::seconds(ss)).time_since_epoch())
                           .count());
    };
    struct Case {
        const char* name;
        int64_t before;                  // the last second of a period
        int64_t daily, weekly, monthly;  // after the boundary
    };
    const Case cases[] = {
        {"TuesdayToWednesday", at(2027, 2, 2, 23, 59, 59), 0, 1, 1},
        {"SundayToMonday", at(2027, 2, 7, 23, 59, 59), 0, 0, 1},
        {"SundayToMondayAndMonthEnd", at(2027, 2, 28, 23, 59, 59), 0, 0, 0},
        {"WednesdayToThursdayAndMonthEnd", at(2027, 3, 31, 23, 59, 59), 0, 1, 0},
        {"NewYearInsideIsoWeek53", at(2026, 12, 31, 23, 59, 59), 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_.Set(c.before);
        const Player p = api().Login(c.name);
        const json all{{"Daily Wins", 1}, {"Weekly Wins", 1}, {"Monthly Wins", 1}};
        ASSERT_EQ(api().Post("/statistics", all, p.token).status, 200);
        clock_.Advance(999);  // still inside
        const Answer two = api().Post("/statistics", all, p.token);
        EXPECT_EQ(two.body["statistics"], (json{{"Daily Wins", 2}, {"Weekly Wins", 2}, {"Monthly Wins", 2}}));
        clock_.Advance(1);  // the boundary
        const json stats = api().Get("/profile", p.token).body["statistics"];
        EXPECT_EQ(stats["Daily Wins"], 2 * c.daily);
        EXPECT_EQ(stats["Weekly Wins"], 2 * c.weekly);
        EXPECT_EQ(stats["Monthly Wins"], 2 * c.monthly);
        const Answer after = api().Post("/statistics", json{{"Daily Wins", 1}}, p.token);
        EXPECT_EQ(after.body["statistics"]["Daily Wins"], 1);
        // The day's leaderboard holds only the new day.
        const Answer board = api().Get("/leaderboard?statistic=Daily%20Wins", p.token);
        ASSERT_EQ(board.body["entries"].size(), 1u);
        EXPECT_EQ(board.body["entries"][0]["Value"], 1);
    }
}

TEST_P(ServiceTest, LeaderboardOrdersByValueThenByWhoReachedItFirst) {
    const Player a = api().Login("A"), b = api().Login("B"), c = api().Login("C"), d = api().Login("D");
    auto win = [&](const Player& p, int n) {
        ASSERT_EQ(api().Post("/statistics", json{{"Weekly Wins", n}}, p.token).status, 200);
        clock_.Advance(1);
    };
    win(b, 1);
    win(a, 2);  // A reaches 2 first
    win(b, 1);  // B reaches 2 after A
    win(d, 1);
    win(c, 3);
    auto board = [&](const std::string& query) {
        const Answer r = api().Get("/leaderboard?statistic=Weekly%20Wins" + query, a.token);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        std::vector<std::tuple<std::string, int64_t, int64_t>> out;
        for (const json& e : r.body["entries"]) {
            out.emplace_back(e["PlayerId"], e["Value"], e["Position"]);
        }
        return out;
    };
    using Row = std::tuple<std::string, int64_t, int64_t>;
    EXPECT_EQ(board(""), (std::vector<Row>{{c.id, 3, 0}, {a.id, 2, 1}, {b.id, 2, 2}, {d.id, 1, 3}}));
    EXPECT_EQ(board("&start=1&max=2"), (std::vector<Row>{{a.id, 2, 1}, {b.id, 2, 2}}));
    win(a, 1);  // A reaches 3 after C did
    EXPECT_EQ(board("&max=2"), (std::vector<Row>{{c.id, 3, 0}, {a.id, 3, 1}}));
    EXPECT_TRUE(board("&start=10").empty());
}

TEST_P(ServiceTest, LeaderboardListsAtMostAHundred) {
    const Player first = api().Login("P");
    ASSERT_EQ(api().Post("/statistics", json{{"Monthly Wins", 1}}, first.token).status, 200);
    for (int i = 0; i < 104; ++i) {
        const Player p = api().Login("P" + std::to_string(i));
        ASSERT_EQ(api().Post("/statistics", json{{"Monthly Wins", 1 + i % 5}}, p.token).status, 200);
    }
    const Answer r = api().Get("/leaderboard?statistic=Monthly%20Wins&max=100", first.token);
    ASSERT_EQ(r.body["entries"].size(), 100u);
    EXPECT_EQ(r.body["entries"][99]["Position"], 99);
    EXPECT_EQ(r.body["entries"][0]["Value"], 5);
}

TEST_P(ServiceTest, HistoryKeepsEncodedNamesWhole) {
    const Player p = api().Login("A");
    struct Case {
        std::string query;
        json players;
        json prizes;
    };
    const Case cases[] = {
        {"players=A,B&prizes=500,0", {"A", "B"}, {500, 0}},
        {"players=&prizes=100,50", json::array(), {100, 50}},
        {"players=Tom%20%26%20Jerry,x%2Cy,%3Dz&prizes=1,2", {"Tom & Jerry", "x,y", "=z"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Answer a = api().Get("/history?" + c.query, p.token);
        ASSERT_EQ(a.status, 200) << a.body.dump();
        EXPECT_EQ(a.body["players"], c.players);
        EXPECT_EQ(a.body["prizes"], c.prizes);
        EXPECT_EQ(a.body["time"], clock_.NowMs());
    }
}

TEST_P(ServiceTest, AResentStatisticOrHistoryWithItsKeyCountsOnce) {
    const Player p = api().Login("A");
    const httplib::Headers first{{"Idempotency-Key", "win-1"}}, second{{"Idempotency-Key", "win-2"}};
    const std::string win = R"({"Daily Wins":1})";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(api().Send("POST", "/statistics", win, p.token, first).status, 200);
    }
    EXPECT_EQ(api().Send("POST", "/statistics", R"({"Daily Wins":2})", p.token, first).code(),
              "request-reused");
    EXPECT_EQ(api().Send("POST", "/statistics", win, p.token, second).body["statistics"]["Daily Wins"], 2);
    const Answer h1 = api().Send("GET", "/history?players=A&prizes=1,0", "", p.token, first);
    const Answer h2 = api().Send("GET", "/history?players=A&prizes=1,0", "", p.token, first);
    EXPECT_EQ(h1.body["id"], h2.body["id"]);
    EXPECT_EQ(api().Send("POST", "/statistics", win, p.token, {{"Idempotency-Key", "bad key"}}).code(),
              "bad-value");
}

TEST_P(ServiceCashOutTest, CashOutHoldsTheCoinsOnceAndTheOperatorDecides) {
    const Player p = api().Login("A");
    struct Case {
        const char* name;
        json body;
        int status;
        std::string code;
    };
    json extra = RedeemBody(p.id, "10000");
    extra["Note"] = "x";
    json both = RedeemBody(p.id, "10000");
    both["Paytm Number"] = "1";
    json number = RedeemBody(p.id, "10000");
    number["GamesPlayed"] = 3;
    json emptyName = RedeemBody(p.id, "10000");
    emptyName["Name"] = "";
    json missing = RedeemBody(p.id, "10000");
    missing.erase("EmailID");
    const Case refused[] = {
        {"UnknownKey", extra, 400, "unknown-key"},
        {"BothServices", both, 400, "unknown-key"},
        {"NotAString", number, 400, "wrong-type"},
        {"EmptyName", emptyName, 400, "bad-value"},
        {"MissingKey", missing, 400, "missing-key"},
        {"PointsNotWhole", RedeemBody(p.id, "10.5"), 400, "not-an-offer"},
        {"PointsNegative", RedeemBody(p.id, "-100"), 400, "not-an-offer"},
        {"PointsZero", RedeemBody(p.id, "0"), 400, "not-an-offer"},
        {"PointsAboveBalance", RedeemBody(p.id, "45000"), 409, "balance-too-low"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const Answer a = api().Post("/createredeem", c.body, p.token);
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        EXPECT_EQ(a.code(), c.code);
    }
    EXPECT_EQ(api().Balance(p), 22000);

    const httplib::Headers key{{"Idempotency-Key", "cash-1"}};
    const Answer paytm =
        api().Send("POST", "/createredeem", RedeemBody(p.id, "10000", false).dump(), p.token, key);
    ASSERT_EQ(paytm.status, 201) << paytm.body.dump();
    EXPECT_EQ(paytm.body["status"], "pending");
    EXPECT_EQ(paytm.body["coins"], 12000);
    const Answer retry =
        api().Send("POST", "/createredeem", RedeemBody(p.id, "10000", false).dump(), p.token, key);
    EXPECT_EQ(retry.status, 200);
    EXPECT_EQ(retry.body["id"], paytm.body["id"]);
    const Answer paypal = api().Post("/createredeem", RedeemBody(p.id, "12000"), p.token);
    ASSERT_EQ(paypal.status, 201);
    EXPECT_EQ(api().Balance(p), 0);  // the whole balance may be cashed out

    const Answer pending = api().Send("GET", "/operator/cashouts", "", kOperatorKey);
    ASSERT_EQ(pending.body["cashouts"].size(), 2u);
    EXPECT_EQ(pending.body["cashouts"][0]["request"]["Name"], "Ann \"the\" Payee");
    EXPECT_EQ(pending.body["cashouts"][0]["service"], "Paytm");
    const std::string first = std::to_string(paytm.body["id"].get<int64_t>());
    const std::string second = std::to_string(paypal.body["id"].get<int64_t>());
    EXPECT_EQ(
        api().Send("POST", "/operator/cashouts/" + first, R"({"decision":"paid"})", kOperatorKey).status,
        200);
    EXPECT_EQ(
        api().Send("POST", "/operator/cashouts/" + second, R"({"decision":"refused"})", kOperatorKey).status,
        200);
    EXPECT_EQ(
        api().Send("POST", "/operator/cashouts/" + second, R"({"decision":"paid"})", kOperatorKey).code(),
        "already-decided");
    const json review = api().Review(p.id);
    EXPECT_EQ(review["coins"], 12000);  // the refused request's coins came back
    EXPECT_EQ(review["ledgerSum"], 12000);
    EXPECT_EQ(review["ledger"].back()["reason"], "cash-out-refund");
}

TEST_P(ServiceTest, OperatorSetsTheConfigurationPlayersReadIt) {
    const Player p = api().Login("A");
    EXPECT_EQ(api().Get("/config", p.token).body, (json{{"NewVersion", 0}}));
    EXPECT_EQ(api().Send("PUT", "/operator/config", R"({"NewVersion":"1.3"})", kOperatorKey).code(),
              "wrong-type");
    EXPECT_EQ(api().Send("PUT", "/operator/config", R"({"NewVersion":1.3})", p.token).code(), "not-operator");
    ASSERT_EQ(api().Send("PUT", "/operator/config", R"({"NewVersion":1.3,"Motd":"hi"})", kOperatorKey).status,
              200);
    EXPECT_EQ(api().Get("/config", p.token).body, (json{{"NewVersion", 1.3}, {"Motd", "hi"}}));
}

TEST_P(ServiceTest, PushMessagesWaitForTheirPlayerAndAreHandedOutOnce) {
    const Player a = api().Login("A"), b = api().Login("B");
    auto push = [&](const json& body) {
        return api().Send("POST", "/operator/push", body.dump(), kOperatorKey);
    };
    ASSERT_EQ(push({{"to", a.id}, {"from", "support"}, {"message", "for A"}}).status, 201);
    ASSERT_EQ(push({{"from", "news"}, {"message", "for all"}}).status, 201);
    EXPECT_EQ(push({{"to", "nobody"}, {"from", "x"}, {"message", "y"}}).status, 404);

    const json forA = api().Get("/push", a.token).body["messages"];
    ASSERT_EQ(forA.size(), 2u);
    EXPECT_EQ(forA[0]["from"], "support");
    EXPECT_EQ(forA[1]["message"], "for all");
    EXPECT_TRUE(api().Get("/push", a.token).body["messages"].empty());  // collected
    EXPECT_EQ(api().Get("/push", b.token).body["messages"].size(), 1u);

    // A long-poll returns as soon as a message arrives.
    auto waiting = std::async(std::launch::async, [&] {
        Api client(port());
        return client.Get("/push?wait=20", b.token);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(push({{"to", b.id}, {"from", "support"}, {"message", "late"}}).status, 201);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const Answer late = waiting.get();
    ASSERT_EQ(late.body["messages"].size(), 1u);
    EXPECT_EQ(late.body["messages"][0]["message"], "late");
}

BACKEND_STORES(ServiceTest);
BACKEND_STORES(ServiceCashOutTest);

}  // namespace
}  // namespace backendtest

// The player services' screens driven by headless clients, each with its own data directory, against a real
// server: leaderboards, the results window with its history report, cash-out requests, the update panel and
// push messages.
#include "tests/backend/ClientProcess.h"

namespace backendtest {
namespace {

// Each test starts a server on its own SQLite file, prepares a client data directory that points
// to it, and gives a headless client a script with one step per line. An exit code of 0 means that
// the script's checks held; the test then looks at the server's side through the API, mostly with
// the operator key. Who the player is depends on the data directory: a later client started on the
// same one continues as the same player with the same coins.
std::string UrlOf(const BackendProcess& server) {
    return "http://127.0.0.1:" + std::to_string(server.port);
}

// The walk adds one row every two seconds: 58 entries take about two minutes of real time, so the three
// boards are listed by three clients at once.
TEST(PlayerServicesScriptTest, LeaderboardsShowRanksNamesAndTieredPrizesAcrossTheTierEdge) {
    const std::string dir = TestDir("leaderboards");
    // 58 players log in from this machine's one address.
    BackendProcess server("sqlite:" + dir + "/backend.db", dir, {"--new-devices-per-address-hour", "0"});
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    Api api(server.port);
    for (int i = 1; i <= 58; ++i) {
        const std::string name = std::string(i < 10 ? "Player 0" : "Player ") + std::to_string(i);
        const Player p = api.Login(name);
        const int wins = 100 - i;  // at most 100 a request
        const Answer a =
            api.Post("/statistics", json{{"Daily Wins", wins}, {"Weekly Wins", wins}, {"Monthly Wins", wins}},
                     p.token);
        ASSERT_EQ(a.status, 200) << a.body.dump();
    }
    struct Board {
        const char* scene;
        const char* prize1;
        const char* prize57;
        const char* prize58;
    };
    const Board boards[] = {{"DailyLeaderboard", "1000", "10", "5"},
                            {"WeeklyLeaderboard", "10000", "100", "20"},
                            {"MonthlyLeaderboard", "100000", "1000", "200"}};
    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (const Board& b : boards) {
        const std::string data = ClientDataDir(dir, b.scene, UrlOf(server));
        const std::string rows = "Canvas/List/Row";
        clients.push_back(std::make_unique<ClientProcess>(
            data, "wait-backend\nrealtime on\nload " + std::string(b.scene) + "\nwait-active " + rows +
                      "12 40\nwait 1\nscreenshot " + data + "/board.png\nwait-active " + rows +
                      "58 150\nwait 1\n"
                      "expect-text " +
                      rows + "1/Rank 1\nexpect-text " + rows +
                      "1/Name \"Player 01\"\n"
                      "expect-text " +
                      rows + "1/Prize " + b.prize1 + "\nexpect-text " + rows +
                      "2/Name \"Player 02\"\n"
                      "expect-text " +
                      rows + "57/Rank 57\nexpect-text " + rows +
                      "57/Name \"Player 57\"\n"
                      "expect-text " +
                      rows + "57/Prize " + b.prize57 +
                      "\n"
                      "expect-text " +
                      rows + "58/Rank 58\nexpect-text " + rows +
                      "58/Name \"Player 58\"\n"
                      "expect-text " +
                      rows + "58/Prize " + b.prize58 +
                      "\n"
                      "drag Canvas/List Canvas/Header\nframes 2\nscreenshot " +
                      data + "/board-end.png\n"));
    }
    for (auto& c : clients) {
        EXPECT_EQ(c->Wait(240), 0) << c->Output();
    }
}

TEST(PlayerServicesScriptTest, ResultsWindowCreditsOneWinAndTheServerKeepsTheNamesIntact) {
    const std::string dir = TestDir("results");
    BackendProcess server("sqlite:" + dir + "/backend.db", dir);
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    const std::string data = ClientDataDir(dir, "client", UrlOf(server));
    // The local player ("Player", the default name) finishes first, ahead of two others.
    ClientProcess c(
        data,
        "wait-backend\nrealtime on\nload GameFinishWindow\n"
        "show-results 500 0 | Player | Ann, \"the\" & Co ; Zed\n"
        "expect-active Canvas/Window true\nexpect-text Canvas/Window/Slot2/Name \"Ann, \"the\" & Co\"\n"
        "expect-active Canvas/Window/Prize2 false\nexpect-active Canvas/Window/Slot1/Highlight true\n"
        "wait 3\nexpect-log \"User statistics updated\"\nexpect-log \"Received: \"\n"
        "screenshot " +
            data + "/results.png\n");
    // Has to pass before PlayerOf, which takes the player's id from this output.
    ASSERT_EQ(c.Wait(), 0) << c.Output();
    const std::string player = PlayerOf(c.Output());
    Api api(server.port);
    const json review = api.Review(player);
    // value() with a default of 0 turns a missing statistic into a failed comparison instead of an
    // exception.
    for (const char* stat : {"Daily Wins", "Weekly Wins", "Monthly Wins"}) {
        EXPECT_EQ(review["statistics"].value(stat, 0), 1) << stat << ": " << review.dump();
    }
    const Answer history = api.Send("GET", "/operator/history", "", kOperatorKey);
    ASSERT_EQ(history.body["games"].size(), 1u) << history.body.dump();
    const json& game = history.body["games"][0];
    // The second name holds a comma, quotes and an ampersand. Sent raw, the comma would split the
    // list of names and the ampersand would end the parameter, so an intact name shows that the
    // client encodes it and the server decodes it after splitting.
    EXPECT_EQ(game["players"], json({"Player", "Ann, \"the\" & Co", "Zed"}));
    EXPECT_EQ(game["prizes"], json({500, 0}));
    EXPECT_EQ(game["player"], player);

    // Someone else's win is not the local player's: nothing more is credited.
    ClientProcess lost(
        data,
        "wait-backend\nrealtime on\nload GameFinishWindow\nshow-results 500 200 | Zed ; Player |\n"
        "wait 3\nexpect-active Canvas/Window/Prize2 true\n");
    // This client uses the first one's data directory and so is the same player. The win count
    // staying at 1 therefore means that no win was added, while the history grows to 2 because a
    // lost game is reported as well.
    ASSERT_EQ(lost.Wait(), 0) << lost.Output();
    EXPECT_EQ(api.Review(player)["statistics"].value("Daily Wins", 0), 1);
    EXPECT_EQ(api.Send("GET", "/operator/history", "", kOperatorKey).body["games"].size(), 2u);
}

// The body as the cash-out screen lays it out.
std::string ExpectedBody(const std::string& id, const std::string& nameJson, const std::string& addressKey,
                         const std::string& address, const std::string& email, const std::string& payout,
                         const std::string& price) {
    // nameJson is inserted with its own quotes and escapes because a name may contain quotes; the
    // other values are put between quotes as they are. The three game counts are fixed at 0, as
    // the scripted player has not played.
    return "{\"UserID\":\"" + id + "\"\n,\"Name\":" + nameJson + "\n,\"Username\":\"Player\"\n,\"" +
           addressKey + "\":\"" + address + "\"\n,\"EmailID\":\"" + email + "\"\n,\"Requested_Amount\":\"" +
           payout + "\"\n,\"Redeemed_Points\":\"" + price +
           "\"\n,\"GamesPlayed\":\"0\"\n,\"4_Player_Wins\":\"0\"\n,\"2_Player_Wins\":\"0\"\n}";
}

TEST(PlayerServicesScriptTest, CashOutsArriveWithTheExactBodyAndRefusalsLeaveTheBalance) {
    const std::string dir = TestDir("cashout");
    BackendProcess server("sqlite:" + dir + "/backend.db", dir, {"--start-coins", "50000"});
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    const std::string data = ClientDataDir(dir, "client", UrlOf(server));
    // Long enough for the server to refuse the request, while the client's form still sends it.
    const std::string longName(300, 'x');
    // One client makes all the attempts, so the balance runs through the script: 50000 - 10000 =
    // 40000, then 40000 - 12000 = 28000. The offer for 85000 is stopped in the client before a
    // service can be chosen, and the long name is refused by the server; both leave 28000. Loading
    // CashOut again starts each attempt from the list of offers. After the error about the empty
    // field only the e-mail is typed, so the form must have kept the number and the name.
    ClientProcess c(
        data,
        "wait-backend\nexpect-coins 50000\nrealtime on\nload CashOut\nscreenshot " + data +
            "/offers.png\n"
            // PayPal, $1 for 10000 coins.
            "tap Canvas/Choose/Offers/Offer1\nexpect-active Canvas/Choose/ServiceChoice true\nscreenshot " +
            data +
            "/choice.png\n"
            "tap Canvas/Choose/ServiceChoice/PayPal\n"
            "type Canvas/PaypalForm/PaypalId ann@example.com\ntype Canvas/PaypalForm/Name \"Ann "
            "\"Nan\" Lee\"\n"
            "type Canvas/PaypalForm/Email ann@example.com\nscreenshot " +
            data +
            "/paypal.png\n"
            "tap Canvas/PaypalForm/Submit\nwait-active Messages/Success 10\nexpect-coins 40000\n"
            "screenshot " +
            data +
            "/success.png\n"
            // Paytm, INR 100 for 12000; first with a field left empty.
            "load CashOut\ntap Canvas/Choose/Offers/Offer3\ntap Canvas/Choose/ServiceChoice/Paytm\n"
            "type Canvas/PaytmForm/Number 9876543210\ntype Canvas/PaytmForm/Name Raj\ntap "
            "Canvas/PaytmForm/Submit\n"
            "expect-active Messages/DetailsError true\nscreenshot " +
            data +
            "/details-error.png\n"
            "tap Messages/DetailsError/Box/Ok\ntype Canvas/PaytmForm/Email raj@example.com\n"
            "tap Canvas/PaytmForm/Submit\nwait-active Messages/Success 10\nexpect-coins 28000\n"
            // Too few coins: 85000 is more than the balance.
            "load CashOut\ntap Canvas/Choose/Offers/Offer4\nexpect-active Messages/LessCoins true\n"
            "expect-active Canvas/Choose/ServiceChoice false\nscreenshot " +
            data +
            "/less-coins.png\n"
            // A request the server refuses (a name too long) shows why and takes nothing.
            "load CashOut\ntap Canvas/Choose/Offers/Offer1\ntap Canvas/Choose/ServiceChoice/PayPal\n"
            "type Canvas/PaypalForm/PaypalId bo@example.com\ntype Canvas/PaypalForm/Name " +
            longName +
            "\n"
            "type Canvas/PaypalForm/Email bo@example.com\ntap Canvas/PaypalForm/Submit\n"
            "wait-active Messages/Refused 10\nexpect-active Messages/Success false\nexpect-coins 28000\n"
            "expect-log \"Status Code: 400\"\nscreenshot " +
            data + "/refused.png\n");
    ASSERT_EQ(c.Wait(90), 0) << c.Output();
    const std::string player = PlayerOf(c.Output());

    Api api(server.port);
    const json pending =
        api.Send("GET", "/operator/cashouts?status=pending", "", kOperatorKey).body["cashouts"];
    // Two requests, although Submit was tapped four times: neither the form with an empty field
    // nor the refused name left a pending entry.
    ASSERT_EQ(pending.size(), 2u) << pending.dump();
    // "text" is compared as one string, so key order, line breaks and escaping all count. The
    // parsed form of the same request is checked separately through "request".
    EXPECT_EQ(pending[0]["text"], ExpectedBody(player, R"("Ann \"Nan\" Lee")", "Paypalid", "ann@example.com",
                                               "ann@example.com", "$1", "10000"));
    EXPECT_EQ(pending[0]["request"]["Name"], "Ann \"Nan\" Lee");
    EXPECT_EQ(pending[1]["text"], ExpectedBody(player, R"("Raj")", "Paytm Number", "9876543210",
                                               "raj@example.com", "INR 100", "12000"));
    EXPECT_EQ(api.Review(player)["coins"], 28000);

    // The operator refuses the Paytm request: its coins come back, and the client shows them.
    const Answer refused = api.Send("POST", "/operator/cashouts/" + pending[1]["id"].dump(),
                                    R"({"decision":"refused"})", kOperatorKey);
    ASSERT_EQ(refused.status, 200) << refused.body.dump();
    // Started on the same data directory, so it is the same player: 28000 + 12000 = 40000.
    ClientProcess again(data, "wait-backend\nexpect-coins 40000\n");
    EXPECT_EQ(again.Wait(), 0) << again.Output();
}

TEST(PlayerServicesScriptTest, UpdatePanelAppearsOnTheNextMenuAfterTheOperatorRaisesTheVersion) {
    const std::string dir = TestDir("update");
    BackendProcess server("sqlite:" + dir + "/backend.db", dir);
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    const std::string data = ClientDataDir(dir, "client", UrlOf(server),
                                           json{{"app", {{"storePage", "https://store.example/app"}}}});
    ClientProcess first(data,
                        "wait-backend\nrealtime on\nwait 1\nexpect-active UpdateCanvas/UpdatePanel false\n");
    ASSERT_EQ(first.Wait(), 0) << first.Output();

    Api api(server.port);
    ASSERT_EQ(api.Send("PUT", "/operator/config", R"({"NewVersion": 2.5})", kOperatorKey).status, 200);
    // The menu that is up fetches the new number; the next one built acts on it.
    ClientProcess second(
        data,
        "wait-backend\nrealtime on\nexpect-active UpdateCanvas/UpdatePanel false\nwait 2\n"
        "load MenuScene\nexpect-active UpdateCanvas/UpdatePanel true\n"
        "screenshot " +
            data +
            "/update.png\n"
            "tap UpdateCanvas/UpdatePanel/Box/Update\nexpect-log \"https://store.example/app\"\n"
            "tap UpdateCanvas/UpdatePanel/Box/Later\nexpect-active UpdateCanvas/UpdatePanel false\n");
    EXPECT_EQ(second.Wait(), 0) << second.Output();
}

TEST(PlayerServicesScriptTest, PushMessagesAreLoggedWithTheirSenderAndNeverTheToken) {
    const std::string dir = TestDir("push");
    BackendProcess server("sqlite:" + dir + "/backend.db", dir);
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    const std::string data = ClientDataDir(dir, "client", UrlOf(server));
    // The wait of 6 seconds has to outlast the 2 second pause below and the push request, since
    // the log is checked right after it.
    ClientProcess c(
        data, "wait-backend\nrealtime on\nwait 6\nexpect-log \"Recived Regestration Token : Desk 7\"\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Api api(server.port);
    ASSERT_EQ(api.Send("POST", "/operator/push", R"({"from":"Desk 7","message":"Weekend prizes doubled"})",
                       kOperatorKey)
                  .status,
              201);
    // The client has exited by the time its log file is read, so the search for the token covers
    // the whole run.
    ASSERT_EQ(c.Wait(), 0) << c.Output();
    const std::string log = ReadFile(data + "/boardgames.log");
    // The registration line stands alone; no token follows it.
    EXPECT_NE(log.find("Recived Regestration Token : \n"), std::string::npos) << log;
    // "Bearer" is the word that precedes a token in an HTTP authorization header; finding it would
    // mean that a request header was logged.
    EXPECT_EQ(log.find("Bearer"), std::string::npos);
}

}  // namespace
}  // namespace backendtest

// The operator's page in a real browser (the system's chromium, driven over WebDriver by chromedriver): log
// in with the operator key, review a pending cash-out, mark one paid and refuse another, and send a push
// message that a running client logs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/room/EnetClient.h"
#include "tests/backend/ClientProcess.h"

namespace backendtest {
namespace {

// Tests the operator's page in two ways: through a headless browser that works it like a person
// would, and through plain HTTP requests that check its headers and who may read its data. Browser
// starts the driver process, opens one session and turns selector-based steps into WebDriver
// requests. Its constructor does not throw for a driver that fails to start, so ready() has to be
// checked before the first step. The browser test first builds its data through the API and a room
// client, then acts on the page and compares both the page's text and the server's answers.
const char* kChromium = "/usr/bin/chromium";
const char* kChromedriver = "/usr/bin/chromedriver";

// Collects six bits per character and emits a byte whenever eight or more are pending. For "TWFu",
// T = 19 and W = 22 give 12 bits, 1238; shifted right by 4 that is 77, 'M', and the 4 bits left
// over start the next byte.
std::string DecodeBase64(const std::string& in) {
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char ch : in) {
        int v = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
                : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
                : ch >= '0' && ch <= '9' ? ch - '0' + 52
                : ch == '+'              ? 62
                : ch == '/'              ? 63
                                         : -1;
        // Skips the '=' padding and line breaks. "TQ==" therefore ends with one byte, 'M', and
        // four leftover bits that are dropped.
        if (v < 0) {
            continue;
        }
        // Old bits run off the top of the unsigned value, which is well defined. At most 12
        // pending bits matter here, and the mask below cuts away what was already emitted.
        value = (value << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xff);
        }
    }
    return out;
}

// chromedriver on a free port, killed by pid at the end; one browser session over WebDriver.
class Browser {
public:
    // Starts the driver, waits until it answers and opens the session. A failure at any of these
    // steps is meant to end with an empty session_, which ready() reports.
    explicit Browser(const std::string& dir) : port_(FreeTcpPort()), http_("127.0.0.1", port_) {
        // The driver answers a session request only after the browser has started, which can take
        // far longer than an ordinary local request.
        http_.set_read_timeout(60, 0);
        std::vector<std::string> args = {kChromedriver, "--port=" + std::to_string(port_)};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay alive and unchanged until
        // posix_spawn has returned. The null pointer added after the loop marks the end of the
        // list.
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string log = dir + "/chromedriver.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // File actions run in the order they were added: stdout is opened on the log first, then
        // stderr becomes a copy of it. Both streams share one file position and do not overwrite
        // each other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // posix_spawn does not search PATH, so argv[0] has to be a full path. It returns an error
        // number on failure; the pid is then set to -1 so that the wait loop and the destructor
        // leave it alone.
        if (posix_spawn(&driverPid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            driverPid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Up to 200 tries with 50 ms between them, so about 10 seconds when the connection is
        // refused at once. Running out of tries is not reported here; the session request below
        // then gets no answer.
        for (int i = 0; i < 200 && driverPid_ > 0; ++i) {
            if (auto r = http_.Get("/status"); r && r->status == 200) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::vector<std::string> flags = {"--headless",
                                          "--disable-gpu",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--window-size=1400,1800",
                                          "--user-data-dir=" + dir + "/chromium-profile"};
        // Chromium refuses to start as root while its sandbox is on, as happens in many
        // containers.
        if (geteuid() == 0) {
            flags.push_back("--no-sandbox");
        }
        // The json library reads a brace list as an object when its items are all pairs that begin
        // with a string. A missing or extra pair of braces here would silently turn an object into
        // an array.
        const json caps = {{"capabilities",
                            {{"alwaysMatch",
                              {{"browserName", "chrome"},
                               {"goog:chromeOptions", {{"binary", kChromium}, {"args", flags}}}}}}}};
        const json answer = Call("POST", "/session", caps);
        // On an error the driver's "value" holds the error's fields and no sessionId, so the
        // default leaves session_ empty.
        session_ = answer["value"].value("sessionId", "");
    }
    // The session is deleted first so that the driver can close the browser; SIGKILL gives it no
    // chance to do so itself. waitpid then collects the dead process, which would otherwise stay
    // as a zombie.
    ~Browser() {
        if (!session_.empty()) {
            http_.Delete("/session/" + session_);
        }
        // The guard matters: kill with pid -1 signals all processes this user may signal.
        if (driverPid_ > 0) {
            kill(driverPid_, SIGKILL);
            waitpid(driverPid_, nullptr, 0);
        }
    }
    bool ready() const { return !session_.empty(); }

    // A method other than GET or DELETE is sent as a POST. When there is no answer, the result has
    // the same shape as a driver error, a "value" object with an "error" member, so callers handle
    // both alike. Text that is not JSON gives a discarded value instead of an exception.
    json Call(const std::string& method, const std::string& path, const json& body = json::object()) {
        httplib::Result r = method == "GET"      ? http_.Get(path)
                            : method == "DELETE" ? http_.Delete(path)
                                                 : http_.Post(path, body.dump(), "application/json");
        return r ? json::parse(r->body, nullptr, false) : json{{"value", {{"error", "no answer"}}}};
    }
    // Paths are relative to the session: "/url" becomes "/session/<id>/url".
    json Session(const std::string& method, const std::string& path, const json& body = json::object()) {
        return Call(method, "/session/" + session_ + path, body);
    }

    void Open(const std::string& url) { Session("POST", "/url", {{"url", url}}); }
    // The element's id, or "" when the selector finds none.
    std::string Find(const std::string& css) {
        // A found element comes back as an object with a single member, whose key is a fixed
        // identifier from the WebDriver standard and whose value is the id. Taking the first
        // member avoids spelling out that key. An error is an object with string members too, so
        // it has to be ruled out by name.
        const json v = Session("POST", "/element", {{"using", "css selector"}, {"value", css}})["value"];
        return v.is_object() && !v.empty() && v.begin()->is_string() && !v.contains("error")
                   ? v.begin()->get<std::string>()
                   : "";
    }
    // Looks at once and then about every 100 ms. It waits for the element to exist in the page,
    // not for it to be visible, and returns "" when the time is up.
    std::string WaitFor(const std::string& css, double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (std::string id = Find(css); !id.empty()) {
                return id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }
    // A missing element and an element without text both give "". An element that disappears
    // between the two requests does as well, since the error that comes back is not a string.
    std::string Text(const std::string& css) {
        const std::string id = Find(css);
        const json v = id.empty() ? json() : Session("GET", "/element/" + id + "/text")["value"];
        return v.is_string() ? v.get<std::string>() : "";
    }
    // Polls until the element's text is `want`; returns the last text seen.
    std::string WaitForText(const std::string& css, const std::string& want, double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string seen;
        // On a timeout the last text is returned, so a caller's EXPECT_EQ prints what the page
        // really showed.
        while (std::chrono::steady_clock::now() < until) {
            seen = Text(css);
            if (seen == want) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return seen;
    }
    // Clears the field first because WebDriver appends typed text: the second entry in "#key"
    // would otherwise follow the wrong key. Nothing waits here and the answers are not looked at,
    // so the element must already be on the page.
    void Type(const std::string& css, const std::string& text) {
        const std::string id = Find(css);
        Session("POST", "/element/" + id + "/clear");
        Session("POST", "/element/" + id + "/value", {{"text", text}});
    }
    // Looks the element up again for each click, so an id from before a redraw is not reused. The
    // answer is dropped; a click that did not work shows up in the caller's next wait.
    void Click(const std::string& css) { Session("POST", "/element/" + Find(css) + "/click"); }
    void Script(const std::string& js) {
        Session("POST", "/execute/sync", {{"script", js}, {"args", json::array()}});
    }
    // The driver sends the picture as base64 text. If "value" is not a string, get throws and the
    // test fails.
    void Screenshot(const std::string& path) {
        std::ofstream(path, std::ios::binary)
            << DecodeBase64(Session("GET", "/screenshot")["value"].get<std::string>());
    }

private:
    // Has to stay above http_: members are initialised in the order they are declared, and http_
    // is built from port_.
    int port_;
    httplib::Client http_;
    pid_t driverPid_ = -1;
    std::string session_;
};

std::string PayPalBody(const std::string& id, const std::string& name, const std::string& price) {
    return "{\"UserID\":\"" + id + "\"\n,\"Name\":\"" + name +
           "\"\n,\"Username\":\"Kim\"\n,\"Paypalid\":\"kim@example.com\"\n,\"EmailID\":\"kim@example.com\"\n,"
           "\"Requested_Amount\":\"" +
           std::string(price == std::string("10000") ? "$1" : "INR 100") + "\"\n,\"Redeemed_Points\":\"" +
           price + "\"\n,\"GamesPlayed\":\"0\"\n,\"4_Player_Wins\":\"0\"\n,\"2_Player_Wins\":\"0\"\n}";
}

TEST(OperatorPageBrowserTest, TheOperatorLogsInMarksARequestPaidRefusesAnotherAndSendsAPush) {
    if (access(kChromium, X_OK) != 0 || access(kChromedriver, X_OK) != 0) {
        GTEST_SKIP() << "needs Debian's chromium and chromium-driver";
    }
    const std::string dir = TestDir("operator-page");
    const int roomPort = FreeUdpPort();
    const std::string serverKey = "browser-test-server-key-0123";
    std::ofstream(dir + "/server.key") << serverKey << "\n";
    BackendProcess server("sqlite:" + dir + "/backend.db", dir,
                          {"--start-coins", "37000", "--listen", "127.0.0.1:" + std::to_string(roomPort),
                           "--server-key-file", dir + "/server.key"});
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    Api api(server.port);
    const Player kim = api.Login("Kim");
    // Game reports, more than a page of the history, and a win, for the page's history and boards.
    for (int i = 0; i < 56; ++i) {
        ASSERT_EQ(api.Get("/history?players=Kim,Bo%20%26%20Co&prizes=500,0", kim.token).status, 200);
    }
    ASSERT_EQ(
        api.Post("/statistics", json{{"Daily Wins", 1}, {"Weekly Wins", 1}, {"Monthly Wins", 1}}, kim.token)
            .status,
        200);
    // A live room, for the page's room list.
    room::EnetClient roomClient;
    room::ConnectSettings settings;
    settings.serverAddress = "127.0.0.1:" + std::to_string(roomPort);
    settings.appId = "boardgames";
    settings.gameVersion = "1.0";
    settings.nickName = "Kim";
    settings.sessionToken = kim.token;
    ASSERT_TRUE(roomClient.Connect(settings));
    auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1500 && !done(); ++i) {
            roomClient.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return roomClient.IsConnectedAndReady(); }));
    // Kept while empty: nothing serves this client while the browser starts, which on a loaded machine
    // takes longer than the server waits for a silent connection.
    room::RoomOptions kept;
    kept.emptyRoomTtlMs = 120000;
    ASSERT_TRUE(roomClient.CreateRoom("K7Q2_snl", kept));
    ASSERT_TRUE(pump([&] { return roomClient.InRoom(); }));
    for (const char* price : {"10000", "12000"}) {
        const Answer a =
            api.Send("POST", "/createredeem", PayPalBody(kim.id, "Kim <b>Lee</b>", price), kim.token);
        ASSERT_EQ(a.status, 201) << a.body.dump();
    }
    ASSERT_EQ(api.Balance(kim), 15000);
    // A match the server opened and settled as a draw, for the player's review (after the
    // cash-outs, whose bodies carry the games played before it).
    const Player bo = api.Login("Bo");
    const Answer match =
        api.Send("POST", "/server/matches",
                 json{{"kind", "snl"}, {"stake", 5000}, {"players", {kim.id, bo.id}}}.dump(), serverKey);
    ASSERT_EQ(match.status, 201) << match.body.dump();
    const std::string matchId = match.body["match"].get<std::string>();
    ASSERT_EQ(
        api.Send("POST", "/server/matches/" + matchId + "/result", R"({"outcome":"draw"})", serverKey).status,
        200);
    const json pending = api.Send("GET", "/operator/cashouts", "", kOperatorKey).body["cashouts"];
    ASSERT_EQ(pending.size(), 2u);
    const std::string first = pending[0]["id"].dump(), second = pending[1]["id"].dump();

    Browser browser(dir);
    ASSERT_TRUE(browser.ready()) << ReadFile(dir + "/chromedriver.log");
    const std::string page = "http://127.0.0.1:" + std::to_string(server.port) + "/operator";
    browser.Open(page);
    ASSERT_FALSE(browser.WaitFor("#key").empty());
    // A wrong key shows the refusal and nothing of the desk.
    browser.Type("#key", "not-the-key");
    browser.Click("#enter");
    EXPECT_EQ(browser.WaitForText("#login-error", "Not logged in: this request needs the operator's key"),
              "Not logged in: this request needs the operator's key");
    browser.Type("#key", kOperatorKey);
    browser.Click("#enter");
    ASSERT_FALSE(browser.WaitFor("#paid-" + first).empty()) << "the pending request is listed";
    // The room list is renewed every half second: the room is there by the next refresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    browser.Click("#refresh");
    EXPECT_EQ(browser.WaitForText("#rooms tr td", "K7Q2_snl"), "K7Q2_snl");
    EXPECT_EQ(browser.Text("#rooms tr td:nth-child(2)").rfind("node-", 0), 0u) << "the node thread it is on";
    EXPECT_EQ(browser.Text("#rooms tr td:nth-child(3)"), "live");
    EXPECT_EQ(browser.Text("#rooms-note"), "1 of 1 rooms shown, oldest first");
    // A name is shown as text: markup in it stays letters.
    EXPECT_NE(browser.Text("#cashout-" + first).find("Kim <b>Lee</b>"), std::string::npos);
    EXPECT_EQ(browser.Text("#history tr td:nth-child(4)"), "Kim | Bo & Co");
    // Every report is a page away: the next page holds the oldest, and back again.
    EXPECT_EQ(browser.WaitForText("#history-page", "page 1 of 2, 56 in all"), "page 1 of 2, 56 in all");
    browser.Click("#history-next");
    EXPECT_EQ(browser.WaitForText("#history-page", "page 2 of 2, 56 in all"), "page 2 of 2, 56 in all");
    EXPECT_EQ(browser.Text("#history tr:last-child td"), "1") << "the first report, on the last page";
    browser.Click("#history-prev");
    EXPECT_EQ(browser.WaitForText("#history-page", "page 1 of 2, 56 in all"), "page 1 of 2, 56 in all");
    EXPECT_EQ(browser.WaitForText("#players-page", "page 1 of 1, 2 in all"),
              "page 1 of 1, 2 in all");  // Kim, Bo
    EXPECT_EQ(browser.Text("#board-Daily\\ Wins tr td:nth-child(2)"), "Kim");
    browser.Screenshot(dir + "/operator-login.png");

    browser.Script("window.confirm = () => true;");
    browser.Click("#paid-" + first);
    EXPECT_EQ(browser.WaitForText("#status-" + first, "paid"), "paid");
    EXPECT_EQ(browser.WaitForText("#player-coins", "15000"), "15000");
    EXPECT_EQ(browser.Text("#player-matches tr td"), matchId);
    EXPECT_EQ(browser.Text("#player-matches tr td:nth-child(3)"), "snl");
    EXPECT_EQ(browser.Text("#player-matches tr td:nth-child(4)"), "5000");
    EXPECT_EQ(browser.Text("#player-matches tr td:nth-child(6)"),
              "Kim (" + kim.id + ") | Bo (" + bo.id + ")");
    EXPECT_EQ(browser.Text("#player-matches tr td:nth-child(8)"), "draw");
    browser.Click("#refuse-" + second);
    EXPECT_EQ(browser.WaitForText("#status-" + second, "refused"), "refused");
    EXPECT_EQ(browser.WaitForText("#player-coins", "27000"), "27000") << "a refusal returns the held coins";
    browser.Screenshot(dir + "/operator-decided.png");
    EXPECT_EQ(api.Balance(kim), 27000);
    const json all = api.Send("GET", "/operator/cashouts?status=all", "", kOperatorKey).body["cashouts"];
    EXPECT_EQ(all[0]["status"], "paid");
    EXPECT_EQ(all[1]["status"], "refused");

    // A push message from the page reaches a running client, which logs its sender.
    const std::string data = ClientDataDir(dir, "client", "http://127.0.0.1:" + std::to_string(server.port));
    ClientProcess client(data,
                         "wait-backend\nrealtime on\nwait 12\n"
                         "expect-log \"Recived Regestration Token : Night desk\"\n");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    browser.Type("#push-from", "Night desk");
    browser.Type("#push-message", "Double coins tonight");
    browser.Click("#send-push");
    EXPECT_NE(browser.WaitForText("#push-message-state", "sent (#1)").find("sent"), std::string::npos);
    browser.Type("#new-version", "3.5");
    browser.Click("#save-config");
    EXPECT_EQ(browser.WaitForText("#config-message", "saved: 3.5"), "saved: 3.5");
    browser.Screenshot(dir + "/operator-push.png");
    EXPECT_EQ(client.Wait(), 0) << client.Output();
    EXPECT_EQ(api.Send("GET", "/operator/config", "", kOperatorKey).body["NewVersion"], 3.5);
}

TEST(OperatorPageBrowserTest, ThePageIsServedWithoutDataAndItsRequestsNeedTheKey) {
    const std::string dir = TestDir("operator-page-plain");
    BackendProcess server("sqlite:" + dir + "/backend.db", dir);
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    httplib::Client http("127.0.0.1", server.port);
    auto page = http.Get("/operator");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos);
    Api api(server.port);
    const Player p = api.Login("Someone");
    // Three requests per target: without a credential, with a valid player token, and with the
    // operator key. The last shows that the two 403 answers come from the credential and not from
    // a wrong address.
    for (const char* target : {"/operator/status", "/operator/history", "/operator/config",
                               "/operator/leaderboard?statistic=Daily%20Wins"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(api.Send("GET", target, "", "").status, 403);
        EXPECT_EQ(api.Send("GET", target, "", p.token).status, 403) << "a player's token is not the key";
        EXPECT_EQ(api.Send("GET", target, "", kOperatorKey).status, 200);
    }
    // The backend answers before the room service beside it has started: its part follows shortly.
    json status = api.Send("GET", "/operator/status", "", kOperatorKey).body;
    // Waits up to about 10 seconds and fetches the whole status again each time, so the checks
    // below read one consistent answer.
    for (int i = 0; i < 100 && status["rooms"].is_null(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = api.Send("GET", "/operator/status", "", kOperatorKey).body;
    }
    // One login was made, so one player is counted; requests with the operator key add none.
    EXPECT_EQ(status["backend"]["players"], 1);
    EXPECT_TRUE(status["rooms"]["rooms"].is_array()) << status.dump();
    EXPECT_TRUE(status["rooms"]["counters"].contains("connections")) << status.dump();
}

}  // namespace
}  // namespace backendtest

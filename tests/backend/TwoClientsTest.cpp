// Two real headless clients, each with its own data directory, against a real server: their coins move
// through the server's ledger, and each client's balance agrees with the server's.
#include <regex>

#include "tests/backend/ServerProcess.h"

namespace backendtest {
namespace {

// A headless client running a script; its output goes to a file.
class ClientProcess {
public:
    ClientProcess(const std::string& dataDir, const std::string& script) {
        const std::string scriptFile = dataDir + "/run-" + std::to_string(runs_++) + ".script";
        std::ofstream(scriptFile) << script;
        output = scriptFile + ".out";
        std::vector<std::string> args = {std::string(BG_BIN_DIR) + "/boardgames",
                                         "--headless",
                                         "--data-dir",
                                         dataDir,
                                         "--script",
                                         scriptFile};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ClientProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit code, or -1 when it did not end within the time (it is then killed).
    int Wait(int seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string Output() const {
        std::ifstream in(output);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string output;

private:
    pid_t pid_ = -1;
    static inline int runs_ = 0;
};

// The player id the client logged in as, from its start-up line.
std::string PlayerOf(const std::string& output) {
    std::smatch m;
    return std::regex_search(output, m, std::regex("Profile ([0-9a-f]{16}) ")) ? m[1].str() : "";
}

TEST(TwoClientsTest, CoinsStakedAndPaidGoThroughTheServerAndBothClientsAgreeWithIt) {
    const std::string dir = TestDir("two-clients");
    BackendProcess server("sqlite:" + dir + "/backend.db", dir);
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port);
    std::string dataDirs[2];
    for (int i = 0; i < 2; ++i) {
        dataDirs[i] = dir + "/client" + std::to_string(i);
        std::filesystem::create_directories(dataDirs[i]);
        std::ofstream(dataDirs[i] + "/settings.json") << json{{"backend", {{"url", url}}}}.dump();
    }
    // Both watch a video and stake 500 in one match, at the same time.
    const std::string stake =
        "wait-backend\nexpect-coins 5000\nchange-coins add 100 video-reward\n"
        "change-coins subtract 500 stake duel-1\nwait-backend\nexpect-coins 4600\n";
    ClientProcess a(dataDirs[0], stake), b(dataDirs[1], stake);
    ASSERT_EQ(a.Wait(), 0) << a.Output();
    ASSERT_EQ(b.Wait(), 0) << b.Output();
    const std::string players[2] = {PlayerOf(a.Output()), PlayerOf(b.Output())};
    ASSERT_FALSE(players[0].empty());
    ASSERT_NE(players[0], players[1]);

    // The first to claim the win is paid both stakes; the second claim finds nothing left to pay.
    ClientProcess winner(dataDirs[0],
                         "change-coins add 1000 payout duel-1\nwait-backend\nexpect-coins 5600\n");
    ASSERT_EQ(winner.Wait(), 0) << winner.Output();
    ClientProcess liar(dataDirs[1],
                       "change-coins add 1000 payout duel-1\nwait-backend\nexpect-coins 4600\n"
                       "expect-log payout-exceeds-stakes\n");
    ASSERT_EQ(liar.Wait(), 0) << liar.Output();

    // Started again, each client shows the balance the server holds.
    Api api(server.port);
    const int64_t expected[2] = {5600, 4600};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const json review = api.Review(players[i]);
        EXPECT_EQ(review["coins"], expected[i]);
        EXPECT_EQ(review["ledgerSum"], expected[i]);
        ClientProcess again(dataDirs[i], "wait-backend\nexpect-coins " + std::to_string(expected[i]) + "\n");
        ASSERT_EQ(again.Wait(), 0) << again.Output();
        EXPECT_EQ(PlayerOf(again.Output()), players[i]) << "the same device is the same player";
        // The device secret is this player's login: it stays out of both logs.
        std::string secret;
        std::ifstream(dataDirs[i] + "/device-secret") >> secret;
        ASSERT_GE(secret.size(), 32u);
        std::ifstream clientLog(dataDirs[i] + "/boardgames.log");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(clientLog), {}).find(secret), std::string::npos);
        EXPECT_EQ(server.Log().find(secret), std::string::npos);
    }
}

TEST(TwoClientsTest, AClientWhoseServerIsDownSaysSoAndKeepsRunning) {
    const std::string dir = TestDir("server-down");
    const std::string url = "http://127.0.0.1:" + std::to_string(FreeTcpPort());
    std::ofstream(dir + "/settings.json") << json{{"backend", {{"url", url}}}}.dump();
    ClientProcess c(dir,
                    "expect-scene MenuScene\nexpect-coins 0\nexpect-log Backend login failed\n"
                    "expect-text Canvas/Connection \"Offline: cannot reach " +
                        url + "\"\n");
    EXPECT_EQ(c.Wait(), 0) << c.Output();
}

}  // namespace
}  // namespace backendtest

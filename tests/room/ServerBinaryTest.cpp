// The boardgames-server binary as an operator runs it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/room/EnetClient.h"
#include "tests/room/Recorder.h"

namespace roomtest {
namespace {

const std::string kServer = std::string(BG_BIN_DIR) + "/boardgames-server";
const std::string kBench = std::string(BG_BIN_DIR) + "/room-bench";

std::uint16_t FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The server (or another of the binaries) as a child process, its output in a file.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args, const std::string& binary = kServer) {
        output_ = ::testing::TempDir() + "/server-" + std::to_string(getpid()) + "-" +
                  std::to_string(counter_++) + ".log";
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(output_.c_str());
    }
    // Exit status, or -1 when it did not exit within the time.
    int WaitExit(int timeoutMs = 5000) {
        if (pid_ <= 0)
            return -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    void Signal(int sig) { kill(pid_, sig); }
    std::string Output() const { return ReadFile(output_); }
    bool WaitOutput(const std::string& text, int timeoutMs = 3000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            if (Output().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    static inline int counter_ = 0;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string output_;
};

bool Pump(room::RoomClient& c, const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        c.Service();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

room::ConnectSettings Settings(std::uint16_t port) {
    room::ConnectSettings s;
    s.serverAddress = "127.0.0.1:" + std::to_string(port);
    s.appId = "boardgames";
    s.gameVersion = "1.0";
    s.nickName = "op";
    return s;
}

TEST(ServerBinary, HelpAndBadArguments) {
    ServerProcess help({"--help"});
    EXPECT_EQ(help.WaitExit(), 0);
    EXPECT_NE(help.Output().find("--listen"), std::string::npos);
    EXPECT_NE(help.Output().find("127.0.0.1:5055"), std::string::npos) << "the default address is shown";

    ServerProcess bad({"--listen", "nowhere"});
    EXPECT_NE(bad.WaitExit(), 0);
    EXPECT_NE(bad.Output().find("HOST:PORT"), std::string::npos) << bad.Output();

    ServerProcess unknown({"--no-such-option"});
    EXPECT_NE(unknown.WaitExit(), 0);
}

TEST(ServerBinary, PrintsASettingsFileOfEveryLimitThatItThenReads) {
    ServerProcess print({"--print-config"});
    ASSERT_EQ(print.WaitExit(), 0);
    std::string config = print.Output();
    for (const char* key :
         {"max-room-property-bytes=16384", "hello-timeout-ms=5000", "max-rooms-per-client=8",
          "messages-per-second=200", "max-connections-per-endpoint=2", "max-send-queue-bytes=524288",
          "max-message-elements=4096"}) {
        EXPECT_NE(config.find(key), std::string::npos) << key << " is not in\n" << config;
    }
    const std::uint16_t port = FreeUdpPort();
    const std::string at = "127.0.0.1:5055";
    config.replace(config.find(at), at.size(), "127.0.0.1:" + std::to_string(port));
    const std::string path = ::testing::TempDir() + "/printed-" + std::to_string(getpid()) + ".ini";
    std::ofstream(path) << config;
    ServerProcess server({"--config", path});
    ASSERT_TRUE(server.WaitOutput("listening on 127.0.0.1:" + std::to_string(port))) << server.Output();
    room::EnetClient a;
    ASSERT_TRUE(a.Connect(Settings(port)));
    EXPECT_TRUE(Pump(a, [&] { return a.IsConnectedAndReady(); }))
        << "an empty app-id line serves any application";
    std::remove(path.c_str());
}

TEST(ServerBinary, ServesCountsOnRequestAndStopsCleanlyOnSigterm) {
    const std::uint16_t port = FreeUdpPort();
    const std::string config = ::testing::TempDir() + "/server-settings-" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream out(config);
        out << "# room server settings\nlisten = \"127.0.0.1:" << port << "\"\nmax-room-players = 1\n";
    }
    ServerProcess server({"--config", config});
    ASSERT_TRUE(server.WaitOutput("listening on 127.0.0.1:" + std::to_string(port))) << server.Output();

    room::EnetClient a, b;
    Recorder ra(a), rb(b);
    ASSERT_TRUE(a.Connect(Settings(port)));
    ASSERT_TRUE(b.Connect(Settings(port)));
    ASSERT_TRUE(Pump(a, [&] { return a.IsConnectedAndReady(); }));
    ASSERT_TRUE(Pump(b, [&] { return b.IsConnectedAndReady(); }));
    ASSERT_TRUE(a.CreateRoom("op-room"));
    ASSERT_TRUE(Pump(a, [&] { return a.InRoom(); }));
    // The settings file's room size holds.
    ASSERT_TRUE(b.JoinRoom("op-room"));
    ASSERT_TRUE(Pump(b, [&] { return rb.Has("join-failed:GameFull"); })) << rb.Joined();

    server.Signal(SIGUSR1);
    ASSERT_TRUE(server.WaitOutput("counters: rooms=1 rooms_created=1 players=1 connections=2"))
        << server.Output();

    server.Signal(SIGTERM);
    ASSERT_TRUE(Pump(a, [&] { return ra.HasPrefix("disconnected"); })) << ra.Joined();
    EXPECT_TRUE(ra.Has("disconnected:ServerShutdown")) << ra.Joined();
    EXPECT_EQ(server.WaitExit(), 0);
    const std::string log = server.Output();
    EXPECT_NE(log.find("stopping"), std::string::npos);
    EXPECT_NE(log.rfind("counters: rooms=0 rooms_created=1 players=0 connections=0"), std::string::npos)
        << log;
    std::remove(config.c_str());
}

TEST(ServerBinary, StopsOnSigintAndRefusesATakenPort) {
    const std::uint16_t port = FreeUdpPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    ServerProcess first({"--listen", listen});
    ASSERT_TRUE(first.WaitOutput("listening on")) << first.Output();
    ServerProcess second({"--listen", listen});
    EXPECT_EQ(second.WaitExit(), 1);
    EXPECT_NE(second.Output().find("cannot listen"), std::string::npos) << second.Output();
    first.Signal(SIGINT);
    EXPECT_EQ(first.WaitExit(), 0);
    EXPECT_NE(first.Output().find("counters: "), std::string::npos);
}

TEST(ServerBinary, AKilledServerIsNoticedWithinSecondsAndARestartedOneStartsEmpty) {
    const std::uint16_t port = FreeUdpPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--listen", listen});
    ASSERT_TRUE(server->WaitOutput("listening on")) << server->Output();
    room::EnetClient a, b;
    Recorder ra(a), rb(b);
    ASSERT_TRUE(a.Connect(Settings(port)));
    ASSERT_TRUE(b.Connect(Settings(port)));
    ASSERT_TRUE(Pump(a, [&] { return a.IsConnectedAndReady(); }));
    ASSERT_TRUE(Pump(b, [&] { return b.IsConnectedAndReady(); }));
    room::RoomOptions o;
    o.playerTtlMs = 60000;
    ASSERT_TRUE(a.CreateRoom("4242_snl", o));
    ASSERT_TRUE(Pump(a, [&] { return a.InRoom(); }));
    ASSERT_TRUE(b.JoinRoom("4242_snl"));
    ASSERT_TRUE(Pump(b, [&] { return b.InRoom(); }));

    server->Signal(SIGKILL);
    EXPECT_EQ(server->WaitExit(), 128 + SIGKILL);
    // Mid-game, both devices keep sending; neither hears anything back.
    const auto killed = std::chrono::steady_clock::now();
    auto bothKnow = [&] {
        a.Service();
        b.Service();
        if (a.InRoom())
            a.RaiseEvent(2, {room::Value(1)});
        return ra.HasPrefix("disconnected") && rb.HasPrefix("disconnected");
    };
    ASSERT_TRUE(Pump(a, bothKnow, 3000)) << ra.Joined() << " | " << rb.Joined();
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(3000));
    EXPECT_TRUE(ra.Has("disconnected:Timeout")) << ra.Joined();
    EXPECT_FALSE(a.InRoom());

    // A server started again on the same port knows no room: the rejoin fails with the reason.
    server = std::make_unique<ServerProcess>(std::vector<std::string>{"--listen", listen});
    ASSERT_TRUE(server->WaitOutput("listening on")) << server->Output();
    ASSERT_TRUE(a.RejoinRoom("4242_snl"));
    ASSERT_TRUE(Pump(a, [&] { return ra.HasPrefix("join-failed"); })) << ra.Joined();
    EXPECT_TRUE(ra.Has("join-failed:GameDoesNotExist")) << ra.Joined();
    EXPECT_TRUE(a.IsConnectedAndReady());
}

TEST(ServerBinary, TheLoadToolReportsWhatItGotWhenNotEveryClientGetsIn) {
    const std::uint16_t port = FreeUdpPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    ServerProcess server({"--listen", listen, "--max-clients", "3"});
    ASSERT_TRUE(server.WaitOutput("listening on")) << server.Output();
    ServerProcess bench({"--server", listen, "--pairs", "2", "--seconds", "1", "--rate", "5", "--threads",
                         "1", "--connect-timeout-ms", "1500"},
                        kBench);
    EXPECT_EQ(bench.WaitExit(15000), 1);
    const std::string out = bench.Output();
    EXPECT_NE(out.find("\"connected\":3,\"failed\":1,\"pairs_met\":1"), std::string::npos) << out;
    EXPECT_NE(out.find("1 clients did not connect"), std::string::npos) << out;
    // The pair that met played: its events are counted.
    EXPECT_NE(out.find("\"sent\":10,\"received\":10,\"lost\":0"), std::string::npos) << out;
}

}  // namespace
}  // namespace roomtest

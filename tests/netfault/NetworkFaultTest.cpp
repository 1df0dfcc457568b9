// The room service on a bad network: room-bench and boardgames-server in network namespaces of their own,
// joined by a path that delays every datagram 50 ms each way and drops 5% of the datagrams in each direction
// (scripts/netfault-path.sh). The reliable channel must still deliver every event, in order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace netfault {
namespace {

using namespace std::chrono_literals;

const std::string kPathScript = std::string(BG_SOURCE_DIR) + "/scripts/netfault-path.sh";
const std::string kServerAddress = "10.77.0.2:5055";  // the server namespace is fresh: every port is free
constexpr int kSkipped = 77;                          // the script's "this machine cannot" exit code

testsupport::RunResult Shell(const std::vector<std::string>& args, testsupport::milliseconds timeout = 60s) {
    testsupport::RunOptions options;
    options.timeout = timeout;
    return testsupport::RunBinary("/bin/bash", args, options);
}

// A run of the path script: netfault-path.sh ARGS...
testsupport::RunResult PathScript(std::vector<std::string> args, testsupport::milliseconds timeout = 60s) {
    args.insert(args.begin(), kPathScript);
    return Shell(args, timeout);
}

// The machine's own network as a test must leave it: its interfaces, addresses, routes and firewall rules
// (without what changes by itself: link states, lifetimes, counters). Other runs' namespaces may come and go.
std::string MachineNetwork() {
    const std::string links = "ip -o link show | sed 's/^[0-9]*: //; s/ state [A-Z]*//' | cut -d' ' -f1-2";
    const std::string addresses = "ip -o addr show | sed 's/valid_lft.*//'";
    const std::string routes = "ip route show table all | sed 's/ expires [^ ]*//'";
    return Shell({"-c", links + "; " + addresses + "; " + routes + "; nft -s list ruleset"}).out;
}

// A client and a server namespace joined by the slow, lossy path, made for this test and taken down with it
// whatever happens in between. Named after this process, so that a later run can tell what a killed one left.
class FaultyPath {
public:
    FaultyPath(int delayMs, int lossPercent) : name_("bgnf-" + std::to_string(getpid())) {
        const testsupport::RunResult up = PathScript({"up", name_, "--delay-ms", std::to_string(delayMs),
                                                      "--loss-percent", std::to_string(lossPercent)});
        up_ = up.exitCode == 0;
        error_ = up.out + up.err;
    }
    ~FaultyPath() { PathScript({"down", name_}); }
    FaultyPath(const FaultyPath&) = delete;
    FaultyPath& operator=(const FaultyPath&) = delete;

    const std::string& name() const { return name_; }
    bool up() const { return up_; }
    const std::string& error() const { return error_; }

    // The script's command line that runs a binary of this build in one of the namespaces.
    std::vector<std::string> In(const std::string& side, const std::string& binary,
                                const std::vector<std::string>& args) const {
        std::vector<std::string> command{kPathScript, "exec", name_, side, testsupport::BuiltBinary(binary)};
        command.insert(command.end(), args.begin(), args.end());
        return command;
    }

    struct Dropped {
        long toClient = -1;  // by the loss rule, on the way to the client
        long toServer = -1;
        long inPath = -1;  // frames the switches and wirefilter lost themselves
    };
    Dropped Drops() const {
        const std::string out = PathScript({"drops", name_}).out;
        Dropped d;
        std::sscanf(out.c_str(), "client=%ld server=%ld path=%ld", &d.toClient, &d.toServer, &d.inPath);
        return d;
    }

private:
    std::string name_;
    bool up_ = false;
    std::string error_;
};

TEST(NetworkFaultTest, RoomBenchLosesNothingAndKeepsOrderThroughLossAndDelay) {
#ifdef __SANITIZE_ADDRESS__
    // It drives the built binaries only, whose code the sanitizers see in the room tests on loopback.
    GTEST_SKIP() << "the network fault test runs in the plain build only";
#endif
    const testsupport::RunResult check = PathScript({"check"});
    if (check.exitCode == kSkipped) {
        GTEST_SKIP() << "cannot build a faulty network path here: " << check.err;
    }
    ASSERT_EQ(check.exitCode, 0) << check.out << check.err;
    // What an earlier run that was killed left behind.
    ASSERT_EQ(PathScript({"sweep"}).exitCode, 0);
    const std::string machineBefore = MachineNetwork();

    constexpr int kPairs = 30;
    constexpr int kRate = 15;
    constexpr int kSeconds = 12;
    std::string pathName;
    {
        FaultyPath path(50, 5);
        pathName = path.name();
        ASSERT_TRUE(path.up()) << path.error();

        testsupport::RunOptions merged;
        merged.mergeOutput = true;
        testsupport::ChildProcess server(
            "/bin/bash",
            path.In("server", "boardgames-server",
                    {"--http", "none", "--listen", kServerAddress, "--max-connections-per-ip", "0"}),
            merged);
        ASSERT_TRUE(server.WaitForOutput("listening on " + kServerAddress, 20s)) << server.Output();

        testsupport::RunOptions bounded;
        bounded.timeout = 120s;
        const testsupport::RunResult bench = testsupport::RunBinary(
            "/bin/bash",
            path.In("client", "room-bench",
                    {"--server", kServerAddress, "--pairs", std::to_string(kPairs), "--rate",
                     std::to_string(kRate), "--seconds", std::to_string(kSeconds), "--threads", "2"}),
            bounded);
        ASSERT_FALSE(bench.timedOut) << bench.out << bench.err;
        ASSERT_EQ(bench.exitCode, 0) << bench.out << bench.err << "\nserver:\n" << server.Output();
        const nlohmann::json result = nlohmann::json::parse(bench.out, nullptr, false);
        ASSERT_TRUE(result.is_object()) << bench.out;
        std::cout << "room-bench through 5% loss and 50 ms each way: " << bench.out;
        ::testing::Test::RecordProperty("latency_p50_ms",
                                        std::to_string(result["latency_ms"]["p50"].get<double>()));
        ::testing::Test::RecordProperty("latency_p99_ms",
                                        std::to_string(result["latency_ms"]["p99"].get<double>()));

        EXPECT_EQ(result["connected"], 2 * kPairs) << bench.out;
        EXPECT_EQ(result["pairs_met"], kPairs) << bench.out;
        EXPECT_EQ(result["sent"], 2 * kPairs * kRate * kSeconds)
            << "every event the clients raised left" << bench.out;
        EXPECT_EQ(result["received"], result["sent"]) << bench.out;
        EXPECT_EQ(result["lost"], 0) << bench.out;
        EXPECT_EQ(result["out_of_order"], 0) << bench.out;
        // An event goes client -> server -> client: twice over the path, so it takes the delay twice (100 ms;
        // wirefilter's timer lets a datagram go up to a millisecond early). One leg that bypassed the delay
        // would make it 50.
        EXPECT_GE(result["latency_ms"]["min"].get<double>(), 95.0)
            << "an event bypassed the delay: " << bench.out;

        // Read when nothing moves any more, so that frames still on their way do not count as lost by the
        // path.
        server.Signal(SIGTERM);
        server.WaitExit(10s);
        std::this_thread::sleep_for(200ms);
        const FaultyPath::Dropped dropped = path.Drops();
        EXPECT_GT(dropped.toClient, 0) << "nothing was lost on the way to the clients";
        EXPECT_GT(dropped.toServer, 0) << "nothing was lost on the way to the server";
        std::cout << "datagrams dropped: to the clients " << dropped.toClient << ", to the server "
                  << dropped.toServer << "; frames lost in the path besides: " << dropped.inPath
                  << "; the last event came " << result["drain_ms"] << " ms after the sending ended\n";
    }
    // Taken down with the test: the namespaces and every process in them gone, the machine's network as it
    // was.
    const std::string namespaces = Shell({"-c", "ip netns list"}).out;
    EXPECT_EQ(namespaces.find(pathName), std::string::npos) << namespaces;
    EXPECT_EQ(MachineNetwork(), machineBefore);
}

// Where CI has root the test above never skips; this makes sure that a developer without it gets the reason.
TEST(NetworkFaultTest, AnotherUserIsToldThatRootIsNeeded) {
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to become another user; as this user the test above shows the reason";
    }
    // The other user may not be able to read the checkout (a home folder of its own): it gets a copy of the
    // script in a folder anyone may read.
    testsupport::TempDir dir("bg-netfault-nobody");
    const std::string script = dir / "netfault-path.sh";
    std::filesystem::copy_file(kPathScript, script);
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    std::filesystem::permissions(script,
                                 std::filesystem::perms::others_read | std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    const testsupport::RunResult check = Shell({"-c", "runuser -u nobody -- /bin/bash " + script + " check"});
    EXPECT_EQ(check.exitCode, kSkipped) << check.out << check.err;
    EXPECT_NE(check.err.find("not root"), std::string::npos) << check.err;
}

}  // namespace
}  // namespace netfault

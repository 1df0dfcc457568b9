// The boardgames-server binary as an operator runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/room/EnetClient.h"
#include "tests/room/PlayerSettings.h"
#include "tests/room/Recorder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"

namespace roomtest {
namespace {

// The server as a child process, its output and errors together; the room service alone (the backend's own
// tests run it with its backend).
testsupport::ChildProcess StartServer(std::vector<std::string> args) {
    // The fixed pair goes in front and the caller's arguments follow in their order: {"--help"}
    // runs as --http none --help. The vector is taken by value, so the caller's own list is
    // untouched.
    args.insert(args.begin(), {"--http", "none"});
    testsupport::RunOptions options;
    options.mergeOutput = true;
    return testsupport::ChildProcess(testsupport::BuiltBinary("boardgames-server"), args, options);
}

// Another of the binaries, its output and errors together.
testsupport::ChildProcess StartBinary(const std::string& name, const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.mergeOutput = true;
    return testsupport::ChildProcess(testsupport::BuiltBinary(name), args, options);
}

// Services only the client it is given, so a condition that depends on a second client must
// service that one itself, as bothKnow does below. The condition is asked after each round of
// service, about every 2 ms; on time-out the result is false without a last look.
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
    return PlayerSettings("op", "127.0.0.1:" + std::to_string(port));
}

// Both clients connected to the server on this port, and ready.
void ConnectBoth(room::EnetClient& a, room::EnetClient& b, std::uint16_t port) {
    // A failed ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop their own test as well. Both connection attempts are started before either is waited
    // for.
    ASSERT_TRUE(a.Connect(Settings(port)));
    ASSERT_TRUE(b.Connect(Settings(port)));
    ASSERT_TRUE(Pump(a, [&] { return a.IsConnectedAndReady(); }));
    ASSERT_TRUE(Pump(b, [&] { return b.IsConnectedAndReady(); }));
}

TEST(ServerBinary, HelpAndBadArguments) {
    testsupport::ChildProcess help = StartServer({"--help"});
    EXPECT_EQ(help.WaitExit(), 0);
    EXPECT_NE(help.Output().find("--listen"), std::string::npos);
    EXPECT_NE(help.Output().find("127.0.0.1:5055"), std::string::npos) << "the default address is shown";

    // The value has no colon and so no port; the error must tell the operator the expected form,
    // not just fail.
    testsupport::ChildProcess bad = StartServer({"--listen", "nowhere"});
    EXPECT_NE(bad.WaitExit(), 0);
    EXPECT_NE(bad.Output().find("HOST:PORT"), std::string::npos) << bad.Output();

    testsupport::ChildProcess unknown = StartServer({"--no-such-option"});
    EXPECT_NE(unknown.WaitExit(), 0);
}

// A round trip: what the server prints is saved with only its port changed, and a second server
// must start from it and accept a client.
TEST(ServerBinary, PrintsASettingsFileOfEveryLimitThatItThenReads) {
    testsupport::ChildProcess print = StartServer({"--print-config"});
    ASSERT_EQ(print.WaitExit(), 0);
    std::string config = print.Output();
    for (const char* key :
         {"max-room-property-bytes=16384", "hello-timeout-ms=5000", "max-rooms-per-client=8",
          "messages-per-second=200", "max-connections-per-endpoint=2", "max-send-queue-bytes=524288",
          "max-message-elements=4096", "node-heartbeat-ms=1000", "node-expiry-ms=3000", "role=\"all\"",
          "nodes="}) {
        EXPECT_NE(config.find(key), std::string::npos) << key << " is not in\n" << config;
    }
    const std::uint16_t port = testsupport::FreeLoopbackPort();
    const std::string at = "127.0.0.1:5055";
    // Swaps the first mention of the default address for a free port, so that the test does not
    // depend on 5055 being free. If the address were not printed, find would give npos and replace
    // would throw, which fails the test.
    config.replace(config.find(at), at.size(), "127.0.0.1:" + std::to_string(port));
    const std::string path = ::testing::TempDir() + "/printed-" + std::to_string(getpid()) + ".ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server opens it.
    std::ofstream(path) << config;
    testsupport::ChildProcess server = StartServer({"--config", path});
    ASSERT_TRUE(server.WaitForOutput("listening on 127.0.0.1:" + std::to_string(port))) << server.Output();
    room::EnetClient a;
    ASSERT_TRUE(a.Connect(Settings(port)));
    EXPECT_TRUE(Pump(a, [&] { return a.IsConnectedAndReady(); }))
        << "an empty app-id line serves any application";
    std::remove(path.c_str());
}

TEST(ServerBinary, ServesCountsOnRequestAndStopsCleanlyOnSigterm) {
    const std::uint16_t port = testsupport::FreeLoopbackPort();
    const std::string config = ::testing::TempDir() + "/server-settings-" + std::to_string(getpid()) + ".ini";
    {
        // The enclosing block ends the stream's life, so the settings are on disk before the
        // server starts.
        std::ofstream out(config);
        // With room for one player the creator alone fills the room, which makes the second
        // client's join the one to be refused.
        out << "# room server settings\nlisten = \"127.0.0.1:" << port << "\"\nmax-room-players = 1\n";
    }
    testsupport::ChildProcess server = StartServer({"--config", config});
    ASSERT_TRUE(server.WaitForOutput("listening on 127.0.0.1:" + std::to_string(port))) << server.Output();

    room::EnetClient a, b;
    Recorder ra(a), rb(b);
    ASSERT_NO_FATAL_FAILURE(ConnectBoth(a, b, port));
    ASSERT_TRUE(a.CreateRoom("op-room"));
    ASSERT_TRUE(Pump(a, [&] { return a.InRoom(); }));
    // The settings file's room size holds.
    ASSERT_TRUE(b.JoinRoom("op-room"));
    // JoinRoom returned true just above although the join fails: the refusal comes later as a
    // notice, and only while the client is serviced.
    ASSERT_TRUE(Pump(b, [&] { return rb.Has("join-failed:GameFull"); })) << rb.Joined();

    // Two connections but one player, since the refused client stays connected without a room.
    // Waiting for this line before SIGTERM keeps the live counts apart from the final ones.
    server.Signal(SIGUSR1);
    ASSERT_TRUE(server.WaitForOutput("counters: rooms=1 rooms_created=1 players=1 connections=2"))
        << server.Output();

    server.Signal(SIGTERM);
    ASSERT_TRUE(Pump(a, [&] { return ra.HasPrefix("disconnected"); })) << ra.Joined();
    EXPECT_TRUE(ra.Has("disconnected:ServerShutdown")) << ra.Joined();
    EXPECT_EQ(server.WaitExit(), 0);
    const std::string log = server.Output();
    EXPECT_NE(log.find("stopping"), std::string::npos);
    // The live counts have fallen to zero while rooms_created, a running total, still says 1.
    EXPECT_NE(log.rfind("counters: rooms=0 rooms_created=1 players=0 connections=0"), std::string::npos)
        << log;
    std::remove(config.c_str());
}

TEST(ServerBinary, StopsOnSigintAndRefusesATakenPort) {
    const std::uint16_t port = testsupport::FreeLoopbackPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    testsupport::ChildProcess first = StartServer({"--listen", listen});
    // The first server must hold the port before the second starts, or the second could win it and
    // the wrong one would be refused.
    ASSERT_TRUE(first.WaitForOutput("listening on")) << first.Output();
    testsupport::ChildProcess second = StartServer({"--listen", listen});
    EXPECT_EQ(second.WaitExit(), 1);
    EXPECT_NE(second.Output().find("cannot listen"), std::string::npos) << second.Output();
    first.Signal(SIGINT);
    EXPECT_EQ(first.WaitExit(), 0);
    EXPECT_NE(first.Output().find("counters: "), std::string::npos);
}

// SIGKILL cannot be caught, so the server sends no farewell and the clients can learn of its end
// only from silence.
TEST(ServerBinary, AKilledServerIsNoticedWithinSecondsAndARestartedOneStartsEmpty) {
    testsupport::RunOptions merged;
    merged.mergeOutput = true;
    const std::uint16_t port = testsupport::FreeLoopbackPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    // Held by pointer so that a second process can take the place of the killed one further down.
    auto server = std::make_unique<testsupport::ChildProcess>(
        testsupport::BuiltBinary("boardgames-server"),
        std::vector<std::string>{"--http", "none", "--listen", listen}, merged);
    ASSERT_TRUE(server->WaitForOutput("listening on")) << server->Output();
    room::EnetClient a, b;
    Recorder ra(a), rb(b);
    ASSERT_NO_FATAL_FAILURE(ConnectBoth(a, b, port));
    room::RoomOptions o;
    // A minute outlasts all the waits of this test, so the rejoin below cannot fail merely because
    // the player's time ran out.
    o.playerTtlMs = 60000;
    ASSERT_TRUE(a.CreateRoom("4242_snl", o));
    ASSERT_TRUE(Pump(a, [&] { return a.InRoom(); }));
    ASSERT_TRUE(b.JoinRoom("4242_snl"));
    ASSERT_TRUE(Pump(b, [&] { return b.InRoom(); }));

    server->Signal(SIGKILL);
    // Death by a signal is expected in the shell's form, 128 plus the signal's number: 128 + 9 =
    // 137 here.
    EXPECT_EQ(server->WaitExit(), 128 + SIGKILL);
    // Mid-game, both devices keep sending; neither hears anything back.
    const auto killed = std::chrono::steady_clock::now();
    // Pump services only the first client, so the condition services the second too; without that
    // it would never notice the loss. Events are raised only while the first is still in its room,
    // and the wait ends once both have their notice.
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
    server = std::make_unique<testsupport::ChildProcess>(
        testsupport::BuiltBinary("boardgames-server"),
        std::vector<std::string>{"--http", "none", "--listen", listen}, merged);
    ASSERT_TRUE(server->WaitForOutput("listening on")) << server->Output();
    // No Connect comes before this: the client goes back to the address it already had, which is
    // why the new server must listen on the same port.
    ASSERT_TRUE(a.RejoinRoom("4242_snl"));
    ASSERT_TRUE(Pump(a, [&] { return ra.HasPrefix("join-failed"); })) << ra.Joined();
    EXPECT_TRUE(ra.Has("join-failed:GameDoesNotExist")) << ra.Joined();
    // Only the rejoin was refused; the new connection itself stays usable.
    EXPECT_TRUE(a.IsConnectedAndReady());
}

// Two pairs are four clients against a limit of three, so one is turned away and only one pair is
// complete. The tool must still print its figures, and exit with 1 because a client is missing.
TEST(ServerBinary, TheLoadToolReportsWhatItGotWhenNotEveryClientGetsIn) {
    const std::uint16_t port = testsupport::FreeLoopbackPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    testsupport::ChildProcess server = StartServer({"--listen", listen, "--max-clients", "3"});
    ASSERT_TRUE(server.WaitForOutput("listening on")) << server.Output();
    testsupport::ChildProcess bench =
        StartBinary("room-bench", {"--server", listen, "--pairs", "2", "--seconds", "1", "--rate", "5",
                                   "--threads", "1", "--connect-timeout-ms", "1500"});
    // The 15 seconds leave ample room for the connect time-out of 1.5 s and the one-second run.
    EXPECT_EQ(bench.WaitExit(std::chrono::seconds(15)), 1);
    const std::string out = bench.Output();
    // The third client is connected but has no partner, hence three connected and one pair met.
    // The ten events counted below fit two players sending 5 a second for 1 second.
    EXPECT_NE(out.find("\"connected\":3,\"failed\":1,\"pairs_met\":1"), std::string::npos) << out;
    EXPECT_NE(out.find("1 clients did not connect"), std::string::npos) << out;
    // The pair that met played: its events are counted.
    EXPECT_NE(out.find("\"sent\":10,\"received\":10,\"lost\":0"), std::string::npos) << out;
}

}  // namespace
}  // namespace roomtest

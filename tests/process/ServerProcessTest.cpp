// The server process object started in-process on free loopback ports: a player logs in over HTTP and says
// hello over ENet with the session token, the operator reads the rooms, and Stop ends it cleanly. A hello
// whose session the backend has not cached is looked up away from the room loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/room/EnetClient.h"
#include "server/backend/Database.h"
#include "server/process/ServerProcess.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/TempDir.h"

namespace {

using backendtest::Api;
using backendtest::Player;

// Runs a ServerProcess on a thread of its own until Stop.
class RunningProcess {
public:
    explicit RunningProcess(server::process::ServerOptions options) : process_(std::move(options)) {}
    ~RunningProcess() { Stop(); }

    bool Start(std::string* why) {
        if (!process_.Start(why))
            return false;
        thread_ = std::thread([this] {
            process_.Run();
            returned_ = true;
        });
        return true;
    }
    // True when Run returned within `seconds`.
    bool Stop(double seconds = 10) {
        if (!thread_.joinable())
            return true;
        process_.Stop();
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!returned_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool returned = returned_;
        thread_.join();
        return returned;
    }
    server::process::ServerProcess& operator*() { return process_; }
    server::process::ServerProcess* operator->() { return &process_; }

private:
    server::process::ServerProcess process_;
    std::atomic<bool> returned_{false};
    std::thread thread_;
};

server::process::ServerOptions OptionsFor(const testsupport::TempDir& dir, int nodeThreads) {
    server::process::ServerOptions o;
    o.room.listen = "127.0.0.1:0";
    o.nodes.threads = nodeThreads;
    o.backend.http = "127.0.0.1:0";
    o.backend.database = "sqlite:" + dir / "backend.db";
    o.backend.operatorKeyFile = dir / "operator.key";
    std::ofstream(o.backend.operatorKeyFile) << backendtest::kOperatorKey << "\n";
    return o;
}

// A room client with what it heard of its connection's end.
struct RoomUser : room::RoomListener {
    room::EnetClient client;
    std::optional<room::DisconnectCause> ended;

    RoomUser(std::uint16_t port, const std::string& token, const std::string& claimedId = "") {
        client.AddListener(this);
        room::ConnectSettings s;
        s.serverAddress = "127.0.0.1:" + std::to_string(port);
        s.appId = "boardgames";
        s.gameVersion = "1.0";
        s.userId = claimedId;
        s.nickName = "n";
        s.sessionToken = token;
        EXPECT_TRUE(client.Connect(s));
    }
    ~RoomUser() override { client.RemoveListener(this); }
    void OnDisconnected(room::DisconnectCause cause) override { ended = cause; }

    bool Pump(const std::function<bool()>& done, int ms = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            client.Service();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool Settled() {
        return client.IsConnectedAndReady() || client.State() == room::ClientState::Disconnected;
    }
};

TEST(ServerProcessTest, ServesAPlayerOnFreePortsAndStopsCleanly) {
    testsupport::TempDir dir("server-process");
    RunningProcess process(OptionsFor(dir, 1));
    std::string why;
    ASSERT_TRUE(process.Start(&why)) << why;
    ASSERT_NE(process->RoomPort(), 0);
    ASSERT_NE(process->HttpPort(), 0);
    ASSERT_EQ(process->NodeAddresses().size(), 1u);

    Api api(process->HttpPort());
    const Player ann = api.Login("Ann");
    RoomUser user(process->RoomPort(), ann.token, "someone-else");
    ASSERT_TRUE(user.Pump([&] { return user.Settled(); }));
    ASSERT_TRUE(user.client.IsConnectedAndReady());
    // Sent on to the node thread by the matchmaker, as the player the token says.
    ASSERT_TRUE(user.client.CreateRoom("in-process"));
    ASSERT_TRUE(user.Pump([&] { return user.client.InRoom(); }));
    EXPECT_EQ(user.client.LocalPlayer().userId, ann.id);

    // The operator's status is the room service's, published by its loop.
    nlohmann::json status;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        status = api.Send("GET", "/operator/status", "", backendtest::kOperatorKey).body["rooms"];
        if (status.is_object() && status["rooms"].size() == 1)
            break;
        user.client.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(status["rooms"].size(), 1u) << status.dump();
    EXPECT_EQ(status["rooms"][0]["name"], "in-process");

    const int httpPort = process->HttpPort();
    EXPECT_TRUE(process.Stop());
    ASSERT_TRUE(user.Pump([&] { return user.ended.has_value(); }));
    EXPECT_EQ(*user.ended, room::DisconnectCause::ServerShutdown);
    EXPECT_EQ(Api(httpPort).Send("GET", "/config", "", ann.token).status, 0) << "the HTTP port is closed";
}

TEST(ServerProcessTest, BadOptionsFailToStartWithAClearMessage) {
    testsupport::TempDir dir("server-process-bad");
    struct Case {
        const char* name;
        std::function<void(server::process::ServerOptions&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"FrontWithoutRedis", [](auto& o) { o.nodes.role = "front"; }, "--role front needs --redis"},
        {"RedisWithoutNodes",
         [](auto& o) {
             o.nodes.threads = 0;
             o.nodes.redis = "127.0.0.1:1";
         },
         "--redis needs room nodes"},
        {"NoStore", [&](auto& o) { o.backend.database = dir / "no/such/dir/x.db"; },
         "cannot open the database"},
        {"BadRoomAddress", [](auto& o) { o.room.listen = "256.0.0.1:1"; }, "256.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server::process::ServerOptions o = OptionsFor(dir, 1);
        c.change(o);
        server::process::ServerProcess process(o);
        std::string why;
        EXPECT_FALSE(process.Start(&why));
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
        EXPECT_EQ(process.HttpPort(), 0) << "what was started is stopped again";
    }
}

// A hello whose token the backend has not seen since it started (here: issued before a restart) waits for the
// store on a thread of its own; meanwhile the loop welcomes a player whose session is cached.
TEST(ServerProcessTest, AHelloWaitingForTheStoreHoldsUpNoOtherHello) {
    testsupport::TempDir dir("server-process-lookup");
    Player before;
    {
        RunningProcess first(OptionsFor(dir, 0));
        std::string why;
        ASSERT_TRUE(first.Start(&why)) << why;
        before = Api(first->HttpPort()).Login("Before");
    }
    RunningProcess process(OptionsFor(dir, 0));
    std::string why;
    ASSERT_TRUE(process.Start(&why)) << why;
    const Player cached = Api(process->HttpPort()).Login("Cached");

    // Another writer holds the store: every transaction of the server waits for it.
    auto holder = backend::OpenSqliteAsIs(dir / "backend.db", why);
    ASSERT_TRUE(holder) << why;
    holder->Script("BEGIN IMMEDIATE");

    RoomUser waiting(process->RoomPort(), before.token);
    EXPECT_FALSE(waiting.Pump([&] { return waiting.Settled(); }, 300)) << "its session is in the store only";
    RoomUser quick(process->RoomPort(), cached.token);
    EXPECT_TRUE(quick.Pump([&] { return quick.client.IsConnectedAndReady(); }, 2000))
        << "the loop does not wait on the store";
    EXPECT_FALSE(waiting.Settled());

    holder->Script("ROLLBACK");
    ASSERT_TRUE(waiting.Pump([&] { return waiting.Settled(); }));
    EXPECT_TRUE(waiting.client.IsConnectedAndReady());
    ASSERT_TRUE(waiting.client.CreateRoom("after-restart"));
    ASSERT_TRUE(waiting.Pump([&] { return waiting.client.InRoom(); }));
    EXPECT_EQ(waiting.client.LocalPlayer().userId, before.id);

    // A forged token goes the same way and is refused.
    RoomUser forged(process->RoomPort(), std::string(64, 'f'));
    ASSERT_TRUE(forged.Pump([&] { return forged.Settled(); }));
    EXPECT_FALSE(forged.client.IsConnectedAndReady());
    EXPECT_TRUE(process.Stop());
}

}  // namespace

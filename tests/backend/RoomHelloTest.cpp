// With its backend, the room server takes a player's id from the session token of the hello: a client cannot
// say hello as another player.
#include <functional>

#include "platform/room/EnetClient.h"
#include "tests/backend/ServerProcess.h"

namespace backendtest {
namespace {

struct RoomUser {
    room::EnetClient client;
    bool Pump(const std::function<bool()>& done, int ms = 3000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            client.Service();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

int FreeUdpPort() {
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

TEST(RoomHelloTest, ThePlayerIsWhoTheTokenSaysNotWhoTheHelloClaims) {
    const std::string dir = TestDir("room-hello");
    const int roomPort = FreeUdpPort();
    BackendProcess server("sqlite:" + dir + "/backend.db", dir,
                          {"--listen", "127.0.0.1:" + std::to_string(roomPort)});
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    Api api(server.port);
    const Player mallory = api.Login("Mallory");
    const Player victim = api.Login("Victim");

    struct Case {
        const char* name;
        std::string claimedId, token;
        bool connects;
        std::string userId;
    };
    const Case cases[] = {
        {"OwnToken", "", mallory.token, true, mallory.id},
        {"ClaimsAnotherId", victim.id, mallory.token, true, mallory.id},
        {"NoToken", victim.id, "", false, ""},
        {"ForgedToken", victim.id, std::string(64, 'f'), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomUser u;
        room::ConnectSettings s;
        s.serverAddress = "127.0.0.1:" + std::to_string(roomPort);
        s.appId = "boardgames";
        s.gameVersion = "1.0";
        s.userId = c.claimedId;
        s.nickName = "m";
        s.sessionToken = c.token;
        ASSERT_TRUE(u.client.Connect(s));
        ASSERT_TRUE(u.Pump([&] {
            return u.client.IsConnectedAndReady() || u.client.State() == room::ClientState::Disconnected;
        }));
        EXPECT_EQ(u.client.IsConnectedAndReady(), c.connects);
        if (c.connects) {
            // What the room shows the other players.
            ASSERT_TRUE(u.client.CreateRoom(std::string("room-") + c.name));
            ASSERT_TRUE(u.Pump([&] { return u.client.InRoom(); }));
            EXPECT_EQ(u.client.LocalPlayer().userId, c.userId);
        }
    }
    const std::string log = server.Log();
    EXPECT_NE(log.find("refused: no valid session token"), std::string::npos);
    EXPECT_EQ(log.find(mallory.token), std::string::npos) << "tokens never reach the log";
    EXPECT_EQ(log.find(victim.token), std::string::npos);
}

}  // namespace
}  // namespace backendtest

// room_test_peer: one room client in its own process, for tests that kill a client mid-game.
// Joins the named room, prints "joined" on stdout, then raises an event every 10 ms until
// killed (or for at most 10 seconds).
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/room/EnetClient.h"
#include "platform/room/Log.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: room_test_peer HOST:PORT ROOM NICKNAME\n");
        return 2;
    }
    room::SetLogLevel(room::LogLevel::Warning);
    room::EnetClient client;
    room::ConnectSettings s;
    s.serverAddress = argv[1];
    s.appId = "boardgames";
    s.gameVersion = "1.0";
    s.nickName = argv[3];
    client.Connect(s);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool asked = false;
    bool told = false;
    while (std::chrono::steady_clock::now() < until) {
        client.Service();
        if (client.IsConnectedAndReady() && !client.InRoom() && !asked)
            asked = client.JoinRoom(argv[2]);
        if (client.InRoom()) {
            if (!told) {
                std::printf("joined\n");
                std::fflush(stdout);
                told = true;
            }
            client.RaiseEvent(2, {room::Value(1)});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// room_replay_peer: one room client in its own process, for tests that pause it (SIGSTOP, SIGCONT)
// long enough for the server to count it as gone. Joins the named room and prints, one line each, on
// stdout: "joined", every event ("event CODE SENDER FIRST-VALUE"), every call of view 1's RpcMove
// ("rpc SENDER FIRST-VALUE"), "dropped" when its connection is lost (it then rejoins at once) and
// "resumed Complete|Lost|None" after a rejoin. Exits on event 99, or after 30 seconds.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/room/EnetClient.h"
#include "platform/room/Log.h"
#include "platform/room/NetworkView.h"

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

const char* Name(room::Replay r) {
    switch (r) {
        case room::Replay::None:
            return "None";
        case room::Replay::Complete:
            return "Complete";
        case room::Replay::Lost:
            return "Lost";
    }
    return "?";
}

struct Peer : room::RoomListener {
    room::EnetClient client;
    std::string roomName;
    bool done = false;
    bool dropped = false;

    void OnJoinedRoom() override { Say("joined"); }
    void OnEvent(const room::EventData& e) override {
        Say("event " + std::to_string(e.code) + " " + std::to_string(e.sender) + " " +
            std::to_string(e.content.empty() ? -1 : e.content[0].AsInt()));
        if (e.code == 99)
            done = true;
    }
    void OnRoomResumed(room::Replay replay) override { Say(std::string("resumed ") + Name(replay)); }
    void OnDisconnected(room::DisconnectCause cause) override {
        Say(std::string("dropped ") + room::ToString(cause));
        dropped = true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: room_replay_peer HOST:PORT ROOM NICKNAME\n");
        return 2;
    }
    room::SetLogLevel(room::LogLevel::Warning);
    Peer peer;
    peer.client.AddListener(&peer);
    room::NetworkView view(1, &peer.client);
    view.RegisterRpc("RpcMove", [](const room::Value::Array& args, const room::RpcInfo& info) {
        Say("rpc " + std::to_string(info.sender.actorNumber) + " " + std::to_string(args.at(0).AsInt()));
    });
    room::ConnectSettings s;
    s.serverAddress = argv[1];
    s.appId = "boardgames";
    s.gameVersion = "1.0";
    s.nickName = argv[3];
    s.disconnectTimeoutMs = 1000;
    peer.client.Connect(s);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool asked = false;
    while (!peer.done && std::chrono::steady_clock::now() < until) {
        peer.client.Service();
        if (peer.client.IsConnectedAndReady() && !peer.client.InRoom() && !asked)
            asked = peer.client.JoinRoom(argv[2]);
        if (peer.dropped) {
            peer.dropped = false;
            peer.client.RejoinRoom(argv[2]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    peer.client.RemoveListener(&peer);
    return peer.done ? 0 : 1;
}

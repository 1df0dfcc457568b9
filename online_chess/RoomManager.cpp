/*
 * Brings the device into a room with two routines that run side by side. JoinRoutine connects,
 * enters the lobby and asks for a room, while TimeoutRoutine counts frame time and stops both when
 * no room was reached. A failed join reported by the listener leads to a newly created room.
 */
#include "online_chess/RoomManager.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wiring.h"
#include "platform/online/RoomListenerComponent.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"

namespace MultiPlayerChess {

room::RoomOptions RoomManager::Options() {
    room::RoomOptions o;
    o.maxPlayers = 2;
    o.emptyRoomTtlMs = 5000;
    return o;
}

void RoomManager::OnStart() {
    if (engine::Wiring::Require(*this, listener, "listener")) {
        listener->onJoinRoomFailed = [](room::ErrorCode code, const std::string& message) {
            engine::Log::Info(std::string("Joining the room failed (") + room::ToString(code) + ": " +
                              message + "); creating one");
            room::Client().CreateRoom("", Options());
        };
    }
}

void RoomManager::JoinOrCreateRoom(const std::string& preferredRoomName) {
    // Ends an earlier attempt first, since its time-out would otherwise stop the routines of the
    // new one.
    StopAllRoutines();
    StartRoutine(TimeoutRoutine(kTimeoutSeconds));
    StartRoutine(JoinRoutine(preferredRoomName));
}

engine::Routine RoomManager::TimeoutRoutine(double timeout) {
    DidTimeout = false;
    while (!room::Client().InRoom() && timeout >= 0) {
        co_await engine::NextFrame();
        timeout -= engine().DeltaTime();
    }
    // Reaching a room with time left skips this block, so DidTimeout stays false.
    if (timeout <= 0) {
        DidTimeout = true;
        StopAllRoutines();
    }
}

// The name is taken by value because the routine runs on after JoinOrCreateRoom has returned, when
// a reference could dangle.
engine::Routine RoomManager::JoinRoutine(std::string preferredRoomName) {
    room::RoomClient& rooms = room::Client();
    if (!rooms.IsConnected() && rooms.State() == room::ClientState::Disconnected) {
        rooms.Connect(ShellState::Instance().RoomConnectSettings(kGameVersion));
    }
    while (!room::Client().IsConnected()) {
        co_await engine::NextFrame();
    }
    if (!room::Client().InRoom() && !room::Client().InLobby()) {
        room::Client().JoinLobby();
    }
    // A device already in a room waits here until the routine is stopped.
    while (!room::Client().InLobby()) {
        co_await engine::NextFrame();
    }
    if (!preferredRoomName.empty()) {
        room::Client().JoinOrCreateRoom(preferredRoomName, Options());
    } else {
        room::Client().JoinRandomRoom();
    }
}

void RoomManager::DumpFields(nlohmann::json& out) const {
    out["DidTimeout"] = DidTimeout;
}

}  // namespace MultiPlayerChess

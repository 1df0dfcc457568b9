/*
 * Carries notices from the room client to the game objects that act on them. Each listener
 * callback is reduced to a RoomNotice, Route asks RouteRoomNotice for the matching call, and
 * Perform makes that call on the matchmaking object or on a waiting room in the scene. Notices
 * arrive only between Attach and Detach, which keep the object registered with at most one client.
 */
#include "client/ShellRoomCallbacks.h"

#include "online_chess/MultiplayerRoomWatingChess.h"
#include "online_snl/MultiPlayerGameSelection.h"
#include "online_snl/MultiplayerRoomWaiting.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/room/RoomClient.h"

namespace client {

// Unregisters, so that the client is not left with a pointer to a dead listener. An attached
// client must therefore still exist at this point.
ShellRoomCallbacks::~ShellRoomCallbacks() {
    Detach();
}

// Detaching first also covers attaching the same client again: it is removed and added once more,
// not registered twice.
void ShellRoomCallbacks::Attach(room::RoomClient& client) {
    Detach();
    client_ = &client;
    client_->AddListener(this);
}

// Clearing the pointer makes a second call harmless, such as the destructor's after an explicit
// Detach.
void ShellRoomCallbacks::Detach() {
    if (client_) {
        client_->RemoveListener(this);
    }
    client_ = nullptr;
}

// The selected game and the scene name are read anew for each notice, so the same notice can lead
// to a different call after the player changes game or scene.
void ShellRoomCallbacks::Route(RoomNotice notice) {
    Perform(RouteRoomNotice(notice, MultiPlayerGameSelection::gameSelectedName, engine_.sceneName()));
}

void ShellRoomCallbacks::Perform(RoutedCall call) {
    MultiPlayerGameSelection* selection = MultiPlayerGameSelection::Instance;
    if (call != RoutedCall::None) {
        engine::Log::Info(std::string("Room notice goes to ") + ToString(call));
    }
    switch (call) {
        case RoutedCall::None:
            return;
        case RoutedCall::JoinedRoom:
        case RoutedCall::JoinedChessRoom:
        case RoutedCall::CheckCreatePlayerRoom:
        case RoutedCall::CheckChessCreateRoom:
            // These four calls need the matchmaking object, so one check covers them all. Its
            // absence is logged as a warning, whereas a missing waiting room below is passed over
            // silently.
            if (!selection) {
                engine::Log::Warning(std::string("Room notice for ") + ToString(call) +
                                     ": no matchmaking in " + engine_.sceneName());
                return;
            }
            if (call == RoutedCall::JoinedRoom) {
                selection->JoinedRoom();
            } else if (call == RoutedCall::JoinedChessRoom) {
                selection->JoinedChessRoom();
            } else if (call == RoutedCall::CheckCreatePlayerRoom) {
                selection->CheckCreatePlayerRoom();
            } else {
                selection->CheckChessCreateRoom();
            }
            return;
        case RoutedCall::SnlCheckPlayer:
            // Only a waiting room of this scene: one of a scene that is gone is not there to refresh.
            if (auto* waiting = engine_.FindFirst<MultiplayerRoomWaiting>()) {
                waiting->CheckPlayer();
            }
            return;
        case RoutedCall::ChessCheckPlayer:
            // As for the other waiting room: looked up in the engine at each call, with no pointer
            // kept from one notice to the next.
            if (auto* waiting = engine_.FindFirst<MultiPlayerChess::MultiplayerRoomWatingChess>()) {
                waiting->CheckPlayer();
            }
            return;
    }
}

void ShellRoomCallbacks::OnJoinedRoom() {
    Route(RoomNotice::Joined);
}

// The code and message of a failure are dropped here and in the two callbacks below; routing
// depends only on which kind of request failed.
void ShellRoomCallbacks::OnJoinRandomFailed(room::ErrorCode, const std::string&) {
    Route(RoomNotice::RandomJoinFailed);
}

void ShellRoomCallbacks::OnJoinRoomFailed(room::ErrorCode, const std::string&) {
    Route(RoomNotice::JoinFailed);
}

void ShellRoomCallbacks::OnCreateRoomFailed(room::ErrorCode, const std::string&) {
    Route(RoomNotice::CreateFailed);
}

// Entering and leaving share one notice, and the player is not passed on, so the target has to
// look at the room itself to see what changed.
void ShellRoomCallbacks::OnPlayerEnteredRoom(const room::Player&) {
    Route(RoomNotice::PlayerEnteredOrLeft);
}

void ShellRoomCallbacks::OnPlayerLeftRoom(const room::Player&) {
    Route(RoomNotice::PlayerEnteredOrLeft);
}

}  // namespace client

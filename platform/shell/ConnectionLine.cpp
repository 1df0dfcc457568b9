/*
 * Keeps one menu text in step with the room client. The state is polled from the client every
 * frame, while the reason for a disconnect arrives through the listener callbacks and is held in
 * failed_ until the next connect or disconnect. LineFor turns both into the words shown.
 */
#include "platform/shell/ConnectionLine.h"

#include "platform/engine/Text.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"

namespace shell {

std::string ConnectionLine::LineFor(room::ClientState state, bool failed, const std::string& server) {
    using room::ClientState;
    switch (state) {
        case ClientState::Connecting:
            return "Connecting to " + server + "...";
        case ClientState::Disconnected:
        case ClientState::Disconnecting:
            // Only here does failed count; during a new attempt an earlier failure does not show.
            return failed ? "Cannot reach the server at " + server : "Offline";
        default:
            return "Online";
    }
}

void ConnectionLine::OnDisconnected(room::DisconnectCause cause) {
    // A disconnect the player asked for is not a failure to reach the server.
    failed_ = cause != room::DisconnectCause::ClientDisconnect && cause != room::DisconnectCause::None;
}

void ConnectionLine::OnEnable() {
    client_ = &room::Client();
    client_->AddListener(this);
}

void ConnectionLine::OnDisable() {
    // Removal goes to the client registered with in OnEnable, and is skipped if there is none.
    if (client_) {
        client_->RemoveListener(this);
    }
    client_ = nullptr;
}

void ConnectionLine::OnUpdate() {
    if (!text) {
        return;
    }
    std::string line = LineFor(room::Client().State(), failed_, ShellState::Instance().room.server);
    if (text->text != line) {
        text->text = line;
    }
}

}  // namespace shell

#include "platform/shell/ConnectionLine.h"

#include "platform/engine/Text.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"

namespace shell {

namespace {

// A server that answered and refused is not one that cannot be reached: the player (or whoever set the
// client up) needs to know which, and why.
std::string EndedBecause(room::DisconnectCause cause, const std::string& server) {
    using room::DisconnectCause;
    switch (cause) {
        case DisconnectCause::None:
        case DisconnectCause::ClientDisconnect:
            return "Offline";
        case DisconnectCause::ConnectFailed:
        case DisconnectCause::Timeout:
            return "Cannot reach the server at " + server;
        case DisconnectCause::NotAuthenticated:
            return "The server at " + server + " refused: not logged in to its game backend";
        case DisconnectCause::InvalidApplication:
            return "The server at " + server + " refused: it does not serve this version of the app";
        case DisconnectCause::ServerFull:
        case DisconnectCause::TooManyConnections:
            return "The server at " + server + " is full. Try again later";
        case DisconnectCause::ServerShutdown:
            return "The server at " + server + " stopped";
        default:
            return "The server at " + server + " ended the connection (" + room::ToString(cause) + ")";
    }
}

}  // namespace

std::string ConnectionLine::LineFor(room::ClientState state, room::DisconnectCause cause,
                                    const std::string& server) {
    using room::ClientState;
    switch (state) {
        case ClientState::Connecting:
            return "Connecting to " + server + "...";
        case ClientState::Disconnected:
        case ClientState::Disconnecting:
            return EndedBecause(cause, server);
        default:
            return "Online";
    }
}

void ConnectionLine::OnDisconnected(room::DisconnectCause cause) {
    cause_ = cause;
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
    std::string line = LineFor(room::Client().State(), cause_, ShellState::Instance().room.server);
    if (text->text != line) {
        text->text = line;
    }
}

}  // namespace shell

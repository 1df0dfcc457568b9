/*
 * Gives fixed names to connection states, disconnect causes and error codes, keeps the
 * process-wide session token, and answers player queries on a RoomInfo. The names are string
 * literals, so a caller may keep the pointers. SetSessionToken() writes the very string that
 * SessionToken() hands out by reference, with no lock between them. The queries walk the player
 * list and change nothing.
 */
#include "platform/room/RoomTypes.h"

namespace room {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a state is added. A value outside the enum ends at "?", never at null.
const char* ToString(ClientState state) {
    switch (state) {
        case ClientState::Disconnected:
            return "Disconnected";
        case ClientState::Connecting:
            return "Connecting";
        case ClientState::Connected:
            return "Connected";
        case ClientState::JoiningLobby:
            return "JoiningLobby";
        case ClientState::InLobby:
            return "InLobby";
        case ClientState::Joining:
            return "Joining";
        case ClientState::InRoom:
            return "InRoom";
        case ClientState::Disconnecting:
            return "Disconnecting";
    }
    return "?";
}

const char* ToString(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "None";
        case DisconnectCause::ClientDisconnect:
            return "ClientDisconnect";
        case DisconnectCause::ConnectFailed:
            return "ConnectFailed";
        case DisconnectCause::Timeout:
            return "Timeout";
        case DisconnectCause::ServerShutdown:
            return "ServerShutdown";
        case DisconnectCause::ProtocolError:
            return "ProtocolError";
        case DisconnectCause::InvalidApplication:
            return "InvalidApplication";
        case DisconnectCause::ServerFull:
            return "ServerFull";
        case DisconnectCause::TooManyConnections:
            return "TooManyConnections";
        case DisconnectCause::FellBehind:
            return "FellBehind";
        case DisconnectCause::RateLimited:
            return "RateLimited";
        case DisconnectCause::ServerError:
            return "ServerError";
        case DisconnectCause::NotAuthenticated:
            return "NotAuthenticated";
        case DisconnectCause::InvalidTicket:
            return "InvalidTicket";
    }
    return "?";
}

namespace {
// A function-local static is built on first use, so the token can be set or read during static
// initialisation too. It is empty until SetSessionToken() is called.
std::string& DefaultSessionToken() {
    static std::string token;
    return token;
}
}  // namespace

void SetSessionToken(std::string token) {
    DefaultSessionToken() = std::move(token);
}

// The reference is to the live string: a later SetSessionToken() changes what its holder sees, so
// copy it to keep a token.
const std::string& SessionToken() {
    return DefaultSessionToken();
}

// ConfigurationScreen::JoinFailureText() shows these names to the player for failures without
// their own wording.
const char* ToString(ErrorCode code) {
    switch (code) {
        case ErrorCode::Ok:
            return "Ok";
        case ErrorCode::GameDoesNotExist:
            return "GameDoesNotExist";
        case ErrorCode::GameFull:
            return "GameFull";
        case ErrorCode::GameClosed:
            return "GameClosed";
        case ErrorCode::GameIdAlreadyExists:
            return "GameIdAlreadyExists";
        case ErrorCode::NoMatchFound:
            return "NoMatchFound";
        case ErrorCode::UserAlreadyInRoom:
            return "UserAlreadyInRoom";
        case ErrorCode::RejoinRefused:
            return "RejoinRefused";
        case ErrorCode::InvalidOperation:
            return "InvalidOperation";
        case ErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ErrorCode::ServerBusy:
            return "ServerBusy";
        case ErrorCode::TooManyRequests:
            return "TooManyRequests";
        case ErrorCode::RequestTimedOut:
            return "RequestTimedOut";
    }
    return "?";
}

// Inactive places add 0, so the count can be below players.size(): three places with one inactive
// give 2.
int RoomInfo::PlayerCount() const {
    int n = 0;
    for (const Player& p : players)
        n += p.isInactive ? 0 : 1;
    return n;
}

// Finds inactive places as well as active ones. The pointer goes into the players vector, so it
// must not outlive a change to that vector.
const Player* RoomInfo::FindPlayer(int actorNumber) const {
    for (const Player& p : players) {
        if (p.actorNumber == actorNumber)
            return &p;
    }
    return nullptr;
}

}  // namespace room

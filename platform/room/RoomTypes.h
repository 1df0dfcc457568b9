#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/room/Value.h"

namespace room {

// Where the client stands with the room service.
enum class ClientState : std::uint8_t {
    Disconnected,
    Connecting,    // transport up or coming up, waiting for the server's welcome
    Connected,     // connected, in no lobby and no room
    JoiningLobby,  // lobby requested
    InLobby,       // in the default lobby
    Joining,       // a create, join, random join or rejoin is in flight
    InRoom,
    Disconnecting,
};

const char* ToString(ClientState state);

// Why a connection ended (OnDisconnected).
enum class DisconnectCause : std::uint8_t {
    None,
    ClientDisconnect,    // Disconnect() was called
    ConnectFailed,       // the server could not be reached
    Timeout,             // the connection went silent
    ServerShutdown,      // the server is stopping
    ProtocolError,       // the server closed the connection because of a bad message
    InvalidApplication,  // the server does not serve this application id
    ServerFull,
    TooManyConnections,  // this address already holds as many connections as the server allows
    FellBehind,          // the client read too slowly: what the server had to send it piled up
    RateLimited,         // the client kept sending more than its budget of messages or bytes
    ServerError,         // the server could not deliver a message to this client
    NotAuthenticated,  // the server runs with a game backend and the hello had no valid session token
    InvalidTicket,     // a room node refused the ticket the matchmaker gave (forged, expired, or another's)
};

const char* ToString(DisconnectCause cause);

// The session token every hello carries unless its settings name one (set by the client after its backend
// login). Main thread only.
void SetSessionToken(std::string token);
const std::string& SessionToken();

// Why a room operation failed (OnJoinRoomFailed, OnJoinRandomFailed, OnCreateRoomFailed).
enum class ErrorCode : std::uint8_t {
    Ok,
    GameDoesNotExist,     // no room of that name
    GameFull,             // no free place
    GameClosed,           // the room is not open for joining
    GameIdAlreadyExists,  // creating a room whose name is taken
    NoMatchFound,         // random join: no open, visible room matched
    UserAlreadyInRoom,    // this user id already holds a place in the room
    RejoinRefused,        // no inactive place of this user (never there, or its time to live ran out)
    InvalidOperation,     // not allowed in the client's present state
    InvalidRequest,       // bad arguments (name too long, too many properties, ...)
    ServerBusy,           // the server's room limit is reached
    TooManyRequests,      // the client's budget of requests (or of rooms it may create) is spent
    RequestTimedOut,      // the server did not answer within the client's request time-out
};

const char* ToString(ErrorCode code);

// Who receives an event. Events are always reliable and in order.
enum class ReceiverGroup : std::uint8_t {
    Others,        // every other active player of the room
    All,           // every active player, the sender included, in the server's order
    MasterClient,  // the master client only (the sender too, when it is the master)
};

// Who receives a remote call.
enum class RpcTarget : std::uint8_t {
    AllViaServer,  // relayed to every player, the sender included, in one order for all
    Others,        // every player except the sender
};

struct ConnectSettings {
    std::string serverAddress = "127.0.0.1:5055";  // HOST:PORT
    std::string appId;                             // clients of different applications never meet
    std::string gameVersion;                       // clients of different versions never meet
    std::string userId;  // empty: the server chooses one, kept for reconnects of this client
    std::string nickName;
    // The game backend's session token; empty: the one set with SetSessionToken(). A server with a backend
    // takes the user id from it and ignores userId.
    std::string sessionToken;
    int connectTimeoutMs = 5000;
    // A silent connection counts as lost after this: short, so that a dead server is noticed at
    // once (a player who drops comes back by rejoining).
    int disconnectTimeoutMs = 1500;
    int requestTimeoutMs = 10000;     // a join, create, rejoin or lobby request unanswered this long fails
};

struct RoomOptions {
    int maxPlayers = 0;  // 0: the server's own limit
    bool isOpen = true;
    bool isVisible = true;
    Value::Map customProperties;
    std::vector<std::string> propertiesListedInLobby;  // keys of customProperties that random joins match on
    int emptyRoomTtlMs = 0;                            // how long a room without players lives on
    int playerTtlMs = 0;  // how long an inactive player's place is kept (for a rejoin)
};

struct Player {
    int actorNumber = 0;  // 1, 2, ... in the order of joining a room; 0 outside a room
    std::string userId;
    std::string nickName;
    bool isInactive = false;  // left keeping the place, or lost its connection
    bool operator==(const Player&) const = default;
};

// The room as this client last heard of it.
struct RoomInfo {
    std::string name;
    RoomOptions options;
    int masterClientId = 0;       // actor number of the master client, 0 when nobody is active
    std::vector<Player> players;  // every place, active and inactive, by actor number
    std::string level;            // the last level loaded in step with the room

    int PlayerCount() const;  // active players
    const Player* FindPlayer(int actorNumber) const;
};

// What a rejoin brought back of the room traffic its place missed while it was inactive.
enum class Replay : std::uint8_t {
    None,      // a new place, or a rejoin that did not ask: nothing is replayed
    Complete,  // everything missed is delivered, in order, before OnRoomResumed
    Lost,      // more was missed than the server keeps: the room is as it is now, but the events and
               // remote calls missed are gone, so the game has to catch up another way
};

struct EventData {
    std::uint8_t code = 0;
    Value::Array content;
    int sender = 0;  // actor number as the server stamped it
};

struct RpcInfo {
    Player sender;                  // as the server stamped it
    std::int64_t serverTimeMs = 0;  // when the server relayed the call
};

}  // namespace room

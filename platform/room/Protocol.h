#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/RoomTypes.h"

// The messages between the room client and the room server. Each message is one msgpack
// array [kind, fields...] in one reliable, ordered packet. The server never trusts a field
// that names a sender: it stamps every relayed message with the sender it knows.
namespace room::protocol {

constexpr int kVersion = 1;
constexpr std::size_t kMaxNameLength = 128;  // room names, user ids, nicknames, app ids, versions
constexpr std::size_t kMaxMethodLength = 128;
constexpr std::size_t kMaxListedProperties = 64;
constexpr std::size_t kSecretLength = 32;  // hex digits of a rejoin secret
constexpr std::size_t kMaxTicketLength = 2048;
constexpr std::size_t kMaxAddressLength = 300;

// Transport channels.
constexpr std::uint8_t kChannelReliable = 0;  // everything ordered
constexpr std::uint8_t kChannelTime = 1;      // time pings, kept apart from long queues
constexpr std::size_t kChannelCount = 2;

enum class Kind : std::uint8_t {
    // client to server
    Hello = 1,  // [version, appId, gameVersion, userId, nickName, sessionToken (may be absent), ticket (may be absent)]
    JoinLobby,          // []
    CreateRoom,         // [name, options]
    JoinRoom,           // [name]
    JoinOrCreateRoom,   // [name, options]
    JoinRandomRoom,     // [expectedProperties, expectedMaxPlayers]
    RejoinRoom,         // [name, rejoinSecret, room messages received (absent: no replay)]
    LeaveRoom,          // [becomeInactive]
    SetProperties,      // [customProperties, open (nil: unchanged), visible (nil: unchanged)]
    RaiseEvent,         // [code, content, receivers]
    Rpc,                // [viewId, method, target, args]
    TransferOwnership,  // [viewId, newOwner]
    LoadLevel,          // [name]
    Ping,               // [clientTimeUs]

    // server to client
    Welcome = 64,      // [userId, serverTimeUs, maxMessageBytes]
    JoinedLobby,       // []
    Joined,            // [snapshot, rejoinSecret, replay (absent: Replay::None), replayed count]
    OperationFailed,   // [request kind, error code, message]
    PlayerEntered,     // [player, master]
    PlayerLeft,        // [actor, inactive, master]
    RoomProperties,    // [changed custom properties, open, visible]
    Event,             // [code, content, sender]
    RpcCall,           // [viewId, method, args, sender, serverTimeUs]
    Ownership,         // [viewId, owner]
    OwnershipRefused,  // [viewId, owner]
    LevelLoad,         // [name]
    LeftRoom,          // [backInLobby]
    Pong,              // [clientTimeUs, serverTimeUs]
    // After a Joined whose replay is not None, and the replayed messages: the number of room messages
    // sent to the place so far, which its client's count goes on from.
    ReplayEnd,  // [room messages sent]
    // The answer to a room request that another room node serves: connect to the node at this
    // address (HOST:PORT; an empty host means the host of this connection), say hello with the
    // ticket and send the request there again.
    Redirect,  // [address, ticket]
};

const char* ToString(Kind kind);
// The kind of an encoded message read from its first bytes alone, without decoding it (-1 when
// they are not the start of a message).
int PeekKind(const std::uint8_t* data, std::size_t size);

// What a joining client learns about the room.
struct RoomSnapshot {
    RoomInfo room;
    int localActor = 0;
    std::map<int, int> owners;  // view id to actor, for views that are not level-owned
};

// Applies changed custom properties to a room's: a nil value removes its key. Server and client
// both keep a room's properties this way.
void MergeProperties(Value::Map& properties, const Value::Map& changed);
// Whether a room's custom properties keep within a number of keys and an encoded size; if not, why.
bool PropertiesFit(const Value::Map& properties, std::size_t maxCount, std::size_t maxBytes,
                   std::string* reason);
// The most bytes a Joined message can take for a room whose properties keep within propertyBytes,
// with at most `players` places and `viewOwners` owned views.
std::size_t JoinedMessageBound(std::size_t propertyBytes, std::size_t players, std::size_t viewOwners);

void Write(MessageWriter& w, const RoomOptions& options);
void Write(MessageWriter& w, const Player& player);
void Write(MessageWriter& w, const RoomSnapshot& snapshot);

RoomOptions ReadOptions(const msgpack::object& o);
Player ReadPlayer(const msgpack::object& o);
RoomSnapshot ReadSnapshot(const msgpack::object& o);

}  // namespace room::protocol

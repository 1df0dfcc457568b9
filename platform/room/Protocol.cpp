/*
 * Packs room options, players and snapshots into msgpack arrays and reads them back with checks,
 * next to small helpers for message kinds, property maps and message size. Fields go by position,
 * so a Write and its reader have to change together, and JoinedMessageBound with them. A snapshot
 * nests the options and the players, and its reader calls theirs. Arrays that are too short throw
 * MalformedMessage.
 */
#include "platform/room/Protocol.h"

#include <limits>

namespace room::protocol {

namespace {

// Integers are read as 64-bit values and held to these bounds before they are narrowed to int.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();

}  // namespace

const char* ToString(Kind kind) {
    switch (kind) {
        case Kind::Hello:
            return "Hello";
        case Kind::JoinLobby:
            return "JoinLobby";
        case Kind::CreateRoom:
            return "CreateRoom";
        case Kind::JoinRoom:
            return "JoinRoom";
        case Kind::JoinOrCreateRoom:
            return "JoinOrCreateRoom";
        case Kind::JoinRandomRoom:
            return "JoinRandomRoom";
        case Kind::RejoinRoom:
            return "RejoinRoom";
        case Kind::LeaveRoom:
            return "LeaveRoom";
        case Kind::SetProperties:
            return "SetProperties";
        case Kind::RaiseEvent:
            return "RaiseEvent";
        case Kind::Rpc:
            return "Rpc";
        case Kind::TransferOwnership:
            return "TransferOwnership";
        case Kind::LoadLevel:
            return "LoadLevel";
        case Kind::Ping:
            return "Ping";
        case Kind::Welcome:
            return "Welcome";
        case Kind::JoinedLobby:
            return "JoinedLobby";
        case Kind::Joined:
            return "Joined";
        case Kind::OperationFailed:
            return "OperationFailed";
        case Kind::PlayerEntered:
            return "PlayerEntered";
        case Kind::PlayerLeft:
            return "PlayerLeft";
        case Kind::RoomProperties:
            return "RoomProperties";
        case Kind::Event:
            return "Event";
        case Kind::RpcCall:
            return "RpcCall";
        case Kind::Ownership:
            return "Ownership";
        case Kind::OwnershipRefused:
            return "OwnershipRefused";
        case Kind::LevelLoad:
            return "LevelLoad";
        case Kind::LeftRoom:
            return "LeftRoom";
        case Kind::Pong:
            return "Pong";
        case Kind::ReplayEnd:
            return "ReplayEnd";
        case Kind::Redirect:
            return "Redirect";
    }
    // Reached by a number without an enumerator, which is possible because a Kind may be cast
    // straight from a byte off the wire.
    return "?";
}

// Steps over the array header by its length (1, 3 or 5 bytes) and reads the integer behind it. The
// bytes 0x92 0x0e are an array of two whose first element is 14, so the result is Ping. Each
// branch checks the size before it looks at a byte.
int PeekKind(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    // 0x90 is left out: an empty array has no first element to be the kind.
    if (size >= 1 && data[0] >= 0x91 && data[0] <= 0x9f) {
        at = 1;  // fixarray
    } else if (size >= 3 && data[0] == 0xdc) {
        at = 3;  // array 16
    } else if (size >= 5 && data[0] == 0xdd) {
        at = 5;  // array 32
    } else {
        return -1;
    }
    if (at < size && data[at] < 0x80)
        return data[at];  // positive fixint
    // The highest kind, Redirect, is 79 and fits a positive fixint; this form is read too because
    // an encoder may choose it, and it is needed from 128 on.
    if (at + 1 < size && data[at] == 0xcc)
        return data[at + 1];  // uint 8
    return -1;
}

// Keys that `changed` does not name stay as they are: {a: 1, b: 2} merged with {a: nil, c: 3}
// gives {b: 2, c: 3}. A nil for a key that is not there does nothing.
void MergeProperties(Value::Map& properties, const Value::Map& changed) {
    for (const auto& [k, v] : changed) {
        if (v.IsNil()) {
            properties.erase(k);
        } else {
            properties[k] = v;
        }
    }
}

// Both limits are inclusive. `reason` is written on refusal alone and must not be null.
bool PropertiesFit(const Value::Map& properties, std::size_t maxCount, std::size_t maxBytes,
                   std::string* reason) {
    // Counting first turns down a map with too many keys without encoding it.
    if (properties.size() > maxCount) {
        *reason = "too many room properties";
        return false;
    }
    // The byte limit is on the encoded form, so the map is packed into a scratch buffer just to be
    // measured.
    msgpack::sbuffer buffer;
    codec::Packer packer(buffer);
    codec::WriteMap(packer, properties);
    if (buffer.size() > maxBytes) {
        *reason = "room properties of " + std::to_string(buffer.size()) + " bytes (at most " +
                  std::to_string(maxBytes) + ")";
        return false;
    }
    return true;
}

// Adds up the widest encoding of each field in the order the Write functions send them; a field
// added there needs a term here, or the bound falls short. In total it is 8976 + propertyBytes +
// 281 per player + 18 per owned view: no property bytes, 4 players and 10 views give 8976 + 1124 +
// 180 = 10280.
std::size_t JoinedMessageBound(std::size_t propertyBytes, std::size_t players, std::size_t viewOwners) {
    constexpr std::size_t kInt = 9;                    // the widest msgpack integer
    constexpr std::size_t kName = kMaxNameLength + 5;  // a string of the longest name, with its header
    constexpr std::size_t kArray = 5;                  // the widest array or map header
    const std::size_t options =
        kArray + kInt + 2 + propertyBytes + kArray + kMaxListedProperties * kName + 2 * kInt;
    // 5 + 9 + 2 * 133 + 1 = 281 bytes.
    const std::size_t player = kArray + kInt + 2 * kName + 1;
    const std::size_t snapshot = kArray + kName + options + kInt + kArray + players * player + kName +
                                 kArray + viewOwners * 2 * kInt + kInt;
    return kArray + 2 + snapshot + kSecretLength + 5 + 2 * kInt + 64;  // the two replay counts of a rejoin
}

void Write(MessageWriter& w, const RoomOptions& options) {
    // The length goes out ahead of the fields, so it has to equal the number of values written
    // below; a nested map or list counts as one.
    w.pk().pack_array(7);
    w.Int(options.maxPlayers)
        .Bool(options.isOpen)
        .Bool(options.isVisible)
        .Map(options.customProperties)
        .StrList(options.propertiesListedInLobby)
        .Int(options.emptyRoomTtlMs)
        .Int(options.playerTtlMs);
}

void Write(MessageWriter& w, const Player& player) {
    w.pk().pack_array(4);
    w.Int(player.actorNumber).Str(player.userId).Str(player.nickName).Bool(player.isInactive);
}

void Write(MessageWriter& w, const RoomSnapshot& s) {
    w.pk().pack_array(7);
    w.Str(s.room.name);
    Write(w, s.room.options);
    w.Int(s.room.masterClientId);
    w.pk().pack_array(static_cast<std::uint32_t>(s.room.players.size()));
    for (const Player& p : s.room.players)
        Write(w, p);
    w.Str(s.room.level);
    // Owners are flattened to view, owner, view, owner: {5: 1, 9: 2} becomes [5, 1, 9, 2], hence
    // twice the size.
    w.pk().pack_array(static_cast<std::uint32_t>(s.owners.size() * 2));
    for (const auto& [view, owner] : s.owners)
        w.Int(view).Int(owner);
    w.Int(s.localActor);
}

RoomOptions ReadOptions(const msgpack::object& o) {
    const msgpack::object_array& a = codec::ReadRawArray(o);
    // Extra fields at the end are accepted and ignored, so a sender may append to the array
    // without breaking this reader.
    if (a.size < 7)
        throw MalformedMessage("room options need 7 fields");
    RoomOptions r;
    // The lower bound here is 0, while the two times to live below may be negative.
    r.maxPlayers = static_cast<int>(codec::ReadInt(a.ptr[0], 0, kIntMax));
    r.isOpen = codec::ReadBool(a.ptr[1]);
    r.isVisible = codec::ReadBool(a.ptr[2]);
    r.customProperties = codec::ReadMap(a.ptr[3]);
    r.propertiesListedInLobby = codec::ReadStringList(a.ptr[4], kMaxListedProperties, kMaxNameLength);
    r.emptyRoomTtlMs = static_cast<int>(codec::ReadInt(a.ptr[5], kIntMin, kIntMax));
    r.playerTtlMs = static_cast<int>(codec::ReadInt(a.ptr[6], kIntMin, kIntMax));
    return r;
}

Player ReadPlayer(const msgpack::object& o) {
    const msgpack::object_array& a = codec::ReadRawArray(o);
    if (a.size < 4)
        throw MalformedMessage("a player needs 4 fields");
    Player p;
    p.actorNumber = static_cast<int>(codec::ReadInt(a.ptr[0], 0, kIntMax));
    p.userId = codec::ReadString(a.ptr[1], kMaxNameLength);
    p.nickName = codec::ReadString(a.ptr[2], kMaxNameLength);
    p.isInactive = codec::ReadBool(a.ptr[3]);
    return p;
}

// The snapshot is built in a local, so an exception from a nested reader leaves the caller with
// nothing half filled.
RoomSnapshot ReadSnapshot(const msgpack::object& o) {
    const msgpack::object_array& a = codec::ReadRawArray(o);
    if (a.size < 7)
        throw MalformedMessage("a room snapshot needs 7 fields");
    RoomSnapshot s;
    s.room.name = codec::ReadString(a.ptr[0], kMaxNameLength);
    s.room.options = ReadOptions(a.ptr[1]);
    s.room.masterClientId = static_cast<int>(codec::ReadInt(a.ptr[2], 0, kIntMax));
    const msgpack::object_array& players = codec::ReadRawArray(a.ptr[3]);
    // The sender's order is kept. ProtocolClient inserts later arrivals by rising actor number and
    // relies on this list being sorted that way.
    for (std::uint32_t i = 0; i < players.size; ++i)
        s.room.players.push_back(ReadPlayer(players.ptr[i]));
    s.room.level = codec::ReadString(a.ptr[4], kMaxNameLength);
    const msgpack::object_array& owners = codec::ReadRawArray(a.ptr[5]);
    if (owners.size % 2 != 0)
        throw MalformedMessage("owner list of odd length");
    // View ids start at 1, while owner 0 is within the range. A view listed twice keeps its last
    // owner.
    for (std::uint32_t i = 0; i + 1 < owners.size; i += 2) {
        s.owners[static_cast<int>(codec::ReadInt(owners.ptr[i], 1, kIntMax))] =
            static_cast<int>(codec::ReadInt(owners.ptr[i + 1], 0, kIntMax));
    }
    s.localActor = static_cast<int>(codec::ReadInt(a.ptr[6], 0, kIntMax));
    return s;
}

}  // namespace room::protocol

#include "server/RoomService.h"

#include <algorithm>
#include <limits>

#include "platform/room/Log.h"
#include "server/RoomName.h"

namespace server {

using room::ErrorCode;
using room::MessageReader;
using room::MessageWriter;
using room::protocol::Kind;
namespace codec = room::codec;
namespace protocol = room::protocol;

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr const char* kBadRoomName = "a room name is 1 to 128 letters, digits, '_', '-' or '.'";

MessageWriter Writer(Kind kind, std::uint32_t fields) {
    return MessageWriter(static_cast<std::uint8_t>(kind), fields);
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

RoomService::RoomService(RoomServiceSettings settings, Outbox& outbox)
    : settings_(std::move(settings)), outbox_(outbox), random_(std::random_device{}()) {}

RoomService::~RoomService() = default;

// ---------------------------------------------------------------------------------------------
// connections

void RoomService::OnConnect(PeerId peer, std::int64_t /*nowUs*/) {
    Session s;
    s.peer = peer;
    sessions_[peer] = s;
    ++counters_.connections;
    ++counters_.connectionsTotal;
}

void RoomService::OnDisconnect(PeerId peer, std::int64_t nowUs) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end())
        return;  // already closed by us
    Session& s = it->second;
    if (s.welcomed)
        room::LogInfo("peer " + std::to_string(peer) + " (user " + s.userId + ") disconnected");
    // A lost connection keeps the place as an inactive one, for a rejoin within the player time to live.
    if (s.room)
        LeaveRoom(s, true, nowUs);
    sessions_.erase(it);
    --counters_.connections;
}

void RoomService::CloseSession(PeerId peer, room::DisconnectCause cause, const std::string& reason,
                               std::int64_t nowUs) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end())
        return;
    room::LogWarning("closing peer " + std::to_string(peer) +
                     (it->second.userId.empty() ? "" : " (user " + it->second.userId + ")") + ": " + reason);
    ++counters_.rejected;
    OnDisconnect(peer, nowUs);
    outbox_.Close(peer, cause);
}

void RoomService::OnMessage(PeerId peer, const std::uint8_t* data, std::size_t size, std::int64_t nowUs) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end())
        return;  // closed: whatever was still in flight is dropped
    ++counters_.messagesIn;
    counters_.bytesIn += size;
    if (size > settings_.maxMessageBytes) {
        CloseSession(peer, room::DisconnectCause::ProtocolError,
                     "oversized message of " + std::to_string(size) + " bytes (at most " +
                         std::to_string(settings_.maxMessageBytes) + ")",
                     nowUs);
        return;
    }
    try {
        // Decoding reads the whole message before anything is applied, so a bad message
        // changes nothing.
        const MessageReader m(data, size);
        Handle(it->second, m, nowUs);
    } catch (const room::MalformedMessage& e) {
        CloseSession(peer, room::DisconnectCause::ProtocolError,
                     std::string("malformed message: ") + e.what(), nowUs);
    }
}

// ---------------------------------------------------------------------------------------------
// dispatch

void RoomService::Handle(Session& s, const MessageReader& m, std::int64_t nowUs) {
    const Kind kind = static_cast<Kind>(m.Kind());
    if (kind == Kind::Hello) {
        HandleHello(s, m, nowUs);
        return;
    }
    if (!s.welcomed)
        throw room::MalformedMessage("message " + std::to_string(m.Kind()) + " before hello");

    switch (kind) {
        case Kind::Ping:
            m.ExpectFields(1);
            Send(s.peer, Writer(Kind::Pong, 2).Int(codec::ReadInt(m.Field(0))).Int(nowUs),
                 protocol::kChannelTime);
            return;
        case Kind::JoinLobby:
            if (s.room)
                return Fail(s, kind, ErrorCode::InvalidOperation, "in a room");
            s.inLobby = true;
            Send(s.peer, Writer(Kind::JoinedLobby, 0));
            return;
        case Kind::CreateRoom:
        case Kind::JoinOrCreateRoom: {
            m.ExpectFields(2);
            std::string name = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            room::RoomOptions options = protocol::ReadOptions(m.Field(1));
            if (kind == Kind::JoinOrCreateRoom && name.empty())
                throw room::MalformedMessage("join or create with no name");
            if (!name.empty() && !IsWellFormedRoomName(name))
                return Fail(s, kind, ErrorCode::InvalidRequest, kBadRoomName);
            if (s.room)
                return Fail(s, kind, ErrorCode::InvalidOperation, "already in a room");
            if (kind == Kind::JoinOrCreateRoom && FindRoom(s.space, name))
                return HandleJoin(s, name, kind, nowUs);
            return HandleCreate(s, name, std::move(options), kind, nowUs);
        }
        case Kind::JoinRoom: {
            m.ExpectFields(1);
            const std::string name = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            if (!IsWellFormedRoomName(name))
                return Fail(s, kind, ErrorCode::InvalidRequest, kBadRoomName);
            if (s.room)
                return Fail(s, kind, ErrorCode::InvalidOperation, "already in a room");
            return HandleJoin(s, name, kind, nowUs);
        }
        case Kind::RejoinRoom: {
            m.ExpectFields(2);
            const std::string name = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            const std::string secret = codec::ReadString(m.Field(1), protocol::kSecretLength);
            if (!IsWellFormedRoomName(name))
                return Fail(s, kind, ErrorCode::InvalidRequest, kBadRoomName);
            if (s.room)
                return Fail(s, kind, ErrorCode::InvalidOperation, "already in a room");
            return HandleRejoin(s, name, secret, nowUs);
        }
        case Kind::JoinRandomRoom:
            return HandleJoinRandom(s, m, nowUs);
        case Kind::LeaveRoom: {
            m.ExpectFields(1);
            const bool becomeInactive = codec::ReadBool(m.Field(0));
            if (!s.room)
                return Fail(s, kind, ErrorCode::InvalidOperation, "not in a room");
            LeaveRoom(s, becomeInactive, nowUs);
            Send(s.peer, Writer(Kind::LeftRoom, 1).Bool(s.inLobby));
            return;
        }
        case Kind::SetProperties:
            return HandleSetProperties(s, m);
        case Kind::RaiseEvent:
            return HandleRaiseEvent(s, m);
        case Kind::Rpc:
            return HandleRpc(s, m, nowUs);
        case Kind::TransferOwnership:
            return HandleTransfer(s, m);
        case Kind::LoadLevel:
            return HandleLoadLevel(s, m);
        default:
            throw room::MalformedMessage("unknown message kind " + std::to_string(m.Kind()));
    }
}

void RoomService::HandleHello(Session& s, const MessageReader& m, std::int64_t nowUs) {
    if (s.welcomed)
        throw room::MalformedMessage("second hello");
    m.ExpectFields(5);
    const std::int64_t version = codec::ReadInt(m.Field(0));
    if (version != protocol::kVersion) {
        throw room::MalformedMessage("protocol version " + std::to_string(version) + ", this server speaks " +
                                     std::to_string(protocol::kVersion));
    }
    s.appId = codec::ReadString(m.Field(1), protocol::kMaxNameLength);
    s.gameVersion = codec::ReadString(m.Field(2), protocol::kMaxNameLength);
    s.userId = codec::ReadString(m.Field(3), protocol::kMaxNameLength);
    s.nickName = codec::ReadString(m.Field(4), protocol::kMaxNameLength);
    if (!settings_.appIds.empty() &&
        std::find(settings_.appIds.begin(), settings_.appIds.end(), s.appId) == settings_.appIds.end()) {
        room::LogWarning("peer " + std::to_string(s.peer) + " refused: unknown application id " +
                         Quote(s.appId));
        const PeerId peer = s.peer;
        OnDisconnect(peer, nowUs);
        outbox_.Close(peer, room::DisconnectCause::InvalidApplication);
        return;
    }
    if (s.userId.empty())
        s.userId = NewUserId();
    s.space = s.appId + '\n' + s.gameVersion;
    s.welcomed = true;
    room::LogInfo("peer " + std::to_string(s.peer) + " is user " + Quote(s.userId) + " of " + Quote(s.appId) +
                  " version " + Quote(s.gameVersion));
    Send(s.peer, Writer(Kind::Welcome, 2).Str(s.userId).Int(nowUs));
}

// ---------------------------------------------------------------------------------------------
// matchmaking

void RoomService::HandleCreate(Session& s, const std::string& requestedName, room::RoomOptions options,
                               Kind request, std::int64_t nowUs) {
    if (rooms_.size() >= settings_.maxRooms)
        return Fail(s, request, ErrorCode::ServerBusy, "too many rooms");
    if (options.customProperties.size() > settings_.maxRoomProperties) {
        return Fail(s, request, ErrorCode::InvalidRequest, "too many room properties");
    }
    std::string name = requestedName.empty() ? NewRoomName(s.space) : requestedName;
    if (Room* existing = FindRoom(s.space, name)) {
        ExpirePlaces(*existing, nowUs);
        if (!DestroyIfDone(*existing, nowUs)) {
            return Fail(s, request, ErrorCode::GameIdAlreadyExists,
                        "a room named " + Quote(name) + " exists");
        }
    }
    auto r = std::make_unique<Room>();
    r->space = s.space;
    r->name = name;
    r->capacity = (options.maxPlayers <= 0 || options.maxPlayers > settings_.maxRoomPlayers)
                      ? settings_.maxRoomPlayers
                      : options.maxPlayers;
    options.emptyRoomTtlMs = ClampTtl(options.emptyRoomTtlMs, settings_.maxEmptyRoomTtlMs);
    options.playerTtlMs = ClampTtl(options.playerTtlMs, settings_.maxPlayerTtlMs);
    r->options = std::move(options);
    r->sequence = nextSequence_++;
    Room& ref = *r;
    rooms_[s.space + '\0' + name] = std::move(r);
    ++counters_.rooms;
    ++counters_.roomsCreated;
    room::LogInfo("room " + Quote(name) + " created by user " + Quote(s.userId));
    EnterRoom(s, ref, nowUs);
}

void RoomService::HandleJoin(Session& s, const std::string& name, Kind request, std::int64_t nowUs) {
    Room* r = FindRoom(s.space, name);
    if (r) {
        ExpirePlaces(*r, nowUs);
        if (DestroyIfDone(*r, nowUs))
            r = nullptr;
    }
    if (!r)
        return Fail(s, request, ErrorCode::GameDoesNotExist, "no room named " + Quote(name));
    if (Place* p = FindPlaceByUser(*r, s.userId)) {
        return Fail(s, request, ErrorCode::UserAlreadyInRoom,
                    p->inactive ? "this user's place is inactive: rejoin it" : "this user is in the room");
    }
    if (!r->options.isOpen)
        return Fail(s, request, ErrorCode::GameClosed, "room " + Quote(name) + " is closed");
    if (static_cast<int>(r->places.size()) >= r->capacity) {
        return Fail(s, request, ErrorCode::GameFull, "room " + Quote(name) + " is full");
    }
    EnterRoom(s, *r, nowUs);
}

void RoomService::HandleJoinRandom(Session& s, const MessageReader& m, std::int64_t nowUs) {
    m.ExpectFields(2);
    const room::Value::Map expected = codec::ReadMap(m.Field(0));
    const int expectedMax = static_cast<int>(codec::ReadInt(m.Field(1), 0, kIntMax));
    if (s.room)
        return Fail(s, Kind::JoinRandomRoom, ErrorCode::InvalidOperation, "already in a room");

    Room* best = nullptr;
    for (auto& [key, r] : rooms_) {
        if (r->space != s.space || !r->options.isOpen || !r->options.isVisible)
            continue;
        if (expectedMax != 0 && r->options.maxPlayers != expectedMax)
            continue;
        ExpirePlaces(*r, nowUs);
        if (static_cast<int>(r->places.size()) >= r->capacity || FindPlaceByUser(*r, s.userId))
            continue;
        const auto& listed = r->options.propertiesListedInLobby;
        const auto& props = r->options.customProperties;
        const bool matches = std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
            if (std::find(listed.begin(), listed.end(), kv.first) == listed.end())
                return false;
            auto it = props.find(kv.first);
            return it != props.end() && it->second == kv.second;
        });
        // The oldest matching room fills first.
        if (matches && (!best || r->sequence < best->sequence))
            best = r.get();
    }
    if (!best)
        return Fail(s, Kind::JoinRandomRoom, ErrorCode::NoMatchFound, "no open room matches");
    EnterRoom(s, *best, nowUs);
}

void RoomService::HandleRejoin(Session& s, const std::string& name, const std::string& secret,
                               std::int64_t nowUs) {
    Room* r = FindRoom(s.space, name);
    if (r)
        ExpirePlaces(*r, nowUs);
    if (!r)
        return Fail(s, Kind::RejoinRoom, ErrorCode::GameDoesNotExist, "no room named " + Quote(name));
    Place* p = FindPlaceByUser(*r, s.userId);
    if (!p)
        return Fail(s, Kind::RejoinRoom, ErrorCode::RejoinRefused, "no place of this user in " + Quote(name));
    if (!p->inactive)
        return Fail(s, Kind::RejoinRoom, ErrorCode::RejoinRefused, "this user's place is active");
    if (secret.empty() || secret != p->rejoinSecret) {
        room::LogWarning("user " + Quote(s.userId) + " tried to rejoin room " + Quote(name) +
                         " without its secret");
        return Fail(s, Kind::RejoinRoom, ErrorCode::RejoinRefused, "not this place's holder");
    }
    p->inactive = false;
    p->peer = s.peer;
    p->nickName = s.nickName;
    p->rejoinSecret = NewSecret();
    s.room = r;
    s.actor = p->actor;
    r->emptySinceUs = -1;
    UpdateMaster(*r);
    room::LogInfo("user " + Quote(s.userId) + " rejoined room " + Quote(name) + " as actor " +
                  std::to_string(p->actor));
    SendSnapshot(s, *r, p->rejoinSecret);
    MessageWriter w = Writer(Kind::PlayerEntered, 2);
    protocol::Write(w, room::Player{p->actor, p->userId, p->nickName, false});
    w.Int(r->master);
    Broadcast(*r, w, s.actor);
}

void RoomService::EnterRoom(Session& s, Room& r, std::int64_t /*nowUs*/) {
    Place p;
    p.actor = r.nextActor++;
    p.userId = s.userId;
    p.nickName = s.nickName;
    p.peer = s.peer;
    p.rejoinSecret = NewSecret();
    r.places.push_back(p);
    r.emptySinceUs = -1;
    s.room = &r;
    s.actor = p.actor;
    ++counters_.players;
    UpdateMaster(r);
    room::LogDebug("user " + Quote(s.userId) + " joined room " + Quote(r.name) + " as actor " +
                   std::to_string(p.actor));
    SendSnapshot(s, r, p.rejoinSecret);
    MessageWriter w = Writer(Kind::PlayerEntered, 2);
    protocol::Write(w, room::Player{p.actor, p.userId, p.nickName, false});
    w.Int(r.master);
    Broadcast(r, w, s.actor);
}

void RoomService::SendSnapshot(Session& s, Room& r, const std::string& rejoinSecret) {
    protocol::RoomSnapshot snap;
    snap.room.name = r.name;
    snap.room.options = r.options;
    snap.room.masterClientId = r.master;
    for (const Place& p : r.places)
        snap.room.players.push_back({p.actor, p.userId, p.nickName, p.inactive});
    snap.room.level = r.level;
    snap.owners = r.owners;
    snap.localActor = s.actor;
    MessageWriter w = Writer(Kind::Joined, 2);
    protocol::Write(w, snap);
    w.Str(rejoinSecret);
    Send(s.peer, w);
}

// ---------------------------------------------------------------------------------------------
// leaving and time to live

void RoomService::LeaveRoom(Session& s, bool becomeInactive, std::int64_t nowUs) {
    Room& r = *s.room;
    const int actor = s.actor;
    s.room = nullptr;
    s.actor = 0;
    Place* p = FindPlace(r, actor);
    if (!p)
        return;
    const bool keep = becomeInactive && r.options.playerTtlMs > 0;
    if (keep) {
        p->inactive = true;
        p->peer = 0;
        p->expiresUs = nowUs + static_cast<std::int64_t>(r.options.playerTtlMs) * 1000;
    } else {
        RemovePlace(r, actor);
    }
    UpdateMaster(r);
    room::LogDebug("user " + Quote(s.userId) + " left room " + Quote(r.name) + (keep ? " (inactive)" : ""));
    Broadcast(r, Writer(Kind::PlayerLeft, 3).Int(actor).Bool(keep).Int(r.master));
    if (r.places.empty())
        r.emptySinceUs = nowUs;
    DestroyIfDone(r, nowUs);
}

void RoomService::RemovePlace(Room& r, int actor) {
    std::erase_if(r.places, [actor](const Place& p) { return p.actor == actor; });
    // The views of a player who is gone for good go back to the level.
    std::erase_if(r.owners, [actor](const auto& kv) { return kv.second == actor; });
    --counters_.players;
}

void RoomService::ExpirePlaces(Room& r, std::int64_t nowUs) {
    std::vector<int> expired;
    for (const Place& p : r.places) {
        if (p.inactive && p.expiresUs <= nowUs)
            expired.push_back(p.actor);
    }
    for (int actor : expired) {
        RemovePlace(r, actor);
        room::LogDebug("inactive actor " + std::to_string(actor) + " of room " + Quote(r.name) + " expired");
        Broadcast(r, Writer(Kind::PlayerLeft, 3).Int(actor).Bool(false).Int(r.master));
    }
    if (!expired.empty() && r.places.empty())
        r.emptySinceUs = nowUs;
}

bool RoomService::DestroyIfDone(Room& r, std::int64_t nowUs) {
    if (!r.places.empty() || r.emptySinceUs < 0)
        return false;
    if (nowUs - r.emptySinceUs < static_cast<std::int64_t>(r.options.emptyRoomTtlMs) * 1000)
        return false;
    room::LogInfo("room " + Quote(r.name) + " closed");
    --counters_.rooms;
    rooms_.erase(r.space + '\0' + r.name);  // r is gone after this
    return true;
}

void RoomService::Tick(std::int64_t nowUs) {
    std::vector<Room*> all;
    all.reserve(rooms_.size());
    for (auto& [key, r] : rooms_)
        all.push_back(r.get());
    for (Room* r : all) {
        ExpirePlaces(*r, nowUs);
        DestroyIfDone(*r, nowUs);
    }
}

std::int64_t RoomService::NextDeadlineUs(std::int64_t nowUs) const {
    std::int64_t next = 1000000;
    for (const auto& [key, r] : rooms_) {
        for (const Place& p : r->places) {
            if (p.inactive)
                next = std::min(next, p.expiresUs - nowUs);
        }
        if (r->places.empty() && r->emptySinceUs >= 0) {
            next = std::min(
                next, r->emptySinceUs + static_cast<std::int64_t>(r->options.emptyRoomTtlMs) * 1000 - nowUs);
        }
    }
    return std::max<std::int64_t>(next, 0);
}

void RoomService::UpdateMaster(Room& r) {
    int master = 0;
    for (const Place& p : r.places) {
        if (!p.inactive) {
            master = p.actor;  // places are kept by actor number: the first active one is the lowest
            break;
        }
    }
    r.master = master;
}

// ---------------------------------------------------------------------------------------------
// in the room

void RoomService::HandleSetProperties(Session& s, const MessageReader& m) {
    m.ExpectFields(3);
    const room::Value::Map changed = codec::ReadMap(m.Field(0));
    const msgpack::object& open = m.Field(1);
    const msgpack::object& visible = m.Field(2);
    const bool setOpen = open.type != msgpack::type::NIL;
    const bool setVisible = visible.type != msgpack::type::NIL;
    const bool openValue = setOpen && codec::ReadBool(open);
    const bool visibleValue = setVisible && codec::ReadBool(visible);
    if (!s.room)
        return Fail(s, Kind::SetProperties, ErrorCode::InvalidOperation, "not in a room");
    Room& r = *s.room;

    room::Value::Map merged = r.options.customProperties;
    for (const auto& [k, v] : changed) {
        if (v.IsNil()) {
            merged.erase(k);
        } else {
            merged[k] = v;
        }
    }
    if (merged.size() > settings_.maxRoomProperties) {
        return Fail(s, Kind::SetProperties, ErrorCode::InvalidRequest, "too many room properties");
    }
    r.options.customProperties = std::move(merged);
    if (setOpen)
        r.options.isOpen = openValue;
    if (setVisible)
        r.options.isVisible = visibleValue;
    MessageWriter w = Writer(Kind::RoomProperties, 3);
    w.Map(changed).Bool(r.options.isOpen).Bool(r.options.isVisible);
    Broadcast(r, w);
}

void RoomService::HandleRaiseEvent(Session& s, const MessageReader& m) {
    m.ExpectFields(3);
    const auto code = codec::ReadInt(m.Field(0), 0, 255);
    const room::Value::Array content = codec::ReadArray(m.Field(1));
    const auto receivers = static_cast<room::ReceiverGroup>(codec::ReadInt(m.Field(2), 0, 2));
    if (!s.room)
        return Fail(s, Kind::RaiseEvent, ErrorCode::InvalidOperation, "not in a room");
    Room& r = *s.room;
    MessageWriter w = Writer(Kind::Event, 3);
    w.Int(code).Arr(content).Int(s.actor);
    switch (receivers) {
        case room::ReceiverGroup::Others:
            Broadcast(r, w, s.actor);
            break;
        case room::ReceiverGroup::All:
            Broadcast(r, w);
            break;
        case room::ReceiverGroup::MasterClient:
            if (Place* master = FindPlace(r, r.master))
                Send(master->peer, w);
            break;
    }
}

void RoomService::HandleRpc(Session& s, const MessageReader& m, std::int64_t nowUs) {
    m.ExpectFields(4);
    const std::int64_t viewId = codec::ReadInt(m.Field(0), 1, kIntMax);
    const std::string method = codec::ReadString(m.Field(1), protocol::kMaxMethodLength);
    const auto target = static_cast<room::RpcTarget>(codec::ReadInt(m.Field(2), 0, 1));
    const room::Value::Array args = codec::ReadArray(m.Field(3));
    if (method.empty())
        throw room::MalformedMessage("remote call with no method name");
    if (!s.room)
        return Fail(s, Kind::Rpc, ErrorCode::InvalidOperation, "not in a room");
    MessageWriter w = Writer(Kind::RpcCall, 5);
    w.Int(viewId).Str(method).Arr(args).Int(s.actor).Int(nowUs);
    Broadcast(*s.room, w, target == room::RpcTarget::Others ? s.actor : 0);
}

void RoomService::HandleTransfer(Session& s, const MessageReader& m) {
    m.ExpectFields(2);
    const int viewId = static_cast<int>(codec::ReadInt(m.Field(0), 1, kIntMax));
    const int newOwner = static_cast<int>(codec::ReadInt(m.Field(1), 0, kIntMax));
    if (!s.room)
        return Fail(s, Kind::TransferOwnership, ErrorCode::InvalidOperation, "not in a room");
    Room& r = *s.room;
    auto it = r.owners.find(viewId);
    const int owner = it == r.owners.end() ? 0 : it->second;
    // Only the owner gives a view away; a level-owned view is the master client's to give.
    const bool allowed = owner == s.actor || (owner == 0 && s.actor == r.master);
    const bool knownTarget = newOwner == 0 || FindPlace(r, newOwner) != nullptr;
    if (!allowed || !knownTarget) {
        room::LogInfo("actor " + std::to_string(s.actor) + " of room " + Quote(r.name) +
                      " may not give view " + std::to_string(viewId) + " (owner " + std::to_string(owner) +
                      ") to " + std::to_string(newOwner));
        Send(s.peer, Writer(Kind::OwnershipRefused, 2).Int(viewId).Int(owner));
        return;
    }
    if (newOwner == 0) {
        r.owners.erase(viewId);
    } else {
        r.owners[viewId] = newOwner;
    }
    Broadcast(r, Writer(Kind::Ownership, 2).Int(viewId).Int(newOwner));
}

void RoomService::HandleLoadLevel(Session& s, const MessageReader& m) {
    m.ExpectFields(1);
    const std::string level = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
    if (!s.room)
        return Fail(s, Kind::LoadLevel, ErrorCode::InvalidOperation, "not in a room");
    Room& r = *s.room;
    if (s.actor != r.master) {
        return Fail(s, Kind::LoadLevel, ErrorCode::InvalidOperation,
                    "only the master client loads levels for the room");
    }
    r.level = level;
    r.owners.clear();  // views belong to a level
    Broadcast(r, Writer(Kind::LevelLoad, 1).Str(level), s.actor);
}

// ---------------------------------------------------------------------------------------------
// helpers

void RoomService::Fail(Session& s, Kind request, ErrorCode code, const std::string& message) {
    room::LogDebug("user " + Quote(s.userId) + ": " + protocol::ToString(request) + " failed, " +
                   room::ToString(code) + ": " + message);
    Send(s.peer, Writer(Kind::OperationFailed, 3)
                     .Int(static_cast<int>(request))
                     .Int(static_cast<int>(code))
                     .Str(message));
}

RoomService::Room* RoomService::FindRoom(const std::string& space, const std::string& name) {
    auto it = rooms_.find(space + '\0' + name);
    return it == rooms_.end() ? nullptr : it->second.get();
}

RoomService::Place* RoomService::FindPlace(Room& r, int actor) {
    for (Place& p : r.places) {
        if (p.actor == actor)
            return &p;
    }
    return nullptr;
}

RoomService::Place* RoomService::FindPlaceByUser(Room& r, const std::string& userId) {
    for (Place& p : r.places) {
        if (p.userId == userId)
            return &p;
    }
    return nullptr;
}

int RoomService::ClampTtl(int ttlMs, int maxMs) const {
    // A negative time to live asks for "as long as possible": the operator's maximum.
    if (ttlMs < 0 || ttlMs > maxMs)
        return maxMs;
    return ttlMs;
}

std::string RoomService::NewRoomName(const std::string& space) {
    static const char kDigits[] = "abcdefghijkmnpqrstuvwxyz23456789";
    for (;;) {
        std::string name;
        std::uint64_t bits = random_();
        for (int i = 0; i < 10; ++i, bits >>= 5)
            name += kDigits[bits & 31];
        if (!FindRoom(space, name))
            return name;
    }
}

std::string RoomService::NewSecret() {
    static const char kHex[] = "0123456789abcdef";
    // From the system's entropy source, not the seeded generator that names rooms: a secret
    // must not be guessable from the names and ids that others see.
    std::random_device entropy;
    std::string secret;
    while (secret.size() < protocol::kSecretLength) {
        std::uint64_t bits = (static_cast<std::uint64_t>(entropy()) << 32) | entropy();
        for (int i = 0; i < 16 && secret.size() < protocol::kSecretLength; ++i, bits >>= 4)
            secret += kHex[bits & 15];
    }
    return secret;
}

std::string RoomService::NewUserId() {
    static const char kHex[] = "0123456789abcdef";
    std::string id = "u";
    std::uint64_t bits = random_();
    for (int i = 0; i < 16; ++i, bits >>= 4)
        id += kHex[bits & 15];
    return id;
}

void RoomService::Send(PeerId peer, const MessageWriter& w, std::uint8_t channel) {
    ++counters_.messagesOut;
    counters_.bytesOut += w.Size();
    outbox_.Send(peer, channel, w.Data(), w.Size());
}

void RoomService::Broadcast(Room& r, const MessageWriter& w, int exceptActor) {
    for (const Place& p : r.places) {
        if (!p.inactive && p.actor != exceptActor)
            Send(p.peer, w);
    }
}

}  // namespace server

#include "server/RoomService.h"

#include <algorithm>
#include <limits>

#include "platform/room/Log.h"
#include "platform/room/MessageScan.h"
#include "server/Room.h"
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
constexpr std::int64_t kLedgerPollUs = 2000;
constexpr const char* kBadRoomName = "a room name is 1 to 128 letters, digits, '_', '-' or '.'";

// The field count is given before the fields are appended, so each caller must chain exactly that
// many: Writer(Kind::Pong, 2) is followed by two Int calls.
MessageWriter Writer(Kind kind, std::uint32_t fields) {
    return MessageWriter(static_cast<std::uint8_t>(kind), fields);
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

RoomService::RoomService(RoomServiceSettings settings, Outbox& outbox)
    : settings_(std::move(settings)),
      outbox_(outbox),
      mailer_(outbox_, counters_),
      ledger_(settings_.ledger),
      matchmaker_(settings_, mailer_, counters_,
                  RoomRefereeing{settings_.referees, &ledger_, &nowUs_, ledger_.HasShared()}),
      random_(std::random_device{}()) {
    // One total for the replays of every room here, shared fairly.
    settings_.replay.budget = std::make_shared<ReplayBudget>();
}

RoomService::~RoomService() = default;

// ---------------------------------------------------------------------------------------------
// connections

void RoomService::Advance(std::int64_t nowUs) {
    nowUs_ = std::max(nowUs_, nowUs);
    if (ledger_.Waiting())
        ledger_.RunArrived();
}

void RoomService::OnConnect(PeerId peer, std::int64_t nowUs, std::string address) {
    Advance(nowUs);
    Session s;
    s.peer = peer;
    s.address = std::move(address);
    s.messages = TokenBucket(settings_.messagesPerSecond, 2 * settings_.messagesPerSecond);
    s.bytes = TokenBucket(
        settings_.bytesPerSecond,
        std::max(2 * settings_.bytesPerSecond, 2.0 * static_cast<double>(settings_.maxMessageBytes)));
    s.roomCreates =
        TokenBucket(settings_.roomCreatesPerMinute / 60.0, std::max(1.0, settings_.roomCreatesPerMinute / 6));
    sessions_[peer] = s;
    helloDeadlines_.Set(peer, nowUs + static_cast<std::int64_t>(settings_.helloTimeoutMs) * 1000);
    ++counters_.connections;
    ++counters_.connectionsTotal;
}

void RoomService::OnDisconnect(PeerId peer, std::int64_t nowUs) {
    Advance(nowUs);
    auto it = sessions_.find(peer);
    if (it == sessions_.end())
        return;  // already closed by us
    Session& s = it->second;
    if (s.welcomed)
        room::LogInfo("peer " + std::to_string(peer) + " (user " + s.userId + ") disconnected");
    // A lost connection keeps the place as an inactive one, for a rejoin within the player time to live.
    if (s.room)
        matchmaker_.Leave(s, true, nowUs);
    sessions_.erase(it);
    helloDeadlines_.Remove(peer);
    --counters_.connections;
}

// The cause goes to the transport, while the reason stays in the log. Does nothing for a peer that
// has no session, so a second Close neither logs nor counts.
void RoomService::Close(PeerId peer, room::DisconnectCause cause, const std::string& reason,
                        std::int64_t nowUs) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end())
        return;
    room::LogWarning("closing peer " + std::to_string(peer) +
                     (it->second.userId.empty() ? "" : " (user " + it->second.userId + ")") + ": " + reason);
    ++counters_.rejected;
    // The session is forgotten before the transport is told, so if the transport then reports the
    // disconnect, OnDisconnect finds nothing and the connection is not counted down twice.
    OnDisconnect(peer, nowUs);
    outbox_.Close(peer, cause);
}

void RoomService::OnMessage(PeerId peer, const std::uint8_t* data, std::size_t size, std::int64_t nowUs) {
    Advance(nowUs);
    auto it = sessions_.find(peer);
    if (it == sessions_.end())
        return;  // closed: whatever was still in flight is dropped
    ++counters_.messagesIn;
    counters_.bytesIn += size;
    // Deadlines that passed are met before the message is looked at.
    matchmaker_.Tick(nowUs);
    if (!WithinBudget(it->second, data, size, nowUs))
        return;
    if (size > settings_.maxMessageBytes) {
        Close(peer, room::DisconnectCause::ProtocolError,
              "oversized message of " + std::to_string(size) + " bytes (at most " +
                  std::to_string(settings_.maxMessageBytes) + ")",
              nowUs);
        return;
    }
    try {
        // What a room relays is walked once and passed on as it came, not decoded and encoded again.
        const int kind = protocol::PeekKind(data, size);
        if (it->second.welcomed &&
            (kind == static_cast<int>(Kind::RaiseEvent) || kind == static_cast<int>(Kind::Rpc))) {
            const room::MessageScan m(data, size, settings_.maxMessageElements);
            if (kind == static_cast<int>(Kind::RaiseEvent))
                HandleRaiseEvent(it->second, m);
            else
                HandleRpc(it->second, m, nowUs);
            return;
        }
        // Decoding reads the whole message before anything is applied, so a bad message
        // changes nothing.
        const MessageReader m(data, size, settings_.maxMessageElements);
        Handle(it->second, m, nowUs);
    } catch (const room::MalformedMessage& e) {
        Close(peer, room::DisconnectCause::ProtocolError, std::string("malformed message: ") + e.what(),
              nowUs);
    }
}

// Tells a burst from lasting excess: a message over budget is dropped, and the peer is closed only
// when refusals go on past the grace time. refusedSinceUs holds the time of the first refusal of
// the current run, or -1 when there is none.
bool RoomService::WithinBudget(Session& s, const std::uint8_t* data, std::size_t size, std::int64_t nowUs) {
    // Both budgets are charged, so that neither many small messages nor a few large ones pass.
    const bool messageOk = s.messages.Take(1, nowUs);
    // Taken in its own statement rather than behind an &&, which would skip the byte charge
    // whenever the message budget had run out.
    const bool bytesOk = s.bytes.Take(static_cast<double>(size), nowUs);
    if (messageOk && bytesOk) {
        // A run of refusals ends when the client has slowed down, not at the first message that
        // the refill lets through.
        if (s.refusedSinceUs >= 0 && s.messages.AtLeastHalfFull(nowUs) && s.bytes.AtLeastHalfFull(nowUs))
            s.refusedSinceUs = -1;
        return true;
    }
    ++counters_.refusedMessages;
    if (s.refusedSinceUs < 0) {
        s.refusedSinceUs = nowUs;
        room::LogWarning("peer " + std::to_string(s.peer) +
                         (s.userId.empty() ? "" : " (user " + Quote(s.userId) + ")") +
                         " sends more than its budget; its messages are refused");
    } else if (nowUs - s.refusedSinceUs > static_cast<std::int64_t>(settings_.rateLimitGraceMs) * 1000) {
        // With a grace of 5000 ms and a first refusal at 10000000 us, a refusal at 15000000 is
        // still only dropped, and one at 15000001 closes the peer. Only a refused message gets
        // here, so a client that falls silent is not closed for it. Close erases the session that
        // s refers to, hence the immediate return.
        Close(s.peer, room::DisconnectCause::RateLimited, "over its message budget for too long", nowUs);
        return false;
    }
    // A refused request still gets its answer, so that the client does not wait for one; other
    // refused messages are only counted.
    const int kind = protocol::PeekKind(data, size);
    const bool request =
        kind == static_cast<int>(Kind::CreateRoom) || kind == static_cast<int>(Kind::JoinRoom) ||
        kind == static_cast<int>(Kind::JoinOrCreateRoom) || kind == static_cast<int>(Kind::JoinRandomRoom) ||
        kind == static_cast<int>(Kind::RejoinRoom) || kind == static_cast<int>(Kind::JoinLobby);
    // The kind is only peeked from bytes that were not decoded, so the answer rests on nothing
    // else in the message. Before the hello no answer is sent.
    if (s.welcomed && request)
        mailer_.Fail(s, static_cast<Kind>(kind), ErrorCode::TooManyRequests, "over the message budget");
    return false;
}

void RoomService::Tick(std::int64_t nowUs) {
    Advance(nowUs);
    if (awaitingSessions_ > 0)
        TakeSessionAnswers(nowUs);
    matchmaker_.Tick(nowUs);
    if (settings_.router) {
        routedAtUs_ = nowUs;  // for the answers the router delivers now
        settings_.router->Tick(nowUs, matchmaker_.RoomCount(), sessions_.size());
    }
    for (PeerId peer : helloDeadlines_.TakeDue(nowUs)) {
        Close(peer, room::DisconnectCause::Timeout,
              "no hello within " + std::to_string(settings_.helloTimeoutMs) + " ms", nowUs);
    }
}

std::int64_t RoomService::NextDeadlineUs(std::int64_t nowUs) const {
    std::int64_t next = matchmaker_.NextDeadlineUs(nowUs);
    // A session lookup's answer is taken on the next pass: come round soon while one is on its way.
    if (awaitingSessions_ > 0)
        next = std::min<std::int64_t>(next, 1000);
    if (settings_.router && settings_.router->Waiting())
        next = std::min<std::int64_t>(next, 1000);  // answers of the directory are on their way
    if (helloDeadlines_.Next() != DeadlineQueue<PeerId>::kNever)
        next = std::min(next, std::max<std::int64_t>(helloDeadlines_.Next() - nowUs, 0));
    // An answer of the ledger is on its way from another thread, which cannot wake the loop.
    if (ledger_.Waiting())
        next = std::min<std::int64_t>(next, kLedgerPollUs);
    return next;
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
            // The client's own number goes back unchanged beside the server's time, so the client
            // can match the answer to its ping and measure the round trip.
            mailer_.Send(s.peer, Writer(Kind::Pong, 2).Int(codec::ReadInt(m.Field(0))).Int(nowUs),
                         protocol::kChannelTime);
            return;
        case Kind::JoinLobby:
            if (s.room)
                return mailer_.Fail(s, kind, ErrorCode::InvalidOperation, "in a room");
            s.inLobby = true;
            mailer_.Send(s.peer, Writer(Kind::JoinedLobby, 0));
            return;
        case Kind::CreateRoom:
        case Kind::JoinOrCreateRoom: {
            m.ExpectFields(2);
            RoomRequest r;
            r.kind = kind;
            r.name = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            r.options = protocol::ReadOptions(m.Field(1));
            // An empty name is allowed for CreateRoom alone, where it lets the server choose; a
            // join or create must say which room it looks for. This closes the peer, while a name
            // with a bad character only fails the request.
            if (kind == Kind::JoinOrCreateRoom && r.name.empty())
                throw room::MalformedMessage("join or create with no name");
            if (!r.name.empty() && !IsWellFormedRoomName(r.name))
                return mailer_.Fail(s, kind, ErrorCode::InvalidRequest, kBadRoomName);
            return HandleRoomRequest(s, std::move(r), nowUs);
        }
        case Kind::JoinRoom: {
            m.ExpectFields(1);
            RoomRequest r;
            r.kind = kind;
            r.name = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            if (!IsWellFormedRoomName(r.name))
                return mailer_.Fail(s, kind, ErrorCode::InvalidRequest, kBadRoomName);
            return HandleRoomRequest(s, std::move(r), nowUs);
        }
        case Kind::RejoinRoom: {
            m.ExpectFields(2);
            RoomRequest r;
            r.kind = kind;
            r.name = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            r.secret = codec::ReadString(m.Field(1), protocol::kSecretLength);
            if (!IsWellFormedRoomName(r.name))
                return mailer_.Fail(s, kind, ErrorCode::InvalidRequest, kBadRoomName);
            // With the count of room messages its client received, the rejoin asks for the rest.
            if (m.FieldCount() > 2)
                r.received = static_cast<std::uint64_t>(
                    codec::ReadInt(m.Field(2), 0, std::numeric_limits<std::int64_t>::max()));
            return HandleRoomRequest(s, std::move(r), nowUs);
        }
        case Kind::JoinRandomRoom: {
            m.ExpectFields(2);
            RoomRequest r;
            r.kind = kind;
            r.expected = codec::ReadMap(m.Field(0));
            r.expectedMax = static_cast<int>(codec::ReadInt(m.Field(1), 0, kIntMax));
            return HandleRoomRequest(s, std::move(r), nowUs);
        }
        case Kind::LeaveRoom: {
            m.ExpectFields(1);
            const bool becomeInactive = codec::ReadBool(m.Field(0));
            if (!s.room)
                return mailer_.Fail(s, kind, ErrorCode::InvalidOperation, "not in a room");
            matchmaker_.Leave(s, becomeInactive, nowUs);
            mailer_.Send(s.peer, Writer(Kind::LeftRoom, 1).Bool(s.inLobby));
            return;
        }
        case Kind::SetProperties:
            return HandleSetProperties(s, m);
        case Kind::TransferOwnership:
            return HandleTransfer(s, m);
        case Kind::LoadLevel:
            return HandleLoadLevel(s, m);
        default:
            throw room::MalformedMessage("unknown message kind " + std::to_string(m.Kind()));
    }
}

void RoomService::HandleHello(Session& s, const MessageReader& m, std::int64_t nowUs) {
    if (s.welcomed || s.sessionLookup != 0)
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
    s.space = s.appId + '\n' + s.gameVersion;
    const std::string ticket =
        m.FieldCount() > 6 ? codec::ReadString(m.Field(6), protocol::kMaxTicketLength) : std::string();
    if (settings_.router && !ticket.empty()) {
        // The matchmaker checked who this is; the ticket says so, and what it may do here.
        Admission admission;
        std::string why;
        if (!settings_.router->Admit(ticket, s.space, s.userId, &admission, &why)) {
            room::LogWarning("peer " + std::to_string(s.peer) + " refused: " + why);
            const PeerId peer = s.peer;
            OnDisconnect(peer, nowUs);
            outbox_.Close(peer, room::DisconnectCause::InvalidTicket);
            return;
        }
        s.admission = admission;
    } else if (settings_.router && !settings_.router->TakesHellosWithoutTicket()) {
        room::LogWarning("peer " + std::to_string(s.peer) + " refused: a room node takes only clients that " +
                         "the matchmaker sent, with a ticket");
        const PeerId peer = s.peer;
        OnDisconnect(peer, nowUs);
        outbox_.Close(peer, room::DisconnectCause::NotAuthenticated);
        return;
    } else if (settings_.sessions) {
        const std::string token = m.FieldCount() > 5 ? codec::ReadString(m.Field(5), 256) : std::string();
        const std::optional<std::string> known =
            token.empty() ? std::optional<std::string>("") : settings_.sessions->Known(token);
        if (!known) {
            // Looked up off this thread; the hello is finished when the answer comes (or its time runs out).
            s.sessionLookup = ++lastSessionLookup_;
            ++awaitingSessions_;
            settings_.sessions->Lookup(token, [answers = sessionAnswers_, lookup = s.sessionLookup,
                                               peer = s.peer](const std::string& player) {
                answers->Put({lookup, peer, player});
            });
            return;
        }
        if (!AcceptSession(s, *known, nowUs))
            return;
    }
    Welcome(s, nowUs);
}

bool RoomService::AcceptSession(Session& s, const std::string& player, std::int64_t nowUs) {
    if (player.empty()) {
        room::LogWarning("peer " + std::to_string(s.peer) + " refused: no valid session token");
        const PeerId peer = s.peer;
        OnDisconnect(peer, nowUs);
        outbox_.Close(peer, room::DisconnectCause::NotAuthenticated);
        return false;
    }
    s.userId = player;
    return true;
}

void RoomService::Welcome(Session& s, std::int64_t nowUs) {
    if (s.userId.empty())
        s.userId = NewUserId();
    s.welcomed = true;
    helloDeadlines_.Remove(s.peer);
    room::LogInfo("peer " + std::to_string(s.peer) + " is user " + Quote(s.userId) + " of " + Quote(s.appId) +
                  " version " + Quote(s.gameVersion));
    mailer_.Send(s.peer, Writer(Kind::Welcome, 3)
                             .Str(s.userId)
                             .Int(nowUs)
                             .Int(static_cast<std::int64_t>(settings_.maxMessageBytes)));
}

void RoomService::TakeSessionAnswers(std::int64_t nowUs) {
    for (SessionAnswers::Answer& answer : sessionAnswers_->TakeAll()) {
        --awaitingSessions_;
        auto it = sessions_.find(answer.peer);
        // A connection that went meanwhile, or timed out waiting, is not welcomed after all.
        if (it == sessions_.end() || it->second.sessionLookup != answer.lookup)
            continue;
        Session& s = it->second;
        s.sessionLookup = 0;
        if (AcceptSession(s, answer.player, nowUs))
            Welcome(s, nowUs);
    }
}

void RoomService::HandleRoomRequest(Session& s, RoomRequest r, std::int64_t nowUs) {
    if (s.room)
        return mailer_.Fail(s, r.kind, ErrorCode::InvalidOperation, "already in a room");
    if (s.admission) {
        // Sent here by the matchmaker: the ticket says what is done, the request only how.
        const Admission admitted = *s.admission;
        s.admission.reset();
        const bool sameRoom = r.kind == Kind::JoinRandomRoom || r.name == admitted.room ||
                              (r.name.empty() && admitted.op == Kind::CreateRoom);
        const bool sameOp = admitted.op == Kind::RejoinRoom ? r.kind == Kind::RejoinRoom
                            : admitted.op == Kind::CreateRoom
                                ? r.kind == Kind::CreateRoom || r.kind == Kind::JoinOrCreateRoom
                                : r.kind != Kind::CreateRoom && r.kind != Kind::RejoinRoom;
        if (!sameRoom || !sameOp) {
            room::LogWarning("peer " + std::to_string(s.peer) + " (user " + Quote(s.userId) + ") asked for " +
                             protocol::ToString(r.kind) + " of room " + Quote(r.name) +
                             " with a ticket for " + protocol::ToString(admitted.op) + " of room " +
                             Quote(admitted.room));
            return mailer_.Fail(s, r.kind, ErrorCode::InvalidRequest,
                                "the ticket from the matchmaker is for another room or request");
        }
        r.name = admitted.room;
        return ServeHere(s, r, admitted.op, nowUs, true);
    }
    if (!settings_.router) {
        if (r.kind == Kind::JoinRandomRoom)
            return matchmaker_.JoinRandom(s, r.expected, r.expectedMax, nowUs);
        return ServeHere(s, r, r.kind, nowUs);
    }
    // A room made through this connection is charged here, wherever it is made; checked before
    // Route reserves its name, and a name reserved for a create refused after all is freed.
    if (r.kind == Kind::CreateRoom) {
        const std::string refusal = matchmaker_.Quota().Refusal(s, nowUs);
        if (!refusal.empty())
            return mailer_.Fail(s, r.kind, ErrorCode::TooManyRequests, refusal);
    }
    // The answer comes later, on this thread: the loop never waits for the directory.
    if (s.routing)
        return mailer_.Fail(s, r.kind, ErrorCode::InvalidOperation, "another room request is on its way");
    s.routing = true;
    const PeerId peer = s.peer;
    const Kind kind = r.kind;
    const std::string name = r.name;
    const room::Value::Map expected = r.expected;
    const int expectedMax = r.expectedMax;
    settings_.router->RouteAsync(
        s, kind, name, expected, expectedMax,
        [this, peer, space = s.space, r = std::move(r)](const Routing& routing) mutable {
            Routed(peer, space, std::move(r), routing);
        });
}

void RoomService::Routed(PeerId peer, const std::string& space, RoomRequest r, const Routing& routing) {
    const std::int64_t nowUs = routedAtUs_;
    auto it = sessions_.find(peer);
    const bool reserved = routing.action != Routing::Action::Fail && routing.op == Kind::CreateRoom;
    if (it == sessions_.end()) {
        if (reserved)
            settings_.router->Release(space, routing.room);  // its creator went away meanwhile
        return;
    }
    Session& s = it->second;
    s.routing = false;
    if (routing.action == Routing::Action::Fail)
        return mailer_.Fail(s, r.kind, routing.code, routing.message);
    if (s.room) {
        if (reserved)
            settings_.router->Release(space, routing.room);
        return mailer_.Fail(s, r.kind, ErrorCode::InvalidOperation, "already in a room");
    }
    r.name = routing.room;
    if (routing.action == Routing::Action::Here)
        return ServeHere(s, r, routing.op, nowUs);
    if (routing.op == Kind::CreateRoom) {
        RoomServiceQuota& quota = matchmaker_.Quota();
        const std::string refusal = quota.Refusal(s, nowUs);
        if (!refusal.empty()) {
            settings_.router->Release(s.space, routing.room);
            return mailer_.Fail(s, r.kind, ErrorCode::TooManyRequests, refusal);
        }
        quota.Charge(s, nowUs);
    }
    mailer_.Send(s.peer, Writer(Kind::Redirect, 2).Str(routing.address).Str(routing.ticket));
}

void RoomService::ServeHere(Session& s, RoomRequest& r, Kind op, std::int64_t nowUs, bool charged) {
    // Decided here, not where it was routed: a room reserved for this node may not be made yet, or
    // may have been made meanwhile by someone else sent here. A join stays a join: a room that
    // closed since is not made again by its joiners.
    if (r.kind == Kind::JoinOrCreateRoom && op != Kind::JoinRoom)
        op = matchmaker_.Exists(s, r.name) ? Kind::JoinRoom : Kind::CreateRoom;
    switch (op) {
        case Kind::CreateRoom:
            return matchmaker_.Create(s, r.name, std::move(r.options), r.kind, nowUs, charged);
        case Kind::RejoinRoom:
            return matchmaker_.Rejoin(s, r.name, r.secret, r.received, nowUs);
        default:
            return matchmaker_.Join(s, r.name, r.kind, nowUs);
    }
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
        return mailer_.Fail(s, Kind::SetProperties, ErrorCode::InvalidOperation, "not in a room");
    std::string reason;
    if (!s.room->SetProperties(s, changed, setOpen ? &openValue : nullptr,
                               setVisible ? &visibleValue : nullptr, settings_.maxRoomProperties,
                               settings_.maxRoomPropertyBytes, &reason)) {
        return mailer_.Fail(s, Kind::SetProperties, ErrorCode::InvalidRequest, reason);
    }
    matchmaker_.RoomChanged(*s.room);
}

// The content is a view that owns no bytes, so whatever is to outlast this call has to be copied.
// The range 0 to 2 is checked before the cast to ReceiverGroup.
void RoomService::HandleRaiseEvent(Session& s, const room::MessageScan& m) {
    m.ExpectFields(3);
    const auto code = m.Int(0, 0, 255);
    const std::span<const std::uint8_t> content = m.ValueArray(1);
    const auto receivers = static_cast<room::ReceiverGroup>(m.Int(2, 0, 2));
    if (!s.room)
        return mailer_.Fail(s, Kind::RaiseEvent, ErrorCode::InvalidOperation, "not in a room");
    s.room->RaiseEvent(s, code, content, receivers);
}

void RoomService::HandleRpc(Session& s, const room::MessageScan& m, std::int64_t nowUs) {
    m.ExpectFields(4);
    const std::int64_t viewId = m.Int(0, 1, kIntMax);
    const std::string_view method = m.Str(1, protocol::kMaxMethodLength);
    const auto target = static_cast<room::RpcTarget>(m.Int(2, 0, 1));
    const std::span<const std::uint8_t> args = m.ValueArray(3);
    // An empty name is treated as a malformed message and closes the peer, even outside a room.
    if (method.empty())
        throw room::MalformedMessage("remote call with no method name");
    if (!s.room)
        return mailer_.Fail(s, Kind::Rpc, ErrorCode::InvalidOperation, "not in a room");
    s.room->Rpc(s, viewId, method, target, args, nowUs);
}

void RoomService::HandleTransfer(Session& s, const MessageReader& m) {
    m.ExpectFields(2);
    const int viewId = static_cast<int>(codec::ReadInt(m.Field(0), 1, kIntMax));
    // 0 is accepted as an owner, whereas view ids start at 1.
    const int newOwner = static_cast<int>(codec::ReadInt(m.Field(1), 0, kIntMax));
    if (!s.room)
        return mailer_.Fail(s, Kind::TransferOwnership, ErrorCode::InvalidOperation, "not in a room");
    s.room->TransferOwnership(s, viewId, newOwner, settings_.maxViewOwners);
}

void RoomService::HandleLoadLevel(Session& s, const MessageReader& m) {
    m.ExpectFields(1);
    const std::string level = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
    if (!s.room)
        return mailer_.Fail(s, Kind::LoadLevel, ErrorCode::InvalidOperation, "not in a room");
    if (!s.room->LoadLevel(s, level)) {
        return mailer_.Fail(s, Kind::LoadLevel, ErrorCode::InvalidOperation,
                            "only the master client loads levels for the room");
    }
    matchmaker_.RoomChanged(*s.room);  // the operator's view shows the level
}

// Writes 64 random bits as "u" and 16 hex digits, lowest four bits first: 0x1f becomes "uf1"
// followed by fourteen zeros.
std::string RoomService::NewUserId() {
    static const char kHex[] = "0123456789abcdef";
    std::string id = "u";
    std::uint64_t bits = random_();
    for (int i = 0; i < 16; ++i, bits >>= 4)
        id += kHex[bits & 15];
    return id;
}

}  // namespace server

/*
 * Turns link events and encoded server messages into a client state, a local copy of the room and
 * listener notices. The link queues its events in inbox_; Service(), called once a frame, takes
 * them out, and HandleMessage passes each message to its handler. A join leaves Connected or
 * InLobby for Joining and ends in InRoom or back where it began, sometimes by way of another node.
 * Generation numbers tell events of the present link from those of earlier ones. Changes the game
 * makes are applied to the local copy at once, and server messages later confirm or correct them.
 */
#include "platform/room/ProtocolClient.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/room/EnetSupport.h"
#include "platform/room/Log.h"

namespace room {

using protocol::Kind;

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
// HandlePong keeps this many clock samples and drops the oldest, so at one ping a second an
// estimate is forgotten after about 16 seconds.
constexpr std::size_t kTimeSamples = 16;
constexpr int kQuickPings = 6;  // right after connecting, to settle the clock fast
constexpr std::int64_t kQuickPingUs = 50000;
constexpr std::int64_t kPingIntervalUs = 1000000;

// `fields` counts the values after the kind and has to match what the caller then appends. Nested
// options count as one field.
MessageWriter Writer(Kind kind, std::uint32_t fields) {
    return MessageWriter(static_cast<std::uint8_t>(kind), fields);
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Whether a room name may be sent: never longer than the server takes, and not empty where it is `needed`.
bool RoomNameFits(const char* what, const std::string& name, bool needed) {
    // A needed name is tested for both ends here; the test below matters for optional names, which
    // may be empty.
    if (needed && (name.empty() || name.size() > protocol::kMaxNameLength)) {
        LogWarning(std::string(what) + " refused: a room name of 1 to 128 bytes is needed");
        return false;
    }
    if (name.size() > protocol::kMaxNameLength) {
        LogWarning(std::string(what) + " refused: room name too long");
        return false;
    }
    return true;
}

// Records a view's owner: actor 0 is the room itself, kept as no entry.
void SetOwner(std::map<int, int>& owners, int viewId, int owner) {
    if (owner == 0) {
        owners.erase(viewId);
    } else {
        owners[viewId] = owner;
    }
}

}  // namespace

ProtocolClient::ProtocolClient() = default;

ProtocolClient::~ProtocolClient() = default;

// ---------------------------------------------------------------------------------------------
// link events

void ProtocolClient::PushLinkUp() {
    inbox_.push_back({LinkEventType::Up, generation_, DisconnectCause::None, {}});
}

void ProtocolClient::PushLinkMessage(const std::uint8_t* data, std::size_t size) {
    // The bytes are copied, so the caller's buffer need not outlive the call.
    inbox_.push_back({LinkEventType::Message, generation_, DisconnectCause::None, Bytes(data, data + size)});
}

void ProtocolClient::PushLinkDown(DisconnectCause cause) {
    inbox_.push_back({LinkEventType::Down, generation_, cause, {}});
}

// Polls the link, works through the queued events, then checks the deadlines and pings. Deadlines
// come after the events so that an answer handled in this call beats a deadline that has passed as
// well.
void ProtocolClient::Service() {
    if (state_ != ClientState::Disconnected)
        PollLink();
    else
        PollClosedLink();
    // Only what was there when this call began: notices raised now are for the next frame.
    std::deque<LinkEvent> batch;
    // An event may end the connection and clear inbox_, but what was swapped out here stays in the
    // batch; the generation check below is what skips it.
    batch.swap(inbox_);
    for (auto it = batch.begin(); it != batch.end(); ++it) {
        // From a connection that is gone; the notice of a Disconnect() is still told.
        if (it->generation != generation_ && it->type != LinkEventType::Closed)
            continue;
        HandleLinkEvent(*it);
        // Handling this event started a level load. The events after it go back to the front of
        // the queue, ahead of newer ones, and wait for the next call: from LevelLoad, RpcCall,
        // Event the last two are kept, in that order. Their bytes are moved, so the batch must not
        // be read after this.
        if (holdRest_) {
            holdRest_ = false;
            inbox_.insert(inbox_.begin(), std::make_move_iterator(std::next(it)),
                          std::make_move_iterator(batch.end()));
            break;
        }
    }
    if (state_ == ClientState::Connecting && LocalTimeUs() > connectDeadlineUs_) {
        LogWarning("no answer from the room server at " + settings_.serverAddress);
        CloseLink();
        EndConnection(DisconnectCause::ConnectFailed);
    }
    if ((state_ == ClientState::Joining || state_ == ClientState::JoiningLobby) &&
        LocalTimeUs() > requestDeadlineUs_) {
        RequestTimedOut();
    }
    MaybePing();
}

// Puts the client back where it stood before the request. A lobby request returns to Connected
// without a notice; the others are told through the callback of their kind, and joining by name,
// join-or-create and rejoining share OnJoinRoomFailed.
void ProtocolClient::RequestTimedOut() {
    const std::string message =
        "no answer from the room server within " + std::to_string(settings_.requestTimeoutMs) + " ms";
    LogWarning(std::string(protocol::ToString(pendingRequest_)) + " failed: " + message);
    if (state_ == ClientState::JoiningLobby) {
        state_ = ClientState::Connected;
        return;
    }
    // An answer that still comes is a room joined unasked, which is left at once.
    state_ = stateBeforeJoin_;
    const ErrorCode code = ErrorCode::RequestTimedOut;
    if (pendingRequest_ == Kind::CreateRoom) {
        Notify([&](RoomListener& l) { l.OnCreateRoomFailed(code, message); });
    } else if (pendingRequest_ == Kind::JoinRandomRoom) {
        Notify([&](RoomListener& l) { l.OnJoinRandomFailed(code, message); });
    } else {
        Notify([&](RoomListener& l) { l.OnJoinRoomFailed(code, message); });
    }
    // Sent to a room node that never welcomed it: there is no connection left to stay on.
    if (redirecting_) {
        CloseLink();
        EndConnection(DisconnectCause::ConnectFailed);
    }
}

void ProtocolClient::StartRequest(Kind kind) {
    pendingRequest_ = kind;
    // The cast comes first so that milliseconds become microseconds in 64 bits: 3,000,000 ms is
    // 3,000,000,000 us, more than a 32-bit int holds.
    requestDeadlineUs_ = LocalTimeUs() + static_cast<std::int64_t>(settings_.requestTimeoutMs) * 1000;
}

void ProtocolClient::HandleLinkEvent(LinkEvent& event) {
    switch (event.type) {
        case LinkEventType::Up:
            linkUp_ = true;
            SendHello();
            return;
        // Disconnect() has already dropped the connection; this is just its delayed notice.
        case LinkEventType::Closed:
            Notify([cause = event.cause](RoomListener& l) { l.OnDisconnected(cause); });
            return;
        case LinkEventType::Down:
            if (state_ == ClientState::Disconnected)
                return;
            LogInfo(std::string("room service connection ended: ") + ToString(event.cause));
            EndConnection(event.cause);
            return;
        case LinkEventType::Message:
            // A message that cannot be read is logged and the connection goes on. The handlers
            // read the fields they need before they change the room, so a bad field leaves the
            // room copy as it was; keep that order in new handlers.
            try {
                const MessageReader m(event.bytes.data(), event.bytes.size());
                HandleMessage(m);
            } catch (const MalformedMessage& e) {
                LogError(std::string("bad message from the room server: ") + e.what());
            }
            return;
    }
}

void ProtocolClient::EndConnection(DisconnectCause cause) {
    // Dropped before the notice, so a listener sees the client Disconnected and may call Connect()
    // from within it.
    DropConnection();
    Notify([cause](RoomListener& l) { l.OnDisconnected(cause); });
}

// Resets what belongs to one connection and raises the generation, so that events still queued
// from it are skipped. It sends no notice; EndConnection and Disconnect() add their own.
void ProtocolClient::DropConnection() {
    // Has to come first: it copies the room only while the state is still InRoom and room_ is set.
    KeepForRejoin();
    ++generation_;
    linkUp_ = false;
    redirecting_ = false;
    ticket_.clear();
    linkAddress_ = settings_.serverAddress;
    serverMaxMessageBytes_ = 0;
    state_ = ClientState::Disconnected;
    inbox_.clear();
    ResetRoom();
    pendingLeaves_ = 0;
    rejoinAfterConnect_.reset();
}

void ProtocolClient::ResetRoom() {
    room_.reset();
    localActor_ = 0;
    owners_.clear();
    awaitingReplayEnd_ = false;
    resumedTo_.reset();
}

// Saves the room, its owners and the number of room messages received, which belong together: a
// replay continues the copy from exactly that count. Outside a room it does nothing, so a copy
// saved earlier survives a reconnection that fails.
void ProtocolClient::KeepForRejoin() {
    if (state_ == ClientState::InRoom && room_)
        resumable_ = Resumable{*room_, owners_, localActor_, roomMessages_};
}

// ---------------------------------------------------------------------------------------------
// connection

bool ProtocolClient::Connect(const ConnectSettings& settings) {
    if (state_ != ClientState::Disconnected) {
        LogWarning(std::string("Connect refused: the client is ") + ToString(state_));
        return false;
    }
    // A client that let the server choose its user id keeps it, so that it can rejoin.
    if (settings.userId.empty() && settings.appId == settings_.appId &&
        settings.gameVersion == settings_.gameVersion) {
        const std::string kept = assignedUserId_;
        settings_ = settings;
        settings_.userId = kept;
    } else {
        settings_ = settings;
    }
    ++generation_;
    // A Disconnect() followed at once by Connect() still owes its OnDisconnected notice, so that
    // event stays; the rest belong to the former link.
    std::erase_if(inbox_, [](const LinkEvent& e) { return e.type != LinkEventType::Closed; });
    // Clock samples from another connection may describe another server's clock. Setting
    // pingsSent_ to 0 also starts the quick pings again.
    samples_.clear();
    bestRttUs_ = -1;
    pingsSent_ = 0;
    linkUp_ = false;
    redirecting_ = false;
    ticket_.clear();
    linkAddress_ = settings_.serverAddress;
    if (!OpenLink(settings_)) {
        // Reported like any failed connection, from the next Service().
        state_ = ClientState::Connecting;
        // The Down event queued next ends the attempt before Service() gets to its deadline check.
        // It carries the new generation, so it is not skipped.
        connectDeadlineUs_ = LocalTimeUs();
        PushLinkDown(DisconnectCause::ConnectFailed);
        return true;
    }
    state_ = ClientState::Connecting;
    connectDeadlineUs_ = LocalTimeUs() + static_cast<std::int64_t>(settings_.connectTimeoutMs) * 1000;
    return true;
}

void ProtocolClient::SendHello() {
    // The ticket is the seventh field and goes along just on the way to a room node. The session
    // token is written even when it is empty, which keeps the ticket in its position.
    MessageWriter w = Writer(Kind::Hello, ticket_.empty() ? 6 : 7);
    w.Int(protocol::kVersion)
        .Str(settings_.appId)
        .Str(settings_.gameVersion)
        .Str(settings_.userId)
        .Str(settings_.nickName)
        .Str(settings_.sessionToken.empty() ? SessionToken() : settings_.sessionToken);
    if (!ticket_.empty())
        w.Str(ticket_);
    Send(w);
}

void ProtocolClient::Disconnect() {
    if (state_ == ClientState::Disconnected)
        return;
    CloseLink();
    // Must run before the push below, because it empties inbox_ and raises the generation.
    DropConnection();
    // Heard from the next Service(), like every notice.
    inbox_.push_back({LinkEventType::Closed, generation_, DisconnectCause::ClientDisconnect, {}});
}

// ---------------------------------------------------------------------------------------------
// lobby and rooms

bool ProtocolClient::CanStartRoomOperation(const char* what) const {
    if (state_ == ClientState::Connected || state_ == ClientState::InLobby)
        return true;
    LogWarning(std::string(what) + " refused: the client is " + ToString(state_));
    return false;
}

bool ProtocolClient::JoinLobby() {
    if (state_ != ClientState::Connected) {
        LogWarning(std::string("JoinLobby refused: the client is ") + ToString(state_));
        return false;
    }
    Send(Writer(Kind::JoinLobby, 0));
    state_ = ClientState::JoiningLobby;
    StartRequest(Kind::JoinLobby);
    return true;
}

// Sends the request and moves to Joining; if the send fails, the state stays as it was. The
// encoded bytes are kept so that ArrivedAtNode can send the same request again after a redirect.
// stateBeforeJoin_ is where a failure, a time-out and a later LeaveRoom() return to.
bool ProtocolClient::StartJoin(Kind kind, const MessageWriter& w) {
    if (!Send(w))
        return false;
    requestMessage_ = w.Take();
    stateBeforeJoin_ = state_;
    state_ = ClientState::Joining;
    StartRequest(kind);
    return true;
}

bool ProtocolClient::StartJoinWithOptions(Kind kind, const std::string& name, const RoomOptions& options) {
    MessageWriter w = Writer(kind, 2);
    w.Str(name);
    protocol::Write(w, options);
    return StartJoin(kind, w);
}

bool ProtocolClient::JoinRandomRoom(const Value::Map& expectedProperties, int expectedMaxPlayers) {
    if (!CanStartRoomOperation("JoinRandomRoom"))
        return false;
    MessageWriter w = Writer(Kind::JoinRandomRoom, 2);
    // A negative count is sent as 0.
    w.Map(expectedProperties).Int(std::max(expectedMaxPlayers, 0));
    return StartJoin(Kind::JoinRandomRoom, w);
}

bool ProtocolClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!CanStartRoomOperation("CreateRoom") || !RoomNameFits("CreateRoom", name, false))
        return false;
    return StartJoinWithOptions(Kind::CreateRoom, name, options);
}

bool ProtocolClient::JoinRoom(const std::string& name) {
    if (!CanStartRoomOperation("JoinRoom") || !RoomNameFits("JoinRoom", name, false))
        return false;
    return StartJoin(Kind::JoinRoom, Writer(Kind::JoinRoom, 1).Str(name));
}

bool ProtocolClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    if (!CanStartRoomOperation("JoinOrCreateRoom") || !RoomNameFits("JoinOrCreateRoom", name, true))
        return false;
    return StartJoinWithOptions(Kind::JoinOrCreateRoom, name, options);
}

// Works from three situations: disconnected, it connects first with the last settings; connecting,
// it leaves the name for the Welcome handler; connected, it sends at once. A true result means
// that the rejoin is under way, not that the place was taken back.
bool ProtocolClient::RejoinRoom(const std::string& name) {
    if (!RoomNameFits("RejoinRoom", name, true))
        return false;
    if (state_ == ClientState::Disconnected) {
        if (settings_.serverAddress.empty() || settings_.userId.empty()) {
            LogWarning("RejoinRoom refused: never connected, so there is no place to take back");
            return false;
        }
        if (!Connect(settings_))
            return false;
        // Stored after Connect() has accepted, so a refused call leaves no rejoin waiting. Welcome
        // arrives through Service() and cannot come before this line.
        rejoinAfterConnect_ = name;
        return true;
    }
    if (state_ == ClientState::Connecting) {
        rejoinAfterConnect_ = name;
        return true;
    }
    if (!CanStartRoomOperation("RejoinRoom"))
        return false;
    return SendRejoin(name);
}

// Looks up the secret stored when the room was joined. Without one it warns and still sends the
// request with an empty secret, leaving the answer to the server.
bool ProtocolClient::SendRejoin(const std::string& name) {
    std::string secret;
    for (const auto& [room, s] : rejoinSecrets_) {
        if (room == name)
            secret = s;
    }
    if (secret.empty())
        LogWarning("RejoinRoom: this client never held a place in room " + Quote(name));
    // Without a saved copy of this very room there is nothing to continue from, so the message
    // count is left out and no replay is asked for. With a copy that had received 40 messages, 40
    // goes along as the third field.
    if (!resumable_ || resumable_->room.name != name)
        return StartJoin(Kind::RejoinRoom, Writer(Kind::RejoinRoom, 2).Str(name).Str(secret));
    // Asks for what came after the last room message received.
    return StartJoin(Kind::RejoinRoom, Writer(Kind::RejoinRoom, 3)
                                           .Str(name)
                                           .Str(secret)
                                           .Int(static_cast<std::int64_t>(resumable_->received)));
}

bool ProtocolClient::LeaveRoom(bool becomeInactive) {
    if (state_ != ClientState::InRoom)
        return false;
    Send(Writer(Kind::LeaveRoom, 1).Bool(becomeInactive));
    if (becomeInactive) {
        // Has to run before ResetRoom() and the state change below, which take away what it
        // copies. Leaving for good drops the saved copy instead.
        KeepForRejoin();
    } else {
        resumable_.reset();
    }
    // Left at once for the game; what the old room still sends is dropped until the server
    // confirms, and requests sent from now on reach the server after the leave.
    ++pendingLeaves_;
    ResetRoom();
    state_ = stateBeforeJoin_;
    return true;
}

// ---------------------------------------------------------------------------------------------
// the room

const RoomInfo* ProtocolClient::CurrentRoom() const {
    // The pointer leads into room_, so it must not be kept across Service(), LeaveRoom() or
    // Disconnect(), which may reset or replace the room.
    return state_ == ClientState::InRoom && room_ ? &*room_ : nullptr;
}

Player ProtocolClient::LocalPlayer() const {
    if (const RoomInfo* r = CurrentRoom()) {
        if (const Player* p = r->FindPlayer(localActor_))
            return *p;
    }
    // Outside a room, or when the player list lacks the local actor, the player is made up from
    // the settings with actor 0.
    return Player{0, settings_.userId, settings_.nickName, false};
}

bool ProtocolClient::RequireRoom(const char* what) const {
    if (state_ == ClientState::InRoom)
        return true;
    LogWarning(std::string(what) + " refused: not in a room");
    return false;
}

bool ProtocolClient::SetRoomOpen(bool open) {
    if (!RequireRoom("SetRoomOpen"))
        return false;
    // The empty map changes no property and the nil leaves the visibility alone; SetRoomVisible
    // sends its nil in the other place.
    Send(Writer(Kind::SetProperties, 3).Map({}).Bool(open).Val(Value()));
    room_->options.isOpen = open;
    return true;
}

bool ProtocolClient::SetRoomVisible(bool visible) {
    if (!RequireRoom("SetRoomVisible"))
        return false;
    Send(Writer(Kind::SetProperties, 3).Map({}).Val(Value()).Bool(visible));
    room_->options.isVisible = visible;
    return true;
}

bool ProtocolClient::SetCustomProperties(const Value::Map& properties) {
    if (!RequireRoom("SetCustomProperties"))
        return false;
    // The local copy is merged after the send has succeeded, so a map that was not sent does not
    // show up in it.
    if (!Send(Writer(Kind::SetProperties, 3).Map(properties).Val(Value()).Val(Value())))
        return false;
    protocol::MergeProperties(room_->options.customProperties, properties);
    return true;
}

bool ProtocolClient::RaiseEvent(std::uint8_t code, const Value::Array& content, ReceiverGroup receivers) {
    if (!RequireRoom("RaiseEvent"))
        return false;
    return Send(Writer(Kind::RaiseEvent, 3).Int(code).Arr(content).Int(static_cast<int>(receivers)));
}

bool ProtocolClient::Rpc(int viewId, const std::string& method, RpcTarget target, const Value::Array& args) {
    if (!RequireRoom("Rpc"))
        return false;
    if (viewId <= 0 || method.empty() || method.size() > protocol::kMaxMethodLength) {
        LogWarning("Rpc refused: a view id above 0 and a method name of 1 to 128 bytes are needed");
        return false;
    }
    return Send(Writer(Kind::Rpc, 4).Int(viewId).Str(method).Int(static_cast<int>(target)).Arr(args));
}

// No entry means that the room owns the view, which is reported as actor 0.
int ProtocolClient::ViewOwner(int viewId) const {
    auto it = owners_.find(viewId);
    return it == owners_.end() ? 0 : it->second;
}

bool ProtocolClient::TransferOwnership(int viewId, int newOwnerActorNr) {
    if (!RequireRoom("TransferOwnership"))
        return false;
    if (viewId <= 0 || newOwnerActorNr < 0)
        return false;
    const int owner = ViewOwner(viewId);
    // An actor may hand over its own views, and the master those of the room. With actor 3 as
    // local master, view 7 without an entry may be moved, while view 8 of actor 2 may not: that
    // request is still sent, but the local owner stays and the result is false.
    const bool allowed = owner == localActor_ || (owner == 0 && room_->masterClientId == localActor_);
    // The room decides; a request that it refuses comes back with the true owner.
    Send(Writer(Kind::TransferOwnership, 2).Int(viewId).Int(newOwnerActorNr));
    if (!allowed) {
        LogInfo("view " + std::to_string(viewId) + " belongs to actor " + std::to_string(owner) +
                "; the transfer will be refused");
        return false;
    }
    SetOwner(owners_, viewId, newOwnerActorNr);
    return true;
}

void ProtocolClient::SendLevelLoad(const std::string& levelName) {
    if (state_ != ClientState::InRoom)
        return;
    Send(Writer(Kind::LoadLevel, 1).Str(levelName));
    room_->level = levelName;
    // View ownership does not carry over to another level; the LevelLoad message clears it in the
    // same way.
    owners_.clear();
}

// ---------------------------------------------------------------------------------------------
// time

double ProtocolClient::ServerTime() const {
    return static_cast<double>(ServerTimeMs()) / 1000.0;
}

std::int64_t ProtocolClient::ServerTimeMs() const {
    if (!IsConnected())
        return 0;
    // The offset is added in microseconds and divided afterwards, so that fractions are not lost:
    // 5,000,700 + 600 gives 5001 ms, while dividing each part first would give 5000.
    return (LocalTimeUs() + offsetUs_) / 1000;
}

void ProtocolClient::MaybePing() {
    // On the way to a room node nothing may go before the hello: the ping's channel could overtake it.
    if (!IsConnected() || redirecting_)
        return;
    const std::int64_t now = LocalTimeUs();
    // The first ping goes out at once and the next five 50 ms apart, so six samples are under way
    // after 250 ms; from the seventh on it is one a second.
    const std::int64_t interval = pingsSent_ < kQuickPings ? kQuickPingUs : kPingIntervalUs;
    if (pingsSent_ > 0 && now - lastPingUs_ < interval)
        return;
    lastPingUs_ = now;
    ++pingsSent_;
    Send(Writer(Kind::Ping, 1).Int(now), protocol::kChannelTime);
}

// Estimates the clock offset by assuming that the server read its clock halfway through the round
// trip. Sent at 1,000,000, back at 1,040,000 with server time 9,020,500: the trip is 40,000, its
// middle 1,020,000 and the offset 8,000,500. The guess is off by at most half the trip, so the
// sample with the shortest one decides.
void ProtocolClient::HandlePong(const MessageReader& m) {
    m.ExpectFields(2);
    const std::int64_t sentUs = codec::ReadInt(m.Field(0));
    const std::int64_t serverUs = codec::ReadInt(m.Field(1));
    const std::int64_t now = LocalTimeUs();
    // A negative round trip would win the search for the shortest and spoil the offset until it
    // aged out.
    if (sentUs > now)
        return;
    const std::int64_t rtt = now - sentUs;
    samples_.push_back({rtt, serverUs - (sentUs + rtt / 2)});
    if (samples_.size() > kTimeSamples)
        samples_.erase(samples_.begin());
    const auto best =
        std::min_element(samples_.begin(), samples_.end(),
                         [](const TimeSample& a, const TimeSample& b) { return a.rttUs < b.rttUs; });
    offsetUs_ = best->offsetUs;
    bestRttUs_ = best->rttUs;
}

// ---------------------------------------------------------------------------------------------
// messages from the server

bool ProtocolClient::Send(const MessageWriter& w, std::uint8_t channel) {
    if (!linkUp_)
        return false;
    // A limit of 0 means that none is known, as before the Welcome.
    if (serverMaxMessageBytes_ > 0 && w.Size() > serverMaxMessageBytes_) {
        // The server would close the connection for it (or, far above its limit, never take it
        // in and let the connection time out): end it now, with the reason.
        LogError("a message of " + std::to_string(w.Size()) + " bytes is over the room server's limit of " +
                 std::to_string(serverMaxMessageBytes_) + " bytes; ending the connection");
        // linkUp_ goes false so that further sends fail right away. The state stays as it is until
        // Service() handles the Down event, so callers in the middle of an operation do not lose
        // room_ under their hands.
        CloseLink();
        linkUp_ = false;
        PushLinkDown(DisconnectCause::ProtocolError);
        return false;
    }
    SendBytes(channel, w.Data(), w.Size());
    return true;
}

void ProtocolClient::HandleMessage(const MessageReader& m) {
    const Kind kind = static_cast<Kind>(m.Kind());
    // Room messages of a room already left, or sent before the join was known, are dropped.
    const bool roomMessage = kind == Kind::PlayerEntered || kind == Kind::PlayerLeft ||
                             kind == Kind::RoomProperties || kind == Kind::Event || kind == Kind::RpcCall ||
                             kind == Kind::Ownership || kind == Kind::OwnershipRefused ||
                             kind == Kind::LevelLoad || kind == Kind::ReplayEnd;
    if (roomMessage && (pendingLeaves_ > 0 || state_ != ClientState::InRoom || !room_))
        return;
    // SendRejoin reports this count as the place to replay from, so it has to rise for the same
    // messages as the server's own. It rises before the message is read, so one that turns out
    // malformed is counted too.
    if (roomMessage && kind != Kind::OwnershipRefused && kind != Kind::ReplayEnd)
        ++roomMessages_;

    switch (kind) {
        case Kind::Redirect:
            return FollowRedirect(m);
        case Kind::Welcome: {
            // A Welcome on the way to a room node continues the pending join instead of starting a
            // new connection.
            if (redirecting_)
                return ArrivedAtNode(m);
            m.ExpectFields(2);
            const std::string userId = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            const std::int64_t serverUs = codec::ReadInt(m.Field(1));
            if (state_ != ClientState::Connecting)
                return;
            // Servers that state their message limit say it third.
            serverMaxMessageBytes_ =
                m.FieldCount() >= 3 ? static_cast<std::size_t>(codec::ReadInt(m.Field(2), 0, kIntMax)) : 0;
            // The server has the last word on the user id. Keeping it lets a later hello, to a
            // node or after a reconnection, claim the same user.
            settings_.userId = userId;
            assignedUserId_ = userId;
            // A first estimate that ignores the time the message took, so it runs behind by that
            // much until a pong replaces it.
            offsetUs_ = serverUs - LocalTimeUs();
            state_ = ClientState::Connected;
            stateBeforeJoin_ = ClientState::Connected;
            LogInfo("connected to the room server at " + settings_.serverAddress + " as user " +
                    Quote(userId));
            Notify([](RoomListener& l) { l.OnConnected(); });
            // The state is tested again because a listener may have disconnected or begun a
            // request of its own in OnConnected. The name is copied since the reset destroys the
            // stored one.
            if (rejoinAfterConnect_ && state_ == ClientState::Connected) {
                const std::string name = *rejoinAfterConnect_;
                rejoinAfterConnect_.reset();
                SendRejoin(name);
            }
            return;
        }
        case Kind::JoinedLobby:
            // An answer that comes after the time-out finds the client back at Connected and is
            // dropped.
            if (state_ != ClientState::JoiningLobby)
                return;
            state_ = ClientState::InLobby;
            Notify([](RoomListener& l) { l.OnJoinedLobby(); });
            return;
        case Kind::Joined:
            return HandleJoined(m);
        case Kind::OperationFailed:
            return HandleFailed(m);
        case Kind::LeftRoom:
            // Each confirmation settles one leave, and room messages are dropped until the count
            // is back at 0. The game hears OnLeftRoom here, although CurrentRoom() has been null
            // since LeaveRoom() returned.
            if (pendingLeaves_ > 0)
                --pendingLeaves_;
            Notify([](RoomListener& l) { l.OnLeftRoom(); });
            return;
        case Kind::PlayerEntered:
            return HandlePlayerEntered(m);
        case Kind::PlayerLeft:
            return HandlePlayerLeft(m);
        case Kind::RoomProperties:
            return HandleRoomProperties(m);
        case Kind::Event: {
            m.ExpectFields(3);
            EventData e;
            e.code = static_cast<std::uint8_t>(codec::ReadInt(m.Field(0), 0, 255));
            e.content = codec::ReadArray(m.Field(1));
            e.sender = static_cast<int>(codec::ReadInt(m.Field(2), 0, kIntMax));
            Notify([&e](RoomListener& l) { l.OnEvent(e); });
            return;
        }
        case Kind::RpcCall: {
            m.ExpectFields(5);
            const int viewId = static_cast<int>(codec::ReadInt(m.Field(0), 1, kIntMax));
            const std::string method = codec::ReadString(m.Field(1), protocol::kMaxMethodLength);
            const Value::Array args = codec::ReadArray(m.Field(2));
            RpcInfo info;
            const int sender = static_cast<int>(codec::ReadInt(m.Field(3), 0, kIntMax));
            const Player* p = room_->FindPlayer(sender);
            // The sender may no longer be in the player list; the call is still delivered, with
            // the actor number and an inactive, nameless player.
            info.sender = p ? *p : Player{sender, "", "", true};
            info.serverTimeMs = codec::ReadInt(m.Field(4)) / 1000;
            DeliverRpc(viewId, method, args, info);
            return;
        }
        case Kind::Ownership:
        case Kind::OwnershipRefused: {
            m.ExpectFields(2);
            const int viewId = static_cast<int>(codec::ReadInt(m.Field(0), 1, kIntMax));
            const int owner = static_cast<int>(codec::ReadInt(m.Field(1), 0, kIntMax));
            // Both kinds carry the owner that holds in the room, so a refusal undoes what
            // TransferOwnership had already changed locally.
            SetOwner(owners_, viewId, owner);
            return;
        }
        case Kind::LevelLoad: {
            m.ExpectFields(1);
            const std::string level = codec::ReadString(m.Field(0), protocol::kMaxNameLength);
            room_->level = level;
            owners_.clear();
            // Without scene syncing the level is just recorded and the game stays where it is.
            if (AutomaticallySyncScene())
                FollowRoomLevel(level);
            return;
        }
        case Kind::Pong:
            return HandlePong(m);
        case Kind::ReplayEnd:
            return HandleReplayEnd(m);
        default:
            LogWarning("unknown message kind " + std::to_string(m.Kind()) + " from the room server");
            return;
    }
}

// Moves a pending join to the node that serves the room. The state stays Joining while the link is
// replaced; when the new one is up, SendHello presents the ticket, and the node's Welcome leads to
// ArrivedAtNode, which repeats the request.
void ProtocolClient::FollowRedirect(const MessageReader& m) {
    m.ExpectFields(2);
    std::string address = codec::ReadString(m.Field(0), protocol::kMaxAddressLength);
    const std::string ticket = codec::ReadString(m.Field(1), protocol::kMaxTicketLength);
    if (state_ != ClientState::Joining || redirecting_) {
        LogWarning("a redirect to " + address + " that no request waits for; ignored");
        return;
    }
    // A node on the host this client reached the matchmaker on.
    if (!address.empty() && address[0] == ':') {
        std::string host;
        std::uint16_t port = 0;
        if (ParseHostPort(linkAddress_, &host, &port))
            address = host + address;
    }
    LogInfo(std::string(protocol::ToString(pendingRequest_)) + ": the room is served at " + address);
    CloseLink();
    ++generation_;  // whatever the old link still reports is dropped
    linkUp_ = false;
    // The limit was that of the server left behind; the node states its own in its Welcome.
    serverMaxMessageBytes_ = 0;
    samples_.clear();
    bestRttUs_ = -1;
    pingsSent_ = 0;
    redirecting_ = true;
    ticket_ = ticket;
    linkAddress_ = address;
    // Just this copy gets the node's address. settings_ keeps the original server, so a later
    // reconnection goes there and not to the node.
    ConnectSettings node = settings_;
    node.serverAddress = address;
    // The request's own time-out still holds: it ends a node that never answers.
    if (!OpenLink(node))
        PushLinkDown(DisconnectCause::ConnectFailed);
}

// The counterpart of the Welcome handler for a redirected join. It raises no OnConnected and
// leaves the state at Joining, since for the game this is still the same request.
void ProtocolClient::ArrivedAtNode(const MessageReader& m) {
    m.ExpectFields(2);
    const std::int64_t serverUs = codec::ReadInt(m.Field(1));
    if (state_ != ClientState::Joining)
        return;
    serverMaxMessageBytes_ =
        m.FieldCount() >= 3 ? static_cast<std::size_t>(codec::ReadInt(m.Field(2), 0, kIntMax)) : 0;
    offsetUs_ = serverUs - LocalTimeUs();
    // Cleared so that pings start again, a failure no longer ends the connection and another
    // redirect would be followed.
    redirecting_ = false;
    ticket_.clear();
    LogInfo("connected to the room node at " + linkAddress_);
    SendBytes(protocol::kChannelReliable, reinterpret_cast<const char*>(requestMessage_.data()),
              requestMessage_.size());
}

void ProtocolClient::HandleJoined(const MessageReader& m) {
    m.ExpectFields(2);
    protocol::RoomSnapshot snap = protocol::ReadSnapshot(m.Field(0));
    const std::string secret = codec::ReadString(m.Field(1), protocol::kSecretLength);
    Replay replay = Replay::None;
    std::int64_t replayed = 0;
    // The two replay fields are read together or not at all; without them the join counts as one
    // with no replay.
    if (m.FieldCount() > 3) {
        replay = static_cast<Replay>(codec::ReadInt(m.Field(2), 0, static_cast<int>(Replay::Lost)));
        replayed = codec::ReadInt(m.Field(3), 0, kIntMax);
    }
    if (state_ != ClientState::Joining) {
        LogWarning("joined room " + Quote(snap.room.name) + " unasked; leaving it");
        Send(Writer(Kind::LeaveRoom, 1).Bool(false));
        // Messages of the unwanted room are dropped until its LeftRoom arrives.
        ++pendingLeaves_;
        return;
    }
    // The room's old secret is removed and the new one appended, so the list runs from the longest
    // unused to the newest. The ninth room pushes out the first.
    std::erase_if(rejoinSecrets_, [&](const auto& kv) { return kv.first == snap.room.name; });
    rejoinSecrets_.emplace_back(snap.room.name, secret);
    if (rejoinSecrets_.size() > 8)
        rejoinSecrets_.erase(rejoinSecrets_.begin());
    // A replay goes on from the room as this client last heard of it.
    const bool resumes = replay == Replay::Complete && resumable_ &&
                         resumable_->room.name == snap.room.name && resumable_->localActor == snap.localActor;
    // Replayed messages describe changes to a room state this client no longer has, or one seen
    // from another actor's place. The snapshot is used instead, and the listener is told that what
    // was missed is lost.
    if (replay == Replay::Complete && !resumes)
        replay = Replay::Lost;
    localActor_ = snap.localActor;
    if (resumes) {
        // The saved copy becomes the room again and the fresh snapshot waits in resumedTo_. With
        // 40 messages received and 3 missed, the replay takes the count from 40 to 43, and
        // listeners hear of those changes as they would have live; applied to the snapshot, they
        // would count twice.
        room_ = resumable_->room;
        owners_ = resumable_->owners;
        roomMessages_ = resumable_->received;
        resumedTo_ = std::move(snap);
    } else {
        room_ = std::move(snap.room);
        owners_ = std::move(snap.owners);
        roomMessages_ = 0;
    }
    resumable_.reset();
    state_ = ClientState::InRoom;
    joinReplay_ = replay;
    awaitingReplayEnd_ = replay != Replay::None;
    LogInfo("joined room " + Quote(room_->name) + " as actor " + std::to_string(localActor_) +
            (replay == Replay::Complete ? "; " + std::to_string(replayed) + " missed messages follow"
             : replay == Replay::Lost   ? "; what its place missed is lost"
                                        : ""));
    // A late joiner follows the level the room is on.
    if (AutomaticallySyncScene() && !room_->level.empty() && room_->level != LoadedLevel()) {
        FollowRoomLevel(room_->level);
    }
    // Tested again so that nobody is told of joining a room that was left while the level load was
    // being started.
    if (state_ == ClientState::InRoom)
        Notify([](RoomListener& l) { l.OnJoinedRoom(); });
}

void ProtocolClient::HandleFailed(const MessageReader& m) {
    m.ExpectFields(3);
    const auto request = static_cast<Kind>(codec::ReadInt(m.Field(0), 0, 255));
    const auto code = static_cast<ErrorCode>(codec::ReadInt(m.Field(1), 0, 255));
    const std::string message = codec::ReadString(m.Field(2), 1024);
    LogInfo(std::string(protocol::ToString(request)) + " failed: " + ToString(code) + ", " + message);
    switch (request) {
        case Kind::JoinLobby:
            if (state_ == ClientState::JoiningLobby)
                state_ = ClientState::Connected;
            // No notice is raised; the client is simply back at Connected.
            return;
        case Kind::CreateRoom:
        case Kind::JoinRoom:
        case Kind::JoinOrCreateRoom:
        case Kind::RejoinRoom:
        case Kind::JoinRandomRoom:
            break;
        default:
            return;  // a room request that the server refused; the log says which
    }
    // A refusal that comes after the time-out was already reported as failed, so it is not told a
    // second time.
    if (state_ != ClientState::Joining)
        return;
    state_ = stateBeforeJoin_;
    if (request == Kind::CreateRoom) {
        Notify([&](RoomListener& l) { l.OnCreateRoomFailed(code, message); });
    } else if (request == Kind::JoinRandomRoom) {
        Notify([&](RoomListener& l) { l.OnJoinRandomFailed(code, message); });
    } else {
        Notify([&](RoomListener& l) { l.OnJoinRoomFailed(code, message); });
    }
}

void ProtocolClient::NotifyMasterSwitched(int master) {
    const Player* p = room_->FindPlayer(master);
    // The master may be missing from the player list; listeners then get a player with the actor
    // number alone.
    const Player newMaster = p ? *p : Player{master, "", "", false};
    Notify([&newMaster](RoomListener& l) { l.OnMasterClientSwitched(newMaster); });
}

// The new master is known before anyone hears of the player change that came with it (say, the old master
// leaving); a switch of master is told after the change.
void ProtocolClient::TellPlayerChange(int master, const std::function<void(RoomListener&)>& notice) {
    const int oldMaster = room_->masterClientId;
    room_->masterClientId = master;
    Notify(notice);
    // room_ is tested again because a listener may have left the room during the notice. Master 0
    // names no player, so it is not announced.
    if (room_ && master != oldMaster && master != 0)
        NotifyMasterSwitched(master);
}

void ProtocolClient::HandlePlayerEntered(const MessageReader& m) {
    m.ExpectFields(2);
    const Player player = protocol::ReadPlayer(m.Field(0));
    const int master = static_cast<int>(codec::ReadInt(m.Field(1), 0, kIntMax));
    auto& players = room_->players;
    // Finds the first actor number not below the new one, which keeps the list sorted: into 1, 3,
    // 5 actor 4 goes before 5, actor 6 goes to the end, and actor 3 replaces its old entry.
    auto it = std::find_if(players.begin(), players.end(),
                           [&](const Player& p) { return p.actorNumber >= player.actorNumber; });
    if (it != players.end() && it->actorNumber == player.actorNumber) {
        *it = player;  // a rejoin
    } else {
        players.insert(it, player);
    }
    TellPlayerChange(master, [&player](RoomListener& l) { l.OnPlayerEnteredRoom(player); });
}

void ProtocolClient::HandlePlayerLeft(const MessageReader& m) {
    m.ExpectFields(3);
    const int actor = static_cast<int>(codec::ReadInt(m.Field(0), 1, kIntMax));
    const bool inactive = codec::ReadBool(m.Field(1));
    const int master = static_cast<int>(codec::ReadInt(m.Field(2), 0, kIntMax));
    auto& players = room_->players;
    auto it =
        std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.actorNumber == actor; });
    // Copied before the entry may be erased, so that the notice still carries the name. An actor
    // that is not in the list is reported by number alone.
    Player left = it != players.end() ? *it : Player{actor, "", "", inactive};
    left.isInactive = inactive;
    if (it != players.end()) {
        // An inactive player keeps its place and its views for a rejoin. One that is gone for good
        // loses both, and its views fall back to the room because they no longer have an entry.
        if (inactive) {
            it->isInactive = true;
        } else {
            players.erase(it);
            std::erase_if(owners_, [actor](const auto& kv) { return kv.second == actor; });
        }
    }
    TellPlayerChange(master, [&left](RoomListener& l) { l.OnPlayerLeftRoom(left); });
}

void ProtocolClient::HandleRoomProperties(const MessageReader& m) {
    m.ExpectFields(3);
    const Value::Map changed = codec::ReadMap(m.Field(0));
    const bool open = codec::ReadBool(m.Field(1));
    const bool visible = codec::ReadBool(m.Field(2));
    protocol::MergeProperties(room_->options.customProperties, changed);
    room_->options.isOpen = open;
    room_->options.isVisible = visible;
    // Listeners hear about custom properties alone; a change of open or visible is stored without
    // a notice.
    if (!changed.empty())
        Notify([&changed](RoomListener& l) { l.OnRoomPropertiesUpdated(changed); });
}

// holdRest_ is read by Service() right after the current event, so this has to be called while one
// is being handled, as the LevelLoad and Joined handlers do.
void ProtocolClient::FollowRoomLevel(const std::string& level) {
    LoadLevelFromRoom(level);
    holdRest_ = true;
}

// Closes the replay that HandleJoined announced: takes over the server's message count, swaps in
// the waiting snapshot and tells listeners that the room is live again. A ReplayEnd that nothing
// waits for is ignored.
void ProtocolClient::HandleReplayEnd(const MessageReader& m) {
    m.ExpectFields(1);
    const std::int64_t sent = codec::ReadInt(m.Field(0), 0, std::numeric_limits<std::int64_t>::max());
    if (!awaitingReplayEnd_)
        return;
    awaitingReplayEnd_ = false;
    roomMessages_ = static_cast<std::uint64_t>(sent);
    // The replay brought the room to how the rejoin found it; from here it is that room exactly.
    const int oldMaster = room_->masterClientId;
    // When the replay was lost there is no waiting snapshot, and room_ has held the joined state
    // from the start.
    if (resumedTo_) {
        room_ = std::move(resumedTo_->room);
        owners_ = std::move(resumedTo_->owners);
        resumedTo_.reset();
    }
    const int master = room_->masterClientId;
    // The snapshot may name another master than the replayed messages led to, so a difference is
    // announced before OnRoomResumed.
    if (master != oldMaster && master != 0)
        NotifyMasterSwitched(master);
    // A listener may have left the room during the master notice, so this is checked once more.
    if (state_ == ClientState::InRoom && room_)
        Notify([replay = joinReplay_](RoomListener& l) { l.OnRoomResumed(replay); });
}

}  // namespace room

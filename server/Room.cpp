#include "server/Room.h"

#include <algorithm>
#include <limits>

#include "platform/room/Log.h"
#include "platform/room/Protocol.h"
#include "server/Secret.h"

namespace server {

using room::ErrorCode;
using room::MessageWriter;
using room::protocol::Kind;
namespace protocol = room::protocol;

namespace {

MessageWriter Writer(Kind kind, std::uint32_t fields) {
    return MessageWriter(static_cast<std::uint8_t>(kind), fields);
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

room::Value::Array DecodeArray(std::span<const std::uint8_t> encoded) {
    room::Value v = room::codec::DecodeValue(encoded.data(), encoded.size());
    if (!v.IsArray())
        throw room::MalformedMessage("content that is not an array");
    return std::move(v.AsArray());
}

}  // namespace

// The service's ledger, whose answers are dropped once the room is gone: its referee went with it.
class Room::GuardedLedger : public MatchLedger {
public:
    explicit GuardedLedger(MatchLedger* loop) : loop_(loop) {}

    void Open(const std::string& kind, std::int64_t stake, const std::vector<std::string>& userIds,
              std::function<void(MatchOpened)> done) override {
        std::weak_ptr<bool> alive = alive_;
        MatchLedger* loop = loop_;
        auto guarded = [alive, loop, done = std::move(done)](MatchOpened opened) {
            if (alive.lock())
                return done(std::move(opened));
            // Nobody is left to play a match opened for a room that is gone: its stakes go back.
            if (opened.ok && loop)
                loop->Settle(opened.matchId, MatchResult::Abort(), [](MatchSettled) {});
        };
        if (!loop_)
            return guarded(MatchOpened{false, {}, "this server keeps no matches"});
        loop_->Open(kind, stake, userIds, std::move(guarded));
    }
    void Settle(const std::string& matchId, const MatchResult& result,
                std::function<void(MatchSettled)> done) override {
        std::weak_ptr<bool> alive = alive_;
        auto guarded = [alive, done = std::move(done)](MatchSettled settled) {
            if (alive.lock())
                done(std::move(settled));
        };
        if (!loop_)
            return guarded(MatchSettled{false, {}, "this server keeps no matches"});
        loop_->Settle(matchId, result, std::move(guarded));
    }
    void Forget() { alive_.reset(); }

private:
    MatchLedger* loop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The room as its referee reaches it.
class Room::RefereeSide : public RefereeRoom {
public:
    explicit RefereeSide(Room& room) : room_(room) {}

    const std::string& Name() const override { return room_.name_; }
    const room::Value::Map& Properties() const override { return room_.options_.customProperties; }
    std::vector<RefereePlayer> Players() const override {
        std::vector<RefereePlayer> players;
        for (const Place& p : room_.places_)
            players.push_back(room_.AsReferee(p));
        return players;
    }
    std::int64_t NowUs() const override { return room_.clockUs_ ? *room_.clockUs_ : 0; }
    void SendEvent(int toActor, std::uint8_t code, const room::Value::Array& content) override {
        MessageWriter w = Writer(Kind::Event, 3);
        w.Int(code).Arr(content).Int(0);
        room_.SendAsServer(toActor, w);
    }
    void SendRpc(int toActor, int viewId, const std::string& method,
                 const room::Value::Array& args) override {
        MessageWriter w = Writer(Kind::RpcCall, 5);
        w.Int(viewId).Str(method).Arr(args).Int(0).Int(NowUs());
        room_.SendAsServer(toActor, w);
    }
    void Close() override {
        const bool closed = false;
        room_.ApplyProperties({}, &closed, &closed);
        room_.TellChanged();
    }
    void SetTimer(std::int64_t atUs) override {
        room_.timerUs_ = atUs;
        room_.TellChanged();
    }
    MatchLedger& Ledger() override { return *room_.ledger_; }
    bool HasLedger() const override { return room_.keepsCoins_; }

private:
    Room& room_;
};

Room::Room(std::string space, std::string name, room::RoomOptions options, int capacity,
           std::uint64_t sequence, PeerId creator, Mailer& mailer, ServerCounters& counters,
           const RoomRefereeing& refereeing)
    : space_(std::move(space)),
      name_(std::move(name)),
      options_(std::move(options)),
      capacity_(capacity),
      sequence_(sequence),
      creator_(creator),
      mailer_(mailer),
      counters_(counters),
      clockUs_(refereeing.nowUs),
      keepsCoins_(refereeing.keepsCoins) {
    if (!refereeing.factory)
        return;
    refereeSide_ = std::make_unique<RefereeSide>(*this);
    ledger_ = std::make_unique<GuardedLedger>(refereeing.ledger);
    referee_ = refereeing.factory(name_, options_, *refereeSide_);
    if (referee_)
        room::LogInfo("room " + Quote(name_) + " is refereed");
}

Room::~Room() {
    if (ledger_)
        ledger_->Forget();
}

ErrorCode Room::EntryRefusal(const Session& s, std::string* reason) const {
    // Checked before closed and full, so that a user whose place is inactive is pointed to a
    // rejoin even when nobody new could enter.
    if (const Place* p = FindPlaceByUser(s.userId)) {
        *reason = p->inactive ? "this user's place is inactive: rejoin it" : "this user is in the room";
        return ErrorCode::UserAlreadyInRoom;
    }
    if (!options_.isOpen) {
        *reason = "room " + Quote(name_) + " is closed";
        return ErrorCode::GameClosed;
    }
    // Inactive places count as taken, which is what keeps room for a rejoin.
    if (static_cast<int>(places_.size()) >= capacity_) {
        *reason = "room " + Quote(name_) + " is full";
        return ErrorCode::GameFull;
    }
    return ErrorCode::Ok;
}

bool Room::MatchesRandom(const Session& s, const room::Value::Map& expected, int expectedMax) const {
    if (space_ != s.space || !options_.isOpen || !options_.isVisible)
        return false;
    // Compares the number the creator asked for, not capacity_: a room made with 0 has a real
    // capacity but matches only a search that gives no expectedMax.
    if (expectedMax != 0 && options_.maxPlayers != expectedMax)
        return false;
    if (static_cast<int>(places_.size()) >= capacity_ || FindPlaceByUser(s.userId))
        return false;
    const auto& listed = options_.propertiesListedInLobby;
    const auto& props = options_.customProperties;
    // Each expected property must be listed for the lobby and be equal; one that is set but not
    // listed does not match. An empty map matches every room that got this far.
    return std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
        if (std::find(listed.begin(), listed.end(), kv.first) == listed.end())
            return false;
        auto it = props.find(kv.first);
        return it != props.end() && it->second == kv.second;
    });
}

// ---------------------------------------------------------------------------------------------
// lifecycle

void Room::Enter(Session& s, std::int64_t /*nowUs*/) {
    Place p;
    p.actor = nextActor_++;
    p.userId = s.userId;
    p.nickName = s.nickName;
    p.peer = s.peer;
    p.rejoinSecret = NewSecret();
    places_.push_back(p);
    emptySinceUs_ = -1;
    s.room = this;
    s.actor = p.actor;
    ++counters_.players;
    UpdateMaster();
    room::LogDebug("user " + Quote(s.userId) + " joined room " + Quote(name_) + " as actor " +
                   std::to_string(p.actor));
    logs_.erase(p.actor);
    logs_.try_emplace(p.actor, replayLimits_, counters_);
    SendJoined(s, p.rejoinSecret);
    TellEntered(p);
    if (referee_)
        referee_->OnPlayerEntered(AsReferee(p));
}

ErrorCode Room::Rejoin(Session& s, const std::string& secret, const std::optional<std::uint64_t>& received,
                       std::string* reason) {
    auto found = std::find_if(places_.begin(), places_.end(),
                              [&](const Place& candidate) { return candidate.userId == s.userId; });
    Place* p = found == places_.end() ? nullptr : &*found;
    if (!p) {
        *reason = "no place of this user in " + Quote(name_);
        return ErrorCode::RejoinRefused;
    }
    if (!p->inactive) {
        *reason = "this user's place is active";
        return ErrorCode::RejoinRefused;
    }
    if (secret.empty() || secret != p->rejoinSecret) {
        room::LogWarning("user " + Quote(s.userId) + " tried to rejoin room " + Quote(name_) +
                         " without its secret");
        *reason = "not this place's holder";
        return ErrorCode::RejoinRefused;
    }
    p->inactive = false;
    p->peer = s.peer;
    p->nickName = s.nickName;
    p->rejoinSecret = NewSecret();
    s.room = this;
    s.actor = p->actor;
    emptySinceUs_ = -1;
    UpdateMaster();
    room::LogInfo("user " + Quote(s.userId) + " rejoined room " + Quote(name_) + " as actor " +
                  std::to_string(p->actor));
    ReplayLog& log = logs_.at(p->actor);
    if (received) {
        SendReplay(s, *p, *received, log);
    } else {
        log.Restart();
        SendJoined(s, p->rejoinSecret);
    }
    log.SetInactive(false);
    TellEntered(*p);
    if (referee_)
        referee_->OnPlayerReturned(AsReferee(*p));
    return ErrorCode::Ok;
}

// The order on the wire is Joined with the number of messages to come, those messages as first
// encoded, then ReplayEnd. With 10 sent and 7 received, that is Joined with 3, messages 8 to 10,
// and ReplayEnd with 10. When something is missing none are sent, but ReplayEnd still gives the
// last number.
void Room::SendReplay(const Session& s, const Place& p, std::uint64_t received, const ReplayLog& log) {
    std::vector<ReplayLog::Message> missed;
    if (log.After(received, &missed)) {
        SendJoined(s, p.rejoinSecret, room::Replay::Complete, missed.size());
        for (const ReplayLog::Message& m : missed)
            mailer_.SendEncoded(s.peer, *m);
    } else {
        ++counters_.replaysLost;
        room::LogInfo("actor " + std::to_string(p.actor) + " of room " + Quote(name_) + " received " +
                      std::to_string(received) + " of " + std::to_string(log.Sent()) +
                      " messages and more is missing than is kept; its rejoin is told so");
        SendJoined(s, p.rejoinSecret, room::Replay::Lost);
    }
    mailer_.Send(s.peer, Writer(Kind::ReplayEnd, 1).Int(static_cast<std::int64_t>(log.Sent())));
}

void Room::TellEntered(const Place& p) {
    MessageWriter w = Writer(Kind::PlayerEntered, 2);
    protocol::Write(w, room::Player{p.actor, p.userId, p.nickName, false});
    w.Int(master_);
    // The player who entered is left out, as its Joined snapshot already lists it.
    Broadcast(w, p.actor);
}

void Room::SendJoined(const Session& s, const std::string& rejoinSecret, room::Replay replay,
                      std::size_t replayed) {
    protocol::RoomSnapshot snap;
    snap.room.name = name_;
    snap.room.options = options_;
    snap.room.masterClientId = master_;
    // Inactive places are listed too, flagged as such.
    for (const Place& p : places_)
        snap.room.players.push_back({p.actor, p.userId, p.nickName, p.inactive});
    snap.room.level = level_;
    snap.owners = owners_;
    snap.localActor = s.actor;
    const bool told = replay != room::Replay::None;
    // The number of fields is fixed when the writer is made, so it must match what is written
    // below: snapshot and secret, plus replay state and count on a rejoin that asked for a replay.
    MessageWriter w = Writer(Kind::Joined, told ? 4 : 2);
    protocol::Write(w, snap);
    w.Str(rejoinSecret);
    if (told)
        w.Int(static_cast<int>(replay)).Int(static_cast<std::int64_t>(replayed));
    mailer_.Send(s.peer, w);
}

void Room::Leave(Session& s, bool becomeInactive, std::int64_t nowUs) {
    const int actor = s.actor;
    s.room = nullptr;
    s.actor = 0;
    Place* p = FindPlace(actor);
    if (!p)
        return;
    const bool keep = becomeInactive && options_.playerTtlMs > 0;
    RefereePlayer left = AsReferee(*p);
    left.active = !keep;
    if (keep) {
        p->inactive = true;
        p->peer = 0;
        p->expiresUs = nowUs + static_cast<std::int64_t>(options_.playerTtlMs) * 1000;
        logs_.at(actor).SetInactive(true);
    } else {
        RemovePlace(actor);
    }
    UpdateMaster();
    room::LogDebug("user " + Quote(s.userId) + " left room " + Quote(name_) + (keep ? " (inactive)" : ""));
    Broadcast(Writer(Kind::PlayerLeft, 3).Int(actor).Bool(keep).Int(master_), actor);
    if (places_.empty())
        emptySinceUs_ = nowUs;
    if (referee_)
        referee_->OnPlayerLeft(left, keep);
}

void Room::ExpirePlaces(std::int64_t nowUs) {
    std::vector<RefereePlayer> expired;
    for (const Place& p : places_) {
        if (p.inactive && p.expiresUs <= nowUs)
            expired.push_back(AsReferee(p));
    }
    for (const RefereePlayer& gone : expired) {
        RemovePlace(gone.actor);
        room::LogDebug("inactive actor " + std::to_string(gone.actor) + " of room " + Quote(name_) +
                       " expired");
        Broadcast(Writer(Kind::PlayerLeft, 3).Int(gone.actor).Bool(false).Int(master_));
    }
    if (!expired.empty() && places_.empty())
        emptySinceUs_ = nowUs;
    if (referee_) {
        for (const RefereePlayer& gone : expired)
            referee_->OnPlayerLeft(gone, false);
    }
}

void Room::RunDue(std::int64_t nowUs) {
    ExpirePlaces(nowUs);
    if (referee_ && timerUs_ <= nowUs) {
        timerUs_ = RefereeRoom::kNoTimer;
        referee_->OnTimer(nowUs);
    }
}

bool Room::IsDone(std::int64_t nowUs) const {
    if (!places_.empty() || emptySinceUs_ < 0)
        return false;
    // The bound is inclusive and matches NextDeadlineUs, so a Tick exactly at the deadline finds
    // the room done. A time to live of 0 makes it done the moment it empties.
    return nowUs - emptySinceUs_ >= static_cast<std::int64_t>(options_.emptyRoomTtlMs) * 1000;
}

std::int64_t Room::NextDeadlineUs() const {
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const Place& p : places_) {
        if (p.inactive)
            next = std::min(next, p.expiresUs);
    }
    if (places_.empty() && emptySinceUs_ >= 0)
        next = std::min(next, emptySinceUs_ + static_cast<std::int64_t>(options_.emptyRoomTtlMs) * 1000);
    if (referee_)
        next = std::min(next, timerUs_);
    return next;
}

void Room::Dispose() {
    if (referee_) {
        referee_->OnRoomClosing();
        referee_.reset();
    }
    logs_.clear();
    room::LogInfo("room " + Quote(name_) + " closed");
}

// The actor must hold a place, as the player counter goes down regardless. Pointers into places_
// are invalid afterwards, and erasing the log gives its bytes back to the server's total.
void Room::RemovePlace(int actor) {
    std::erase_if(places_, [actor](const Place& p) { return p.actor == actor; });
    logs_.erase(actor);
    // The views of a player who is gone for good go back to the level.
    std::erase_if(owners_, [actor](const auto& kv) { return kv.second == actor; });
    --counters_.players;
}

void Room::UpdateMaster() {
    int master = 0;
    for (const Place& p : places_) {
        if (!p.inactive) {
            master = p.actor;  // places are kept by actor number: the first active one is the lowest
            break;
        }
    }
    master_ = master;
}

// ---------------------------------------------------------------------------------------------
// in the room

bool Room::SetProperties(const Session& s, const room::Value::Map& changed, const bool* open,
                         const bool* visible, std::size_t maxProperties, std::size_t maxPropertyBytes,
                         std::string* reason) {
    room::Value::Map merged = options_.customProperties;
    protocol::MergeProperties(merged, changed);
    if (!protocol::PropertiesFit(merged, maxProperties, maxPropertyBytes, reason))
        return false;
    if (referee_) {
        const Place* sender = FindPlace(s.actor);
        const RoomReferee::Decision d = referee_->OnSetProperties(AsReferee(*sender), changed);
        if (d.verdict != RoomReferee::Verdict::Relay) {
            *reason = d.notice.empty() ? "refused by the room's referee" : d.notice;
            return false;
        }
    }
    ApplyProperties(changed, open, visible);
    return true;
}

void Room::ApplyProperties(const room::Value::Map& changed, const bool* open, const bool* visible) {
    room::Value::Map merged = options_.customProperties;
    protocol::MergeProperties(merged, changed);
    options_.customProperties = std::move(merged);
    if (open)
        options_.isOpen = *open;
    if (visible)
        options_.isVisible = *visible;
    MessageWriter w = Writer(Kind::RoomProperties, 3);
    w.Map(changed).Bool(options_.isOpen).Bool(options_.isVisible);
    Broadcast(w);
}

void Room::RaiseEvent(const Session& s, std::int64_t code, std::span<const std::uint8_t> content,
                      room::ReceiverGroup receivers) {
    if (referee_) {
        const RoomReferee::Decision d = referee_->OnEvent(
            AsReferee(*FindPlace(s.actor)), static_cast<std::uint8_t>(code), DecodeArray(content), receivers);
        if (!Relays(s, Kind::RaiseEvent, d))
            return;
    }
    MessageWriter w = Writer(Kind::Event, 3);
    w.Int(code).Raw(content).Int(s.actor);
    switch (receivers) {
        case room::ReceiverGroup::Others:
            Broadcast(w, s.actor);
            break;
        case room::ReceiverGroup::All:
            Broadcast(w);
            break;
        case room::ReceiverGroup::MasterClient:
            if (Place* master = FindPlace(master_)) {
                ReplayLog::Message kept;
                SendInRoom(*master, w, kept);
            }
            break;
    }
}

void Room::Rpc(const Session& s, std::int64_t viewId, std::string_view method, room::RpcTarget target,
               std::span<const std::uint8_t> args, std::int64_t nowUs) {
    if (referee_) {
        const RoomReferee::Decision d = referee_->OnRpc(
            AsReferee(*FindPlace(s.actor)), static_cast<int>(viewId), method, DecodeArray(args), target);
        if (!Relays(s, Kind::Rpc, d))
            return;
    }
    MessageWriter w = Writer(Kind::RpcCall, 5);
    w.Int(viewId).Str(method).Raw(args).Int(s.actor).Int(nowUs);
    Broadcast(w, target == room::RpcTarget::Others ? s.actor : 0);
}

void Room::TransferOwnership(const Session& s, int viewId, int newOwner, std::size_t maxOwners) {
    auto it = owners_.find(viewId);
    const int owner = it == owners_.end() ? 0 : it->second;
    // Only the owner gives a view away; a level-owned view is the master client's to give.
    const bool allowed = owner == s.actor || (owner == 0 && s.actor == master_);
    // The new owner may be an inactive place; 0 gives the view back to the level.
    const bool knownTarget = newOwner == 0 || FindPlace(newOwner) != nullptr;
    // The limit holds only for views that gain an entry. With maxOwners 100 and 100 entries, an
    // owned view can still change hands or go back to the level, but no further view can get an
    // owner.
    const bool room = newOwner == 0 || it != owners_.end() || owners_.size() < maxOwners;
    if (!allowed || !knownTarget || !room) {
        room::LogInfo("actor " + std::to_string(s.actor) + " of room " + Quote(name_) +
                      " may not give view " + std::to_string(viewId) + " (owner " + std::to_string(owner) +
                      ") to " + std::to_string(newOwner));
        // The refusal names the present owner, so that the client can put its own state right.
        mailer_.Send(s.peer, Writer(Kind::OwnershipRefused, 2).Int(viewId).Int(owner));
        return;
    }
    if (newOwner == 0) {
        owners_.erase(viewId);
    } else {
        owners_[viewId] = newOwner;
    }
    Broadcast(Writer(Kind::Ownership, 2).Int(viewId).Int(newOwner));
}

bool Room::LoadLevel(const Session& s, const std::string& level) {
    if (s.actor != master_)
        return false;
    level_ = level;
    owners_.clear();  // views belong to a level
    // The master is left out, having asked for the level itself; players who enter later find it
    // in their snapshot.
    Broadcast(Writer(Kind::LevelLoad, 1).Str(level), s.actor);
    return true;
}

// ---------------------------------------------------------------------------------------------
// helpers

Room::Place* Room::FindPlace(int actor) {
    for (Place& p : places_) {
        if (p.actor == actor)
            return &p;
    }
    return nullptr;
}

const Room::Place* Room::FindPlace(int actor) const {
    return const_cast<Room*>(this)->FindPlace(actor);
}

RefereePlayer Room::AsReferee(const Place& p) const {
    return RefereePlayer{p.actor, p.userId, p.nickName, !p.inactive};
}

bool Room::Relays(const Session& s, Kind request, const RoomReferee::Decision& d) {
    switch (d.verdict) {
        case RoomReferee::Verdict::Relay:
            return true;
        case RoomReferee::Verdict::Refuse:
            room::LogInfo("the referee of room " + Quote(name_) + " refused a message of actor " +
                          std::to_string(s.actor) + ": " + d.notice);
            mailer_.Fail(s, request, ErrorCode::InvalidOperation, d.notice);
            return false;
        case RoomReferee::Verdict::Consume:
            return false;
    }
    return false;
}

void Room::TellChanged() {
    if (changeListener_)
        changeListener_(*this);
}

void Room::SendAsServer(int toActor, const MessageWriter& w) {
    if (toActor == 0)
        return Broadcast(w);
    if (const Place* p = FindPlace(toActor)) {
        ReplayLog::Message kept;
        SendInRoom(*p, w, kept);
    }
}

std::vector<std::string> Room::UserIds() const {
    std::vector<std::string> users;
    for (const Place& p : places_)
        users.push_back(p.userId);
    return users;
}

// Enter does not look for a second place of the same user; EntryRefusal and MatchesRandom do so
// through this.
const Room::Place* Room::FindPlaceByUser(const std::string& userId) const {
    for (const Place& p : places_) {
        if (p.userId == userId)
            return &p;
    }
    return nullptr;
}

void Room::Broadcast(const MessageWriter& w, int exceptActor) {
    ReplayLog::Message kept;  // one copy for every place's log
    for (const Place& p : places_) {
        if (p.actor != exceptActor)
            SendInRoom(p, w, kept);
    }
}

// Logged for active places as well, since a message sent to a dying connection may have to be
// replayed. The encoded copy is made for the first receiver and shared by the others, though each
// log counts its full size.
void Room::SendInRoom(const Place& p, const MessageWriter& w, ReplayLog::Message& kept) {
    if (!kept)
        kept = std::make_shared<const std::string>(w.Data(), w.Size());
    logs_.at(p.actor).Add(kept);
    if (!p.inactive)
        mailer_.Send(p.peer, w);
}

int Room::ActiveCount() const {
    int active = 0;
    for (const Place& p : places_) {
        active += p.inactive ? 0 : 1;
    }
    return active;
}

}  // namespace server

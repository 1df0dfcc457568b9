#include "server/Matchmaker.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/room/Log.h"

namespace server {

using room::ErrorCode;
using room::protocol::Kind;

namespace {

// What a random join costs beyond its message: one more message's worth per this many rooms looked at.
constexpr std::size_t kRoomsPerMessage = 16;

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// The zero byte keeps the two parts apart: without it, space "ab" with name "c" and space "a" with
// name "bc" would share a key.
std::string Key(const std::string& space, const std::string& name) {
    return space + '\0' + name;
}

}  // namespace

Matchmaker::Matchmaker(const RoomServiceSettings& settings, Mailer& mailer, ServerCounters& counters,
                       RoomRefereeing refereeing)
    : settings_(settings),
      refereeing_(std::move(refereeing)),
      mailer_(mailer),
      counters_(counters),
      quota_(settings),
      random_(std::random_device{}()) {}

Matchmaker::~Matchmaker() = default;

Room* Matchmaker::Find(const std::string& space, const std::string& name) {
    auto it = rooms_.find(Key(space, name));
    return it == rooms_.end() ? nullptr : it->second.get();
}

bool Matchmaker::Exists(const Session& s, const std::string& name) const {
    return rooms_.count(Key(s.space, name)) > 0;
}

bool Matchmaker::MayCreate(Session& s, const room::RoomOptions& options, Kind request, std::int64_t nowUs,
                           bool charged) {
    if (rooms_.size() >= settings_.maxRooms) {
        mailer_.Fail(s, request, ErrorCode::ServerBusy, "too many rooms");
        return false;
    }
    const std::string refusal = quota_.Refusal(s, nowUs, !charged);
    if (!refusal.empty()) {
        mailer_.Fail(s, request, ErrorCode::TooManyRequests, refusal);
        return false;
    }
    std::string reason;
    if (!room::protocol::PropertiesFit(options.customProperties, settings_.maxRoomProperties,
                                       settings_.maxRoomPropertyBytes, &reason)) {
        mailer_.Fail(s, request, ErrorCode::InvalidRequest, reason);
        return false;
    }
    if (!charged)
        quota_.Charge(s, nowUs);
    return true;
}

void Matchmaker::Create(Session& s, const std::string& requestedName, room::RoomOptions options, Kind request,
                        std::int64_t nowUs, bool charged) {
    if (!MayCreate(s, options, request, nowUs, charged))
        return;
    const std::string name = requestedName.empty() ? NewRoomName(s.space) : requestedName;
    if (Room* existing = Find(s.space, name)) {
        existing->ExpirePlaces(nowUs);
        if (!DisposeIfDone(*existing, nowUs)) {
            return mailer_.Fail(s, request, ErrorCode::GameIdAlreadyExists,
                                "a room named " + Quote(name) + " exists");
        }
    }
    const int capacity = (options.maxPlayers <= 0 || options.maxPlayers > settings_.maxRoomPlayers)
                             ? settings_.maxRoomPlayers
                             : options.maxPlayers;
    options.emptyRoomTtlMs = ClampTtl(options.emptyRoomTtlMs, settings_.maxEmptyRoomTtlMs);
    options.playerTtlMs = ClampTtl(options.playerTtlMs, settings_.maxPlayerTtlMs);
    const std::uint64_t sequence = nextSequence_++;
    auto owned = std::make_unique<Room>(s.space, name, std::move(options), capacity, sequence, s.peer,
                                        mailer_, counters_, refereeing_);
    Room& r = *owned;
    r.SetReplayLimits(settings_.replay);
    r.SetChangeListener([this](Room& changed) {
        Reschedule(changed);
        RoomChanged(changed);
    });
    rooms_[Key(s.space, name)] = std::move(owned);
    quota_.Opened(r, s);
    ++counters_.rooms;
    ++counters_.roomsCreated;
    room::LogInfo("room " + Quote(name) + " created by user " + Quote(s.userId));
    r.Enter(s, nowUs);
    Reschedule(r);
    RoomChanged(r);
}

void Matchmaker::Join(Session& s, const std::string& name, Kind request, std::int64_t nowUs) {
    Room* r = Find(s.space, name);
    if (r) {
        // Expired places still count against the capacity and block their user, so they go before
        // EntryRefusal is asked.
        r->ExpirePlaces(nowUs);
        if (DisposeIfDone(*r, nowUs))
            r = nullptr;
    }
    if (!r)
        return mailer_.Fail(s, request, ErrorCode::GameDoesNotExist, "no room named " + Quote(name));
    std::string reason;
    const ErrorCode refusal = r->EntryRefusal(s, &reason);
    if (refusal != ErrorCode::Ok)
        return mailer_.Fail(s, request, refusal, reason);
    // Enter does not check again whether s may come in; EntryRefusal must have said Ok just
    // before.
    r->Enter(s, nowUs);
    Reschedule(*r);
    RoomChanged(*r);
}

void Matchmaker::JoinRandom(Session& s, const room::Value::Map& expected, int expectedMax,
                            std::int64_t nowUs) {
    Tick(nowUs);
    // The oldest matching room fills first.
    std::size_t examined = 0;
    const std::optional<const Room*> found = index_.Find(
        s.space, expected, expectedMax,
        [&](const Room* r) { return r->MatchesRandom(s, expected, expectedMax); }, &examined);
    // A join that had to look through many rooms costs its client as many messages' worth.
    s.messages.Spend(static_cast<double>(examined / kRoomsPerMessage), nowUs);
    if (!found)
        return mailer_.Fail(s, Kind::JoinRandomRoom, ErrorCode::NoMatchFound, "no open room matches");
    Room& r = *Find(s.space, (*found)->Name());
    r.Enter(s, nowUs);
    Reschedule(r);
    RoomChanged(r);
}

void Matchmaker::Rejoin(Session& s, const std::string& name, const std::string& secret,
                        const std::optional<std::uint64_t>& received, std::int64_t nowUs) {
    Room* r = Find(s.space, name);
    if (!r)
        return mailer_.Fail(s, Kind::RejoinRoom, ErrorCode::GameDoesNotExist, "no room named " + Quote(name));
    r->ExpirePlaces(nowUs);
    std::string reason;
    const ErrorCode refusal = r->Rejoin(s, secret, received, &reason);
    // Needed on refusal too: ExpirePlaces may have emptied the room, and the deadline filed here
    // is what lets a later Tick dispose of it.
    Reschedule(*r);
    RoomChanged(*r);
    if (refusal != ErrorCode::Ok)
        mailer_.Fail(s, Kind::RejoinRoom, refusal, reason);
}

void Matchmaker::Leave(Session& s, bool becomeInactive, std::int64_t nowUs) {
    // s must be in a room. The reference is taken first because Room::Leave clears s.room.
    Room& r = *s.room;
    r.Leave(s, becomeInactive, nowUs);
    if (!DisposeIfDone(r, nowUs))
        RoomChanged(r);
}

void Matchmaker::Reindex(const Room& r) {
    MatchmakerIndex<const Room*>::Offer offer;
    const room::RoomOptions& o = r.Options();
    offer.sequence = r.Sequence();
    offer.maxPlayers = o.maxPlayers;
    for (const std::string& key : o.propertiesListedInLobby) {
        auto it = o.customProperties.find(key);
        if (it != o.customProperties.end())
            offer.listed[key] = it->second;
    }
    offer.joinable = o.isOpen && o.isVisible && r.PlaceCount() < r.Capacity();
    index_.Put(r.Space(), &r, std::move(offer));
}

void Matchmaker::RoomChanged(const Room& r) {
    Reindex(r);
    if (settings_.router)
        settings_.router->OnRoomChanged(r);
}

bool Matchmaker::DisposeIfDone(Room& r, std::int64_t nowUs) {
    if (!r.IsDone(nowUs)) {
        Reschedule(r);
        return false;
    }
    r.Dispose();
    if (settings_.router)
        settings_.router->OnRoomGone(r);
    --counters_.rooms;
    deadlines_.Remove(&r);
    index_.Remove(r.Space(), &r);
    quota_.Closed(r);
    rooms_.erase(Key(r.Space(), r.Name()));  // r is gone after this
    return true;
}

void Matchmaker::Tick(std::int64_t nowUs) {
    quota_.Tick(nowUs);
    for (Room* r : deadlines_.TakeDue(nowUs)) {
        r->RunDue(nowUs);
        if (!DisposeIfDone(*r, nowUs))
            RoomChanged(*r);
    }
}

std::int64_t Matchmaker::NextDeadlineUs(std::int64_t nowUs) const {
    const std::int64_t next = deadlines_.Next();
    if (next == DeadlineQueue<Room*>::kNever)
        return 1000000;
    // An overdue deadline gives 0 rather than a negative wait, and a distant one is cut to a
    // second: 300000 us ahead stays 300000, 5000000 becomes 1000000.
    return std::clamp<std::int64_t>(next - nowUs, 0, 1000000);
}

int Matchmaker::ClampTtl(int ttlMs, int maxMs) const {
    // A negative time to live asks for "as long as possible": the operator's maximum.
    if (ttlMs < 0 || ttlMs > maxMs)
        return maxMs;
    return ttlMs;
}

// Ten characters use 50 of the 64 random bits, five for each. The alphabet has exactly 32
// characters, so the mask 31 always gives a valid index; l, o, 0 and 1 are left out. A name
// already used in the space is drawn again.
std::string Matchmaker::NewRoomName(const std::string& space) {
    static const char kDigits[] = "abcdefghijkmnpqrstuvwxyz23456789";
    for (;;) {
        std::string name;
        std::uint64_t bits = random_();
        for (int i = 0; i < 10; ++i, bits >>= 5)
            name += kDigits[bits & 31];
        if (!Find(space, name))
            return name;
    }
}

}  // namespace server

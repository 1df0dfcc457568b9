#include "server/Matchmaker.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/room/Log.h"

namespace server {

using room::ErrorCode;
using room::protocol::Kind;

namespace {

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

std::string Key(const std::string& space, const std::string& name) {
    return space + '\0' + name;
}

}  // namespace

Matchmaker::Matchmaker(const RoomServiceSettings& settings, Mailer& mailer, ServerCounters& counters)
    : settings_(settings), mailer_(mailer), counters_(counters), random_(std::random_device{}()) {}

Matchmaker::~Matchmaker() = default;

Room* Matchmaker::Find(const std::string& space, const std::string& name) {
    auto it = rooms_.find(Key(space, name));
    return it == rooms_.end() ? nullptr : it->second.get();
}

bool Matchmaker::Exists(const Session& s, const std::string& name) const {
    return rooms_.count(Key(s.space, name)) > 0;
}

void Matchmaker::Create(Session& s, const std::string& requestedName, room::RoomOptions options, Kind request,
                        std::int64_t nowUs) {
    if (rooms_.size() >= settings_.maxRooms)
        return mailer_.Fail(s, request, ErrorCode::ServerBusy, "too many rooms");
    if (options.customProperties.size() > settings_.maxRoomProperties)
        return mailer_.Fail(s, request, ErrorCode::InvalidRequest, "too many room properties");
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
    auto owned = std::make_unique<Room>(s.space, name, std::move(options), capacity, nextSequence_++, mailer_,
                                        counters_);
    Room& r = *owned;
    r.SetReplayLimits(settings_.replay);
    rooms_[Key(s.space, name)] = std::move(owned);
    ++counters_.rooms;
    ++counters_.roomsCreated;
    room::LogInfo("room " + Quote(name) + " created by user " + Quote(s.userId));
    r.Enter(s, nowUs);
}

void Matchmaker::Join(Session& s, const std::string& name, Kind request, std::int64_t nowUs) {
    Room* r = Find(s.space, name);
    if (r) {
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
    r->Enter(s, nowUs);
}

void Matchmaker::JoinRandom(Session& s, const room::Value::Map& expected, int expectedMax,
                            std::int64_t nowUs) {
    Room* best = nullptr;
    for (auto& [key, r] : rooms_) {
        if (r->Space() != s.space)
            continue;
        r->ExpirePlaces(nowUs);
        // The oldest matching room fills first.
        if (r->MatchesRandom(s, expected, expectedMax) && (!best || r->Sequence() < best->Sequence()))
            best = r.get();
    }
    if (!best)
        return mailer_.Fail(s, Kind::JoinRandomRoom, ErrorCode::NoMatchFound, "no open room matches");
    best->Enter(s, nowUs);
}

void Matchmaker::Rejoin(Session& s, const std::string& name, const std::string& secret,
                        const std::optional<std::uint64_t>& received, std::int64_t nowUs) {
    Room* r = Find(s.space, name);
    if (!r)
        return mailer_.Fail(s, Kind::RejoinRoom, ErrorCode::GameDoesNotExist, "no room named " + Quote(name));
    r->ExpirePlaces(nowUs);
    std::string reason;
    const ErrorCode refusal = r->Rejoin(s, secret, received, &reason);
    if (refusal != ErrorCode::Ok)
        mailer_.Fail(s, Kind::RejoinRoom, refusal, reason);
}

void Matchmaker::Leave(Session& s, bool becomeInactive, std::int64_t nowUs) {
    Room& r = *s.room;
    r.Leave(s, becomeInactive, nowUs);
    DisposeIfDone(r, nowUs);
}

bool Matchmaker::DisposeIfDone(Room& r, std::int64_t nowUs) {
    if (!r.IsDone(nowUs))
        return false;
    r.Dispose();
    --counters_.rooms;
    rooms_.erase(Key(r.Space(), r.Name()));  // r is gone after this
    return true;
}

void Matchmaker::Tick(std::int64_t nowUs) {
    std::vector<Room*> all;
    all.reserve(rooms_.size());
    for (auto& [key, r] : rooms_)
        all.push_back(r.get());
    for (Room* r : all) {
        r->ExpirePlaces(nowUs);
        DisposeIfDone(*r, nowUs);
    }
}

std::int64_t Matchmaker::NextDeadlineUs(std::int64_t nowUs) const {
    std::int64_t next = 1000000;
    for (const auto& [key, r] : rooms_) {
        const std::int64_t due = r->NextDeadlineUs();
        if (due != std::numeric_limits<std::int64_t>::max())
            next = std::min(next, due - nowUs);
    }
    return std::max<std::int64_t>(next, 0);
}

int Matchmaker::ClampTtl(int ttlMs, int maxMs) const {
    // A negative time to live asks for "as long as possible": the operator's maximum.
    if (ttlMs < 0 || ttlMs > maxMs)
        return maxMs;
    return ttlMs;
}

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

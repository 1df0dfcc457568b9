#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

#include "platform/room/Protocol.h"
#include "server/DeadlineQueue.h"
#include "server/Mailer.h"
#include "server/MatchmakerIndex.h"
#include "server/Room.h"
#include "server/RoomServiceQuota.h"
#include "server/RoomServiceSettings.h"
#include "server/Session.h"

namespace server {

// Finds sessions their room: creation, join by name, random join on the properties a room lists
// for the lobby, and rejoin. Owns every room, by space and name, and disposes of finished ones.
// A request it cannot meet ends in a failure notice to the session. The rooms' deadlines (time to
// live of inactive places and of empty rooms) are kept in time order, so that idle rooms cost nothing.
class Matchmaker {
public:
    Matchmaker(const RoomServiceSettings& settings, Mailer& mailer, ServerCounters& counters,
               RoomRefereeing refereeing = {});
    ~Matchmaker();

    // Whether a room of this name is kept in the session's space (finished or not).
    bool Exists(const Session& s, const std::string& name) const;
    // charged: the matchmaker's front already spent the creation from s's budgets.
    void Create(Session& s, const std::string& requestedName, room::RoomOptions options,
                room::protocol::Kind request, std::int64_t nowUs, bool charged = false);
    void Join(Session& s, const std::string& name, room::protocol::Kind request, std::int64_t nowUs);
    void JoinRandom(Session& s, const room::Value::Map& expected, int expectedMax, std::int64_t nowUs);
    void Rejoin(Session& s, const std::string& name, const std::string& secret,
                const std::optional<std::uint64_t>& received, std::int64_t nowUs);
    // Takes s out of its room, and disposes of the room when it is done.
    void Leave(Session& s, bool becomeInactive, std::int64_t nowUs);
    // Tells the router (if any) that what the directory knows of r changed: players, flags, properties,
    // level.
    void RoomChanged(const Room& r);

    // Ends inactive places and empty rooms whose time to live ran out (cheap when none did).
    void Tick(std::int64_t nowUs);
    // Microseconds until the next Tick has work (or a second when nothing waits).
    std::int64_t NextDeadlineUs(std::int64_t nowUs) const;
    std::size_t RoomCount() const { return rooms_.size(); }
    RoomServiceQuota& Quota() { return quota_; }
    // Each room kept, in name order (the operator's view).
    template <typename F>
    void ForEachRoom(F&& f) const {
        for (const auto& [key, room] : rooms_) {
            f(*room);
        }
    }

private:
    Room* Find(const std::string& space, const std::string& name);
    // Whether s may create one more room now; if not, it has been told why.
    bool MayCreate(Session& s, const room::RoomOptions& options, room::protocol::Kind request,
                   std::int64_t nowUs, bool charged);
    // True (and the room is gone) when it was done; otherwise its next deadline is filed.
    bool DisposeIfDone(Room& r, std::int64_t nowUs);
    void Reschedule(Room& r) { deadlines_.Set(&r, r.NextDeadlineUs()); }
    // Files what r now offers random joins.
    void Reindex(const Room& r);
    int ClampTtl(int ttlMs, int maxMs) const;
    std::string NewRoomName(const std::string& space);

    const RoomServiceSettings& settings_;
    RoomRefereeing refereeing_;
    Mailer& mailer_;
    ServerCounters& counters_;
    std::map<std::string, std::unique_ptr<Room>> rooms_;  // by space and name
    MatchmakerIndex<const Room*> index_;                  // the rooms random joins may take
    RoomServiceQuota quota_;
    DeadlineQueue<Room*> deadlines_;
    std::uint64_t nextSequence_ = 1;
    std::mt19937_64 random_;
};

}  // namespace server

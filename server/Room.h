#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/RoomTypes.h"
#include "server/Mailer.h"
#include "server/ReplayLog.h"
#include "server/RoomReferee.h"
#include "server/Session.h"

namespace server {

// What a service gives its rooms for refereeing: the choice of referee, the ledger whose answers
// come on the service's loop, and the service's clock.
struct RoomRefereeing {
    RefereeFactory factory;  // unset: no room is refereed
    MatchLedger* ledger = nullptr;
    const std::int64_t* nowUs = nullptr;
    bool keepsCoins = false;  // the ledger is the server's, not one that refuses every match
};

// One room's whole life: players enter, leave (keeping their place for a rejoin or not), take
// a place back, expire; the room relays what its players send, stamped with the true sender,
// and is disposed of once it has been empty for its time to live. It knows nothing of any game: a
// room may carry a referee (chosen when it is made), which sees what is sent before it is relayed.
class Room {
public:
    Room(std::string space, std::string name, room::RoomOptions options, int capacity, std::uint64_t sequence,
         PeerId creator, Mailer& mailer, ServerCounters& counters, const RoomRefereeing& refereeing = {});
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    const std::string& Space() const { return space_; }
    const std::string& Name() const { return name_; }
    const room::RoomOptions& Options() const { return options_; }
    std::uint64_t Sequence() const { return sequence_; }  // rooms made earlier have smaller ones
    int Master() const { return master_; }
    PeerId Creator() const { return creator_; }
    int Capacity() const { return capacity_; }
    // Places held now, and how many of them are active.
    int PlaceCount() const { return int(places_.size()); }
    int ActiveCount() const;
    const std::string& Level() const { return level_; }
    bool IsRefereed() const { return referee_ != nullptr; }
    // Called when the referee changed the room (its flags, its timer) other than through a call of
    // the owner: from its timer, or from an answer of the ledger.
    void SetChangeListener(std::function<void(Room&)> listener) { changeListener_ = std::move(listener); }
    // The users holding places, active or inactive.
    std::vector<std::string> UserIds() const;

    // Why s may not enter by name (Ok when it may), with a reason for the refusal.
    room::ErrorCode EntryRefusal(const Session& s, std::string* reason) const;
    // Whether a random join of s with these expectations may take a place here.
    bool MatchesRandom(const Session& s, const room::Value::Map& expected, int expectedMax) const;

    // --- lifecycle ---
    // Gives s a new place, sends it the room and tells the others.
    void Enter(Session& s, std::int64_t nowUs);
    // How much of its traffic each place keeps for a rejoin (before anyone enters).
    void SetReplayLimits(const ReplayLimits& limits) { replayLimits_ = limits; }
    // Gives s back its inactive place, if the secret is the place's; otherwise says why not. With the
    // number of room messages its client received, s also gets those that came after, in order, or
    // is told that they are no longer all kept.
    room::ErrorCode Rejoin(Session& s, const std::string& secret,
                           const std::optional<std::uint64_t>& received, std::string* reason);
    // s leaves; with becomeInactive (and a player time to live) its place is kept for a rejoin, and
    // what it misses until then is kept within the limits.
    void Leave(Session& s, bool becomeInactive, std::int64_t nowUs);
    // Ends inactive places whose time to live ran out.
    void ExpirePlaces(std::int64_t nowUs);
    // ExpirePlaces, and the referee's timer when it is due.
    void RunDue(std::int64_t nowUs);
    // Whether the room has been empty for its time to live, and may be disposed of.
    bool IsDone(std::int64_t nowUs) const;
    // When ExpirePlaces or IsDone next has something to do (INT64_MAX: nothing waits).
    std::int64_t NextDeadlineUs() const;
    void Dispose();

    // --- what players do in the room (s is in it) ---
    // Merges changed properties and flags; false (nothing changed, reason set) when the properties
    // would pass the limits of count or encoded size.
    bool SetProperties(const Session& s, const room::Value::Map& changed, const bool* open,
                       const bool* visible, std::size_t maxProperties, std::size_t maxPropertyBytes,
                       std::string* reason);
    // Content and arguments come encoded (an array of values) and are relayed as they are.
    void RaiseEvent(const Session& s, std::int64_t code, std::span<const std::uint8_t> content,
                    room::ReceiverGroup receivers);
    void Rpc(const Session& s, std::int64_t viewId, std::string_view method, room::RpcTarget target,
             std::span<const std::uint8_t> args, std::int64_t nowUs);
    // Refused (and told to s) when s may not give the view, or when the room already has
    // maxOwners views with an owner.
    void TransferOwnership(const Session& s, int viewId, int newOwner, std::size_t maxOwners);
    // Only the master client loads levels for the room; false when s is not it.
    bool LoadLevel(const Session& s, const std::string& level);

private:
    class RefereeSide;
    class GuardedLedger;

    struct Place {
        int actor = 0;
        std::string userId;
        std::string nickName;
        PeerId peer = 0;
        bool inactive = false;
        std::int64_t expiresUs = 0;
        // Given only to the place's holder: user ids are public in the room, so taking a place
        // back needs more than one.
        std::string rejoinSecret;
    };

    Place* FindPlace(int actor);
    const Place* FindPlaceByUser(const std::string& userId) const;
    void RemovePlace(int actor);
    void UpdateMaster();
    void SendJoined(const Session& s, const std::string& rejoinSecret,
                    room::Replay replay = room::Replay::None, std::size_t replayed = 0);
    // Brings a rejoined place up to date: the room, what its client did not receive or that it is
    // lost, then the number of the last message sent to the place.
    void SendReplay(const Session& s, const Place& p, std::uint64_t received, const ReplayLog& log);
    // Sends a room message to a player (an inactive one only keeps it), numbered in its log;
    // `kept` is the message's shared copy, made by the first call.
    void SendInRoom(const Place& p, const room::MessageWriter& w, ReplayLog::Message& kept);
    void TellEntered(const Place& p);
    // To the active players; exceptActor 0 sends to all of them.
    void Broadcast(const room::MessageWriter& w, int exceptActor = 0);
    void ApplyProperties(const room::Value::Map& changed, const bool* open, const bool* visible);
    void TellChanged();
    // A message of the referee, to one actor or (0) to every place.
    void SendAsServer(int toActor, const room::MessageWriter& w);
    // The referee's verdict applied: true when the message is to be relayed.
    bool Relays(const Session& s, room::protocol::Kind request, const RoomReferee::Decision& d);
    RefereePlayer AsReferee(const Place& p) const;
    const Place* FindPlace(int actor) const;

    std::string space_;
    std::string name_;
    room::RoomOptions options_;
    int capacity_ = 0;
    std::uint64_t sequence_ = 0;
    PeerId creator_ = 0;
    int nextActor_ = 1;
    int master_ = 0;
    std::string level_;
    std::map<int, int> owners_;      // view id to actor, for views that are not level-owned
    std::vector<Place> places_;      // by actor number
    std::map<int, ReplayLog> logs_;  // by actor, for every place
    ReplayLimits replayLimits_;
    std::int64_t emptySinceUs_ = -1;
    Mailer& mailer_;
    ServerCounters& counters_;
    const std::int64_t* clockUs_ = nullptr;
    bool keepsCoins_ = false;
    std::int64_t timerUs_ = RefereeRoom::kNoTimer;
    std::function<void(Room&)> changeListener_;
    std::unique_ptr<RefereeSide> refereeSide_;
    std::unique_ptr<GuardedLedger> ledger_;
    std::unique_ptr<RoomReferee> referee_;
};

}  // namespace server

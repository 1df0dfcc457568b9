#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/room/RoomTypes.h"
#include "platform/room/Value.h"
#include "server/MatchLedger.h"

namespace server {

// A place of a refereed room, as its referee sees it.
struct RefereePlayer {
    int actor = 0;
    std::string userId;
    std::string nickName;
    bool active = true;
};

// What a room offers its referee. Everything here runs on the room's loop.
class RefereeRoom {
public:
    static constexpr std::int64_t kNoTimer = std::numeric_limits<std::int64_t>::max();

    virtual ~RefereeRoom() = default;
    virtual const std::string& Name() const = 0;
    virtual const room::Value::Map& Properties() const = 0;
    // Every place, active or not, by actor number.
    virtual std::vector<RefereePlayer> Players() const = 0;
    // The server's clock, the one remote calls are stamped with.
    virtual std::int64_t NowUs() const = 0;
    // Sent as the server (sender actor 0), numbered and kept for rejoins like any room message:
    // to one actor, or to every place when toActor is 0.
    virtual void SendEvent(int toActor, std::uint8_t code, const room::Value::Array& content) = 0;
    virtual void SendRpc(int toActor, int viewId, const std::string& method,
                         const room::Value::Array& args) = 0;
    // Closes the room to joiners (and hides it from random joins).
    virtual void Close() = 0;
    // The referee's one timer: OnTimer runs at or after atUs; kNoTimer (or a new call) cancels it.
    virtual void SetTimer(std::int64_t atUs) = 0;
    // The server's matches. Answers come back on this loop, and not at all once the room is gone.
    virtual MatchLedger& Ledger() = 0;
    // Whether the server keeps coins at all (a server without a game backend has no ledger: its games
    // are played for no coins, and every match opened through Ledger() is refused).
    virtual bool HasLedger() const = 0;
};

// The rules of one game, kept by the server for one room: it sees every event, remote call and
// property change of the room before it is relayed, and decides whether it is.
class RoomReferee {
public:
    enum class Verdict {
        Relay,    // passed on as the client sent it
        Refuse,   // not passed on; the sender is told `notice`
        Consume,  // not passed on; the referee has answered itself
    };
    struct Decision {
        Verdict verdict = Verdict::Relay;
        std::string notice;

        static Decision Pass() { return {}; }
        static Decision Refuse(std::string why) { return {Verdict::Refuse, std::move(why)}; }
        static Decision Consume() { return {Verdict::Consume, {}}; }
    };

    virtual ~RoomReferee() = default;

    virtual Decision OnEvent(const RefereePlayer& sender, std::uint8_t code,
                             const room::Value::Array& content, room::ReceiverGroup receivers) = 0;
    virtual Decision OnRpc(const RefereePlayer& sender, int viewId, std::string_view method,
                           const room::Value::Array& args, room::RpcTarget target) = 0;
    virtual Decision OnSetProperties(const RefereePlayer& sender, const room::Value::Map& changed) = 0;
    // A new place (after the Joined of the player and the others' notice).
    virtual void OnPlayerEntered(const RefereePlayer& player) = 0;
    // keepsPlace: the place is inactive and may come back within the room's player time to live;
    // otherwise it is given up (left, or its time ran out).
    virtual void OnPlayerLeft(const RefereePlayer& player, bool keepsPlace) = 0;
    // An inactive place taken back, after the rejoin's replay.
    virtual void OnPlayerReturned(const RefereePlayer& player) = 0;
    virtual void OnTimer(std::int64_t nowUs) = 0;
    // The room is about to be disposed of: the last chance to settle what is open.
    virtual void OnRoomClosing() = 0;
};

// Chooses the referee of a new room from its name and options (nullptr: the room is not refereed).
// Called on the loop of the room's service; shared by the node threads of a process, so it keeps no
// state of its own.
using RefereeFactory = std::function<std::unique_ptr<RoomReferee>(
    const std::string& roomName, const room::RoomOptions& options, RefereeRoom& room)>;

}  // namespace server

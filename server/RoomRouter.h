#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/room/Protocol.h"
#include "platform/room/RoomTypes.h"

namespace server {

class Room;
struct Session;

// What a ticket from the matchmaker lets its holder do on the node it was sent to: one operation
// on one room.
struct Admission {
    room::protocol::Kind op = room::protocol::Kind::JoinRoom;  // CreateRoom, JoinRoom or RejoinRoom
    std::string room;
};

// Where one room request is served.
struct Routing {
    enum class Action { Here, Redirect, Fail };
    Action action = Action::Here;
    room::protocol::Kind op = room::protocol::Kind::JoinRoom;  // CreateRoom, JoinRoom or RejoinRoom
    std::string room;                                          // chosen here for a create with no name
    std::string address;                                       // Redirect: the node's HOST:PORT
    std::string ticket;                                        // Redirect: what the node admits
    room::ErrorCode code = room::ErrorCode::Ok;                // Fail
    std::string message;                                       // Fail
};

// Spreads rooms over room nodes: answers where each room request is served, admits the clients the
// matchmaker sent, and hears of every change of the rooms served here, for the shared directory.
// Without one, a room service serves every room itself.
class RoomRouter {
public:
    virtual ~RoomRouter() = default;

    // A create, join, join-or-create, rejoin or random join of s (expected and expectedMax: a random
    // join's wishes; name: the room named, empty for a create that lets the server choose).
    virtual Routing Route(const Session& s, room::protocol::Kind request, const std::string& name,
                          const room::Value::Map& expected, int expectedMax) = 0;
    // Route, for a router that asks a directory over the network: done runs later, on the service's
    // thread, from one of its Ticks (here: at once), so that the service never waits for the answer.
    virtual void RouteAsync(const Session& s, room::protocol::Kind request, const std::string& name,
                            const room::Value::Map& expected, int expectedMax,
                            std::function<void(const Routing&)> done) {
        done(Route(s, request, name, expected, expectedMax));
    }
    // Whether answers are still to come: the service then comes round to Tick soon.
    virtual bool Waiting() const { return false; }
    // A hello's ticket for a client of this space claiming this user id: false, with why, when it is
    // refused; otherwise what it admits.
    virtual bool Admit(const std::string& ticket, const std::string& space, const std::string& userId,
                       Admission* admission, std::string* why) = 0;
    // Whether a hello with no ticket is served (the matchmaker's front); a node alone takes only
    // clients the matchmaker sent.
    virtual bool TakesHellosWithoutTicket() const = 0;

    // A create that Route reserved a name for and that is refused after all: the name is free at once.
    virtual void Release(const std::string& /*space*/, const std::string& /*name*/) {}

    virtual void OnRoomChanged(const Room& room) = 0;
    virtual void OnRoomGone(const Room& room) = 0;
    // Heartbeats and the directory's upkeep; roomCount and clientCount are how many rooms and
    // connected clients this service holds.
    virtual void Tick(std::int64_t nowUs, std::size_t roomCount, std::size_t clientCount) = 0;
};

}  // namespace server

#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/room/Value.h"

namespace server::nodes {

// A room node as the directory knows it.
struct NodeRecord {
    std::string id;
    std::string address;  // HOST:PORT clients are sent to (an empty host: the host they reached the front on)
    // Its load: the rooms it held at its last heartbeat or made since, and the rooms reserved on it whose
    // creators are still on their way (a heartbeat sent meanwhile does not count them).
    std::size_t rooms = 0;
    // Its connections at its last heartbeat, and the most it takes (0: not said).
    std::size_t clients = 0;
    std::size_t capacity = 0;
    // How long it had been silent when this was read: a node that misses heartbeats has likely died,
    // before its entry expires.
    std::int64_t silentMs = 0;
};

// A room as the directory knows it: where it is served, and what random joins match on.
struct RoomRecord {
    std::string space;
    std::string name;
    std::string node;
    bool open = true;
    bool visible = true;
    int players = 0;          // places held, active or inactive
    int capacity = 0;         // places it has
    int maxPlayers = 0;       // as its creator asked (0: the server's limit), which random joins may expect
    room::Value::Map listed;  // the custom properties listed for the lobby
    std::vector<std::string> users;  // who holds a place: a random join never sends them there again
    std::uint64_t sequence = 0;      // creation order: smaller is older
    int active = 0;                  // places whose player is connected (the operator's view)
    std::string level;               // the level the room last loaded (the operator's view)
};

// Whether a random join of userId, with these wishes, may take the room (its node aside).
bool MatchesRandomJoin(const RoomRecord& room, const std::string& userId, const room::Value::Map& expected,
                       int expectedMax);

enum class RoomState { Missing, Reserved, Live, Lost };

// The operator's view of the rooms: one page of them, oldest first, and the totals of every node.
struct RoomListing {
    struct Entry {
        RoomRecord room;
        bool lost = false;  // its node died: nobody reaches it any more
    };
    std::vector<Entry> rooms;
    std::uint64_t live = 0;     // rooms being served now
    std::uint64_t lost = 0;     // rooms of dead nodes, still remembered
    std::uint64_t players = 0;  // places held in the live rooms
    std::uint64_t created = 0;  // rooms that ever went live
};

// The directory cannot be reached or answered nonsense.
class DirectoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The directory shared by the matchmaker and the room nodes: nodes with their load and heartbeat,
// rooms by space and name with the node that serves them. Every call may throw DirectoryError.
class Directory {
public:
    virtual ~Directory() = default;

    // The node is alive and holds this many rooms; it counts as dead once expiryMs pass without another.
    virtual void Heartbeat(const NodeRecord& node, int expiryMs) = 0;
    // A node that stops: its heartbeat ends now.
    virtual void EndHeartbeat(const std::string& nodeId) = 0;
    virtual std::vector<NodeRecord> LiveNodes() = 0;

    // Takes the name for a room about to be created on node, atomically: false when a room of that name
    // exists or is reserved. The reservation lapses after ttlMs unless the room is published.
    virtual bool Reserve(const std::string& space, const std::string& name, const std::string& node,
                         int ttlMs) = 0;
    // The room as its node holds it now (also what turns a reservation into a room).
    virtual void Publish(const RoomRecord& room) = 0;
    // The node disposed of the room.
    virtual void Remove(const std::string& space, const std::string& name, const std::string& node) = 0;
    virtual RoomState Find(const std::string& space, const std::string& name, RoomRecord* room) = 0;
    // The live rooms of a space, oldest first.
    virtual std::vector<RoomRecord> Rooms(const std::string& space) = 0;
    // The oldest live room of the space that a random join of userId with these wishes may take, on one
    // of the live nodes: false when there is none. This one reads every room of the space; a directory
    // that indexes its rooms answers at a cost that does not grow with them.
    virtual bool FindRandom(const std::string& space, const std::string& userId,
                            const room::Value::Map& expected, int expectedMax,
                            const std::vector<std::string>& liveNodes, RoomRecord* room);
    // The rooms of nodes whose heartbeat ended are lost: random joins no longer see them, and a join or
    // rejoin hears that their server stopped, for keepLostMs.
    virtual void DropDeadNodes(int keepLostMs) = 0;
    // Live and lost rooms of every space, oldest first, at most maxRooms of them, with the totals. Its
    // cost grows with the page, not with the number of rooms.
    virtual RoomListing ListRooms(std::size_t maxRooms) = 0;
};

}  // namespace server::nodes

#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "server/MatchmakerIndex.h"
#include "server/nodes/Directory.h"

namespace server::nodes {

// The directory of room nodes that are threads of one process: shared by them, behind a lock.
class InProcessDirectory : public Directory {
public:
    void Heartbeat(const NodeRecord& node, int expiryMs) override;
    void EndHeartbeat(const std::string& nodeId) override;
    std::vector<NodeRecord> LiveNodes() override;
    bool Reserve(const std::string& space, const std::string& name, const std::string& node,
                 int ttlMs) override;
    void Publish(const RoomRecord& room) override;
    void Remove(const std::string& space, const std::string& name, const std::string& node) override;
    RoomState Find(const std::string& space, const std::string& name, RoomRecord* room) override;
    std::vector<RoomRecord> Rooms(const std::string& space) override;
    bool FindRandom(const std::string& space, const std::string& userId, const room::Value::Map& expected,
                    int expectedMax, const std::vector<std::string>& liveNodes, RoomRecord* room) override;
    void DropDeadNodes(int keepLostMs) override;
    RoomListing ListRooms(std::size_t maxRooms) override;
    // Names held: reserved, live or lost (what the directory's memory grows with).
    std::size_t HeldNames();

private:
    using Clock = std::chrono::steady_clock;
    struct Node {
        NodeRecord record;
        Clock::time_point expires;
        Clock::time_point beat;  // its last heartbeat
    };
    struct Entry {
        RoomRecord record;
        RoomState state = RoomState::Reserved;
        Clock::time_point expires = Clock::time_point::max();  // reserved and lost entries lapse
        bool listed = false;                                   // live, or lost once it was: in listed_
    };
    // The entry of a room, once lapsed entries are gone; null when there is none.
    Entry* Lookup(const std::string& space, const std::string& name, Clock::time_point now);
    void Erase(const std::string& key);
    // Takes a live entry out of the random joins and the totals of live rooms.
    void LeaveLive(Entry& e);
    // The reservation of this room no longer counts in the node's load.
    void ForgetPending(const std::string& node, const std::string& key);
    // Forgets the reservations that lapsed, whether or not their names are asked again.
    void DropLapsedReservations(Clock::time_point now);

    std::mutex mutex_;
    std::map<std::string, Node> nodes_;
    std::map<std::string, Entry> rooms_;  // by space and name
    // By node: the rooms reserved on it whose creators are still on their way, with when each lapses.
    std::map<std::string, std::map<std::string, Clock::time_point>> pending_;
    std::map<std::string, std::map<std::uint64_t, std::string>> bySpace_;  // live rooms' keys, oldest first
    std::map<std::uint64_t, std::string> listed_;                          // live and lost, every space
    std::set<std::pair<Clock::time_point, std::string>> lostUntil_;        // listed lost rooms, by lapse
    std::set<std::pair<Clock::time_point, std::string>> reservedUntil_;    // reservations, by lapse
    MatchmakerIndex<std::string> index_;  // live rooms' keys, for random joins
    std::uint64_t live_ = 0;
    std::uint64_t players_ = 0;  // in live rooms
    std::uint64_t created_ = 0;
    std::uint64_t nextSequence_ = 1;
};

}  // namespace server::nodes

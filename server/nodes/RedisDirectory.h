#pragma once

#include <string>
#include <vector>

#include "server/nodes/Directory.h"

struct redisContext;

namespace server::nodes {

// The directory in a Redis server, shared by room nodes in separate processes (or machines). Each
// change is one script run by Redis, so that a name is taken by one node only. One connection,
// for one thread; it connects again after a failure.
class RedisDirectory : public Directory {
public:
    // HOST:PORT of the Redis server, and its password (empty: none asked); nothing is sent before the
    // first call.
    explicit RedisDirectory(std::string address, std::string password = "", int timeoutMs = 1000);
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    void Heartbeat(const NodeRecord& node, int expiryMs) override;
    void EndHeartbeat(const std::string& nodeId) override;
    std::vector<NodeRecord> LiveNodes() override;
    bool Reserve(const std::string& space, const std::string& name, const std::string& node,
                 int ttlMs) override;
    void Publish(const RoomRecord& room) override;
    void Remove(const std::string& space, const std::string& name, const std::string& node) override;
    RoomState Find(const std::string& space, const std::string& name, RoomRecord* room) override;
    std::vector<RoomRecord> Rooms(const std::string& space) override;
    void DropDeadNodes(int keepLostMs) override;
    RoomListing ListRooms(std::size_t maxRooms) override;

    // Connects now; false with why when the server cannot be reached.
    bool Check(std::string* why);

    struct Reply;

private:
    void Connect();
    // Runs a script with these keys and arguments (binary-safe).
    Reply Eval(const char* script, const std::vector<std::string>& keys,
               const std::vector<std::string>& args);

    std::string address_;
    std::string password_;
    int timeoutMs_;
    redisContext* context_ = nullptr;
};

}  // namespace server::nodes

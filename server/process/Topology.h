#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/EnetServer.h"
#include "server/nodes/Directory.h"
#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/NodeRouter.h"
#include "server/nodes/NodeThread.h"
#include "server/process/ServerOptions.h"

namespace server::process {

// How the room service of one process spreads over room nodes: one service on --listen that serves every room
// itself, a matchmaker with node threads, a matchmaker alone (front) or one node, with the directory of rooms
// and nodes in this process or in Redis. Built before the service on --listen, whose router it gives.
class Topology {
public:
    explicit Topology(NodeOptions options);
    ~Topology();
    Topology(const Topology&) = delete;
    Topology& operator=(const Topology&) = delete;

    // Checks the options against each other, reads the secrets and reaches the Redis directory; makes the
    // router of the service on --listen. False with why.
    bool Prepare(int maxClients, std::string* why);
    // Null when one service serves every room.
    std::shared_ptr<nodes::NodeRouter> OwnRouter() const { return ownRouter_; }
    // Rooms are served elsewhere than on --listen: by node threads or other processes.
    bool Split() const { return options_.role != "all" || options_.threads > 0; }
    bool IsNode() const { return options_.role == "node"; }

    // Once the service on --listen is bound: starts the node threads (with the settings of that service, less
    // its session check: the matchmaker checked every client, a node takes its ticket), or announces this
    // process as a node. False with why.
    bool Start(const EnetServer& listening, const EnetServerSettings& settings, std::string* why);
    // Ends the node threads (their counters stay readable), and takes a node out of the directory.
    void Stop();

    // The counters of the node threads together.
    ServerCounters NodeCounters() const;
    // Where the node threads serve.
    std::vector<std::string> NodeAddresses() const;
    // A directory connection of its own for the operator's listing of rooms; null when one service serves
    // every room (it lists its rooms itself).
    std::shared_ptr<nodes::Directory> NewDirectoryConnection();

private:
    std::unique_ptr<nodes::NodeRouter> MakeRouter(nodes::NodeRouterSettings settings);

    NodeOptions options_;
    nodes::NodeRouterSettings routing_;
    std::string nodeSecret_;
    std::string redisPassword_;
    std::shared_ptr<nodes::InProcessDirectory> inProcess_ = std::make_shared<nodes::InProcessDirectory>();
    std::shared_ptr<nodes::NodeRouter> ownRouter_;
    std::vector<std::unique_ptr<nodes::NodeThread>> nodeThreads_;
    bool announced_ = false;
};

}  // namespace server::process

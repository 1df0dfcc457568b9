#include "server/process/Topology.h"

#include <unistd.h>

#include "platform/room/Log.h"
#include "server/nodes/RedisDirectory.h"
#include "server/process/SecretFile.h"

namespace server::process {

namespace {

std::string HostOf(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

std::string DefaultNodeId() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string(host) + "-" + std::to_string(getpid());
}

}  // namespace

Topology::Topology(NodeOptions options) : options_(std::move(options)) {}

Topology::~Topology() {
    Stop();
}

bool Topology::Prepare(int maxClients, std::string* why) {
    // Processes share the directory in Redis and a secret from a file; threads of one process their own.
    if (options_.role != "all" || !options_.redis.empty()) {
        if (options_.redis.empty()) {
            *why = "--role " + options_.role + " needs --redis HOST:PORT, the directory it shares";
            return false;
        }
        if (options_.role == "all" && options_.threads == 0) {
            *why = "--redis needs room nodes: --nodes 1 or more, or --role front or node";
            return false;
        }
        if (options_.secretFile.empty()) {
            *why = "room nodes in separate processes need --node-secret-file FILE";
            return false;
        }
        if (!ReadSecretFile(options_.secretFile, "node secret", 16, &nodeSecret_, why))
            return false;
        if (!options_.redisPasswordFile.empty() &&
            !ReadSecretFile(options_.redisPasswordFile, "Redis password", 1, &redisPassword_, why))
            return false;
        nodes::RedisDirectory probe(options_.redis, redisPassword_);
        if (!probe.Check(why)) {
            *why = "room directory: " + *why;
            return false;
        }
    } else if (Split()) {
        nodeSecret_ = nodes::TicketSigner::RandomSecret();
    }
    routing_.heartbeatMs = options_.heartbeatMs;
    routing_.nodeExpiryMs = options_.expiryMs;
    routing_.fillRooms = options_.fillRooms;
    routing_.clientCapacity = maxClients;
    if (Split()) {
        nodes::NodeRouterSettings own = routing_;
        if (IsNode())
            own.nodeId = options_.nodeId.empty() ? DefaultNodeId() : options_.nodeId;
        else
            own.takesHellosWithoutTicket = true;
        ownRouter_ = MakeRouter(own);
    }
    return true;
}

std::shared_ptr<nodes::Directory> Topology::NewDirectoryConnection() {
    if (!Split())
        return nullptr;
    if (options_.redis.empty())
        return inProcess_;
    return std::make_shared<nodes::RedisDirectory>(options_.redis, redisPassword_);
}

std::unique_ptr<nodes::NodeRouter> Topology::MakeRouter(nodes::NodeRouterSettings settings) {
    std::shared_ptr<nodes::Directory> directory =
        options_.redis.empty() ? std::shared_ptr<nodes::Directory>(inProcess_)
                               : std::make_shared<nodes::RedisDirectory>(options_.redis, redisPassword_);
    return std::make_unique<nodes::NodeRouter>(std::move(settings), std::move(directory),
                                               nodes::TicketSigner(nodeSecret_));
}

bool Topology::Start(const EnetServer& listening, const EnetServerSettings& settings, std::string* why) {
    // The node threads announce themselves before the matchmaker's loop takes its first client.
    if (options_.role == "all" && options_.threads > 0) {
        const std::string baseId = options_.redis.empty() ? std::string("node") : DefaultNodeId();
        for (int i = 0; i < options_.threads; ++i) {
            EnetServerSettings node = settings;
            node.listen = static_cast<std::size_t>(i) < options_.listen.size()
                              ? options_.listen[i]
                              : HostOf(settings.listen) + ":0";
            node.service.sessions = nullptr;
            nodes::NodeRouterSettings own = routing_;
            own.nodeId = baseId + "-" + std::to_string(i + 1);
            auto thread = std::make_unique<nodes::NodeThread>(node, MakeRouter(own));
            if (!thread->Start("", why))
                return false;
            nodeThreads_.push_back(std::move(thread));
        }
    }
    if (IsNode()) {
        ownRouter_->SetAddress(options_.advertise.empty()
                                   ? nodes::AdvertisedAddress(listening.Host(), listening.Port())
                                   : options_.advertise);
        try {
            ownRouter_->Announce(0, 0);
        } catch (const nodes::DirectoryError& e) {
            *why = std::string("room directory: ") + e.what();
            return false;
        }
        announced_ = true;
        room::LogInfo("room node " + ownRouter_->Settings().nodeId + " serves at " +
                      ownRouter_->Settings().address);
    }
    return true;
}

void Topology::Stop() {
    // Stopped threads stay, with their last counters, for the counters written at the end.
    for (auto& node : nodeThreads_)
        node->Stop();
    if (announced_) {
        ownRouter_->Withdraw();
        announced_ = false;
    }
}

ServerCounters Topology::NodeCounters() const {
    ServerCounters c;
    for (const auto& node : nodeThreads_)
        c.Add(node->Counters());
    return c;
}

std::vector<std::string> Topology::NodeAddresses() const {
    std::vector<std::string> addresses;
    for (const auto& node : nodeThreads_)
        addresses.push_back(node->Address());
    return addresses;
}

}  // namespace server::process

#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/EnetServer.h"
#include "server/nodes/NodeRouter.h"

namespace server::nodes {

// One room node on a thread of its own: its own ENet host and port, room service and router, so
// that the nodes of one process use as many cores.
class NodeThread {
public:
    // settings.service.router is set to the router.
    NodeThread(EnetServerSettings settings, std::shared_ptr<NodeRouter> router);
    ~NodeThread();
    NodeThread(const NodeThread&) = delete;
    NodeThread& operator=(const NodeThread&) = delete;

    // Binds the node's socket, says in the directory that it is alive (advertising `address`, or the
    // bound one when empty; an unspecified host is left out, meaning the host the client reached the
    // front on) and starts serving. False with why when it cannot.
    bool Start(const std::string& address, std::string* error);
    // Tells the node's clients that the server stops, and ends the thread.
    void Stop();

    const std::string& Address() const { return address_; }
    // The node's counters as of its last pass through its loop.
    ServerCounters Counters() const;

private:
    void Run();

    std::shared_ptr<NodeRouter> router_;
    EnetServer server_;
    std::string address_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex countersMutex_;
    ServerCounters counters_;
};

// The address clients are told for a server bound here: the listen host and the bound port, or the
// port alone when the host is unspecified (0.0.0.0, ::).
std::string AdvertisedAddress(const std::string& host, std::uint16_t port);

}  // namespace server::nodes

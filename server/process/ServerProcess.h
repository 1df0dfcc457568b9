#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/EnetServer.h"
#include "server/backend/server/BackendOptions.h"
#include "server/process/ServerOptions.h"
#include "server/process/SessionLookups.h"
#include "server/process/StatusPublisher.h"
#include "server/process/Topology.h"

namespace server::process {

// One boardgames-server: the game backend, the room service on --listen and the room nodes its options ask
// for, wired together. Start, then Run on one thread until Stop (from any thread or a signal handler).
class ServerProcess {
public:
    // Where the counters go when asked for, whatever the log level (default: the room log at Info).
    using CountersSink = std::function<void(const std::string& line)>;

    explicit ServerProcess(ServerOptions options, CountersSink counters = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Opens the backend's store and port, binds the room service and starts its nodes. False with why; what
    // was started is stopped again.
    bool Start(std::string* why);
    // Serves until Stop, then stops everything and writes the counters a last time. On one thread; the thread
    // that runs it is the only one that touches the room service on --listen.
    void Run();
    // Async-signal-safe: Run returns soon after.
    void Stop() { stop_.store(true); }
    // Async-signal-safe: Run writes the counters on its next pass.
    void RequestCounters() { countersAsked_.store(true); }

    // Once started: where it serves.
    std::uint16_t RoomPort() const;
    int HttpPort() const { return backend_ ? backend_->port() : 0; }
    std::vector<std::string> NodeAddresses() const { return topology_.NodeAddresses(); }
    // The backend's service, null without a backend (--http none, or a room node).
    backend::Service* Backend() { return backend_ ? backend_->service() : nullptr; }

private:
    // The room service's settings wired to this process: the backend beside it and the topology. The node
    // threads take a copy (less what only the matchmaker does).
    EnetServerSettings RoomSettings();
    // The room service's counters, its node threads' included. On the loop thread.
    ServerCounters AllCounters() const;
    void PublishStatus();
    void WriteCounters();
    // Stops what Start started, the backend first, so that no request waits on rooms that are gone.
    void Shutdown();

    ServerOptions options_;
    CountersSink counters_;
    Topology topology_;
    std::unique_ptr<backend::RunningBackend> backend_;
    std::shared_ptr<SessionLookups> sessions_;
    std::unique_ptr<EnetServer> rooms_;
    std::unique_ptr<StatusPublisher> status_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> countersAsked_{false};
    bool started_ = false;
};

}  // namespace server::process

/*
 * Runs one room server on its own thread, from binding the socket to shutdown. Start binds,
 * announces and only then launches Run, so the router has its address before the thread uses it;
 * Run makes passes through the server until Stop sets stop_, and Stop waits for it to end.
 * Counters hands out a copy that Run refreshes under a lock, so callers do not touch the running
 * server.
 */
#include "server/nodes/NodeThread.h"

#include "platform/room/Log.h"

namespace server::nodes {

namespace {

EnetServerSettings WithRouter(EnetServerSettings settings, std::shared_ptr<NodeRouter> router) {
    settings.service.router = std::move(router);
    return settings;
}

}  // namespace

std::string AdvertisedAddress(const std::string& host, std::uint16_t port) {
    if (host.empty() || host == "0.0.0.0" || host == "::" || host == "[::]")
        return ":" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

NodeThread::NodeThread(EnetServerSettings settings, std::shared_ptr<NodeRouter> router)
    : router_(router), server_(WithRouter(std::move(settings), router)) {}

NodeThread::~NodeThread() {
    Stop();
}

bool NodeThread::Start(const std::string& address, std::string* error) {
    if (!server_.Start(error))
        return false;
    address_ = address.empty() ? AdvertisedAddress(server_.Host(), server_.Port()) : address;
    router_->SetAddress(address_);
    try {
        router_->Announce(0, 0);
    } catch (const DirectoryError& e) {
        *error = std::string("room directory: ") + e.what();
        return false;
    }
    room::LogInfo("room node " + router_->Settings().nodeId + " serves at " + address_);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void NodeThread::Stop() {
    // Not joinable when Start failed or Stop already ran, so the destructor can call this in
    // either case.
    if (!thread_.joinable())
        return;
    stop_ = true;
    thread_.join();
}

ServerCounters NodeThread::Counters() const {
    std::lock_guard lock(countersMutex_);
    return counters_;
}

void NodeThread::Run() {
    while (!stop_.load()) {
        server_.RunOnce(20);
        {
            std::lock_guard lock(countersMutex_);
            counters_ = server_.Counters();
        }
    }
    // Withdrawn first, so that routers stop choosing this node before its server shuts down.
    router_->Withdraw();
    server_.Shutdown();
    {
        std::lock_guard lock(countersMutex_);
        counters_ = server_.Counters();
    }
}

}  // namespace server::nodes

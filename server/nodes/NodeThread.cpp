#include "server/nodes/NodeThread.h"

#include <chrono>

#include "platform/room/Log.h"

namespace server::nodes {

namespace {

constexpr std::chrono::microseconds kPass{500};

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
        router_->Announce(0);
    } catch (const DirectoryError& e) {
        *error = std::string("room directory: ") + e.what();
        return false;
    }
    room::LogInfo("room node " + router_->Settings().nodeId + " serves at " + address_);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void NodeThread::Stop() {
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
        // Every pass walks all of ENet's peers: a pass that found work waits a moment so that the next one
        // takes in what came meanwhile, rather than one datagram per walk.
        const auto passStart = std::chrono::steady_clock::now();
        server_.RunOnce(20);
        const auto passEnd = std::chrono::steady_clock::now();
        if (passEnd - passStart < kPass)
            std::this_thread::sleep_until(passStart + kPass);
        {
            std::lock_guard lock(countersMutex_);
            counters_ = server_.Counters();
        }
    }
    router_->Withdraw();
    server_.Shutdown();
    {
        std::lock_guard lock(countersMutex_);
        counters_ = server_.Counters();
    }
}

}  // namespace server::nodes

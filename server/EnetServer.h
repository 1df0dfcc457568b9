#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "server/RoomService.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace server {

struct EnetServerSettings {
    std::string listen = "127.0.0.1:5055";  // HOST:PORT; port 0 picks a free one
    std::size_t maxClients = 4000;
    int peerTimeoutMs = 10000;  // a silent connection counts as lost after this
    RoomServiceSettings service;
};

// The room service on a UDP socket, through ENet's reliable ordered channels. One thread runs it.
class EnetServer : public Outbox {
public:
    explicit EnetServer(EnetServerSettings settings);
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // Binds the socket. Returns false with a reason when it cannot.
    bool Start(std::string* error);
    std::uint16_t Port() const { return port_; }
    const std::string& Host() const { return hostName_; }

    // Serves the network for at most maxWaitMs, then runs the service's timers.
    void RunOnce(int maxWaitMs);
    // Serves until stop is set (checked at least every 20 ms).
    void Run(const std::atomic<bool>& stop);
    // Tells every client that the server stops and waits briefly for them to hear it.
    void Shutdown();

    const ServerCounters& Counters() const { return service_.Counters(); }
    RoomService& Service() { return service_; }

    // Outbox
    void Send(PeerId peer, std::uint8_t channel, const char* data, std::size_t size) override;
    void Close(PeerId peer, room::DisconnectCause cause) override;

private:
    std::int64_t NowUs() const;
    void HandleEvents(int waitMs);

    EnetServerSettings settings_;
    RoomService service_;
    ENetHost* host_ = nullptr;
    std::string hostName_;
    std::uint16_t port_ = 0;
    std::int64_t startNs_ = 0;
    PeerId nextPeer_ = 1;
    std::unordered_map<PeerId, ENetPeer*> peers_;
};

}  // namespace server

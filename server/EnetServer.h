#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <memory>

#include "server/AcceptPacer.h"
#include "server/EnetServerHandshakes.h"
#include "server/RoomService.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace server {

struct EnetServerSettings {
    std::string listen = "127.0.0.1:5055";  // HOST:PORT; port 0 picks a free one
    std::size_t maxClients = 4000;
    // A silent connection counts as lost after this (one that answers while a packet to it waits for its
    // retransmission, after up to four times as long).
    int peerTimeoutMs = 10000;
    // Connections from one UDP socket (address and port) and from one IP address (0: no limit).
    std::size_t maxConnectionsPerEndpoint = 2;
    std::size_t maxConnectionsPerIp = 1000;
    // What may wait to reach one client (sent, not yet acknowledged); a client that falls this
    // far behind is disconnected.
    std::size_t maxSendQueueBytes = 512 * 1024;
    // Receive and send buffers of the server's socket, so that a storm of datagrams waits
    // rather than being dropped (the kernel caps them at net.core.rmem_max and wmem_max).
    int socketBufferBytes = 4 * 1024 * 1024;
    // New connections taken in a second (0: no limit); more wait their turn, so that a storm of
    // connections cannot starve the rooms already playing.
    std::size_t acceptsPerSecond = 2000;
    // The loop takes in what arrived at most this often (microseconds; 0: as soon as anything
    // arrives): each pass over the connections costs the same however little it carries, so a
    // short wait lets one pass carry many messages. A loop busy for half of it, or taking in
    // connections, never waits.
    int minPassIntervalUs = 500;
    // Handshakes started and not finished, per address and in all, and how long one may take.
    EnetServerHandshakes::Limits handshakes;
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

    // One connection as the transport knows it; it outlives its peer until ENet has freed the
    // last packet queued for it.
    struct Link;

private:
    struct PendingClose {
        PeerId peer;
        room::DisconnectCause cause;
        std::string reason;
    };

    std::int64_t NowUs() const;
    void HandleEvents(int waitMs);
    // Handles an event that the host gave (got > 0) and the others it has queued.
    void Dispatch(ENetEvent& event, int got);
    void Accept(ENetPeer* peer);
    // Hands a connection to the service, with what it sent while it waited.
    void Admit(Link* link);
    void AdmitWaiting();
    void Forget(PeerId id);
    // Closes what a send found broken, once the service is out of its present call.
    void ClosePending();
    // Holds what a waiting connection sends until its turn.
    void KeepEarly(Link* link, const std::uint8_t* data, std::size_t size);

    static constexpr std::size_t kMaxEarlyBytes = 4096;
    // The longest one packet may stay unacknowledged, as a multiple of the peer time-out.
    static constexpr unsigned kRetransmitLimitFactor = 4;
    static constexpr int kServiceCallsPerPass = 8;
    // While connections wait, the loop comes round often enough to take them in at their pace.
    static constexpr int kPassesPerSecondWhileWaiting = 500;

    EnetServerSettings settings_;
    RoomService service_;
    ENetHost* host_ = nullptr;
    std::unique_ptr<EnetServerHandshakes> handshakes_;
    std::string hostName_;
    std::uint16_t port_ = 0;
    std::int64_t startNs_ = 0;
    PeerId nextPeer_ = 1;
    std::unordered_map<PeerId, Link*> peers_;
    std::unordered_map<std::uint64_t, std::size_t> perEndpoint_;
    std::unordered_map<std::uint32_t, std::size_t> perIp_;
    std::vector<PendingClose> pendingCloses_;
    AcceptPacer pacer_;
    std::size_t admittedThisPass_ = 0;
    std::int64_t lastPassUs_ = 0;
};

}  // namespace server

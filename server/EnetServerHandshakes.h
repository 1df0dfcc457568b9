#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetEvent ENetEvent;

namespace server {

// Limits on the ENet handshakes a server has started and its clients not yet finished. ENet gives
// each CONNECT a peer slot at once, before the client has proved that it listens, so unfinished
// handshakes would otherwise fill every slot. Those beyond an address's share or the total are
// dropped before ENet sees them (an honest client sends its CONNECT again), so the slots stay free for
// clients that finish; each has a deadline, short while many are open: an honest handshake finishes
// in a round trip, and only one on a path that loses its packets takes seconds.
class EnetServerHandshakes {
public:
    struct Limits {
        std::size_t perAddress = 128;
        std::size_t total = 1024;
        int deadlineMs = 10000;
        // While more than half the total are open.
        int busyDeadlineMs = 1000;
    };

    EnetServerHandshakes(ENetHost* host, Limits limits);
    ~EnetServerHandshakes();
    EnetServerHandshakes(const EnetServerHandshakes&) = delete;
    EnetServerHandshakes& operator=(const EnetServerHandshakes&) = delete;

    // Recounts the open handshakes and ends those past their deadline.
    void Sweep(std::int64_t nowUs);
    std::uint64_t Dropped() const { return dropped_; }  // CONNECTs refused before ENet saw them
    std::uint64_t Ended() const { return ended_; }      // handshakes ended unfinished
    std::size_t Open() const { return open_; }

private:
    // Whether a datagram that starts a handshake from this address is let through to ENet.
    bool MayStart(std::uint32_t ip);
    static int Intercept(ENetHost* host, ENetEvent* event);

    struct Started {
        std::uint32_t connectId = 0;
        std::int64_t sinceUs = -1;  // -1: no handshake in this slot
    };

    ENetHost* host_;
    Limits limits_;
    std::vector<Started> started_;  // by peer slot
    std::unordered_map<std::uint32_t, std::size_t> perAddress_;
    std::size_t open_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t ended_ = 0;
};

}  // namespace server

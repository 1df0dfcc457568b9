#include "server/EnetServerHandshakes.h"

#include <enet/enet.h>

#include <cstring>
#include <mutex>

namespace server {

namespace {

// The guard of each host, found by the interception callback, which ENet gives only the host. Looked
// up for handshake datagrams alone, so the traffic of connected peers never takes the lock.
std::mutex registryMutex;
std::unordered_map<ENetHost*, EnetServerHandshakes*>& Registry() {
    static std::unordered_map<ENetHost*, EnetServerHandshakes*> registry;
    return registry;
}

bool Unfinished(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           peer.state == ENET_PEER_STATE_CONNECTION_PENDING;
}

// Whether the datagram asks for a new connection: no peer yet, and a CONNECT as its first command.
bool StartsHandshake(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return false;
    enet_uint16 word;
    std::memcpy(&word, data, 2);
    const enet_uint16 header = ENET_NET_TO_HOST_16(word);
    if ((header & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return false;
    std::size_t offset = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)
        return false;  // this server takes no compressed datagrams; ENet drops them
    if (size <= offset)
        return false;
    return (data[offset] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

}  // namespace

EnetServerHandshakes::EnetServerHandshakes(ENetHost* host, Limits limits)
    : host_(host), limits_(limits), started_(host->peerCount) {
    std::lock_guard lock(registryMutex);
    Registry()[host_] = this;
    host_->intercept = &EnetServerHandshakes::Intercept;
}

EnetServerHandshakes::~EnetServerHandshakes() {
    std::lock_guard lock(registryMutex);
    host_->intercept = nullptr;
    Registry().erase(host_);
}

int EnetServerHandshakes::Intercept(ENetHost* host, ENetEvent* /*event*/) {
    if (!StartsHandshake(host->receivedData, host->receivedDataLength))
        return 0;
    EnetServerHandshakes* self = nullptr;
    {
        std::lock_guard lock(registryMutex);
        auto it = Registry().find(host);
        if (it != Registry().end())
            self = it->second;
    }
    if (!self || self->MayStart(host->receivedAddress.host))
        return 0;
    ++self->dropped_;
    return 1;  // taken: ENet never sees it
}

bool EnetServerHandshakes::MayStart(std::uint32_t ip) {
    // Counted as open until the next sweep recounts (a resend of a handshake ENet already holds is
    // counted twice meanwhile, which errs on the safe side).
    std::size_t& fromAddress = perAddress_[ip];
    if (fromAddress >= limits_.perAddress || open_ >= limits_.total)
        return false;
    ++fromAddress;
    ++open_;
    return true;
}

void EnetServerHandshakes::Sweep(std::int64_t nowUs) {
    const bool busy = open_ * 2 > limits_.total;
    perAddress_.clear();
    open_ = 0;
    const std::int64_t deadlineUs =
        static_cast<std::int64_t>(busy ? limits_.busyDeadlineMs : limits_.deadlineMs) * 1000;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer& peer = host_->peers[i];
        Started& s = started_[i];
        if (!Unfinished(peer)) {
            s.sinceUs = -1;
            continue;
        }
        if (s.sinceUs < 0 || s.connectId != peer.connectID) {
            s.connectId = peer.connectID;
            s.sinceUs = nowUs;
        }
        if (nowUs - s.sinceUs > deadlineUs) {
            enet_peer_reset(&peer);
            s.sinceUs = -1;
            ++ended_;
            continue;
        }
        ++perAddress_[peer.address.host];
        ++open_;
    }
}

}  // namespace server

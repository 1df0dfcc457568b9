#include "server/EnetServer.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/room/EnetSupport.h"
#include "platform/room/Log.h"
#include "platform/room/Protocol.h"

namespace server {

struct EnetServer::Link {
    ENetPeer* peer = nullptr;
    PeerId id = 0;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    std::size_t queuedBytes = 0;  // packets handed to ENet and not yet freed (acknowledged)
    std::size_t queuedPackets = 0;
    bool closing = false;            // a close is pending: nothing more is sent
    bool admitted = false;           // handed to the service; until then it waits its turn
    std::vector<room::Bytes> early;  // what it sent while waiting
    std::size_t earlyBytes = 0;
    bool gone = false;  // the server forgot it; freed with its last packet
};

namespace {

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint64_t EndpointKey(std::uint32_t ip, std::uint16_t port) {
    return (static_cast<std::uint64_t>(ip) << 16) | port;
}

void OnPacketFreed(ENetPacket* packet) {
    auto* link = static_cast<EnetServer::Link*>(packet->userData);
    link->queuedBytes -= packet->dataLength;
    if (--link->queuedPackets == 0 && link->gone)
        delete link;
}

// The server stops caring for the link; it is freed now or with its last packet.
void Release(EnetServer::Link* link) {
    link->gone = true;
    link->peer->data = nullptr;
    if (link->queuedPackets == 0)
        delete link;
}

}  // namespace

EnetServer::EnetServer(EnetServerSettings settings)
    : settings_(std::move(settings)),
      service_(settings_.service, *this),
      startNs_(SteadyNs()),
      pacer_(settings_.acceptsPerSecond) {}

EnetServer::~EnetServer() {
    for (auto& [id, link] : peers_)
        Release(link);
    peers_.clear();
    handshakes_.reset();
    if (host_)
        enet_host_destroy(host_);  // frees the packets still queued, and with them the links
}

std::int64_t EnetServer::NowUs() const {
    return (SteadyNs() - startNs_) / 1000;
}

bool EnetServer::Start(std::string* error) {
    room::EnsureEnetInitialized();
    std::uint16_t port = 0;
    if (!room::ParseHostPort(settings_.listen, &hostName_, &port)) {
        *error = "cannot read listen address \"" + settings_.listen + "\" (expected HOST:PORT)";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, hostName_.c_str()) != 0 &&
        enet_address_set_host(&address, hostName_.c_str()) != 0) {
        *error = "cannot resolve listen host \"" + hostName_ + "\"";
        return false;
    }
    address.port = port;
    // A few spare peers so that a client beyond the limit hears why it is refused.
    host_ = enet_host_create(&address, settings_.maxClients + 16, room::protocol::kChannelCount, 0, 0);
    if (!host_) {
        *error = "cannot listen on " + settings_.listen + " (address in use or not available)";
        return false;
    }
    // Packets a little over the message limit still arrive, so that they are refused with a
    // logged reason; far larger ones ENet drops on its own. The same limit bounds what the
    // server sends, so it also holds the largest room a joiner can be sent.
    const RoomServiceSettings& service = settings_.service;
    const std::size_t joined = room::protocol::JoinedMessageBound(
        service.maxRoomPropertyBytes, static_cast<std::size_t>(service.maxRoomPlayers),
        service.maxViewOwners);
    host_->maximumPacketSize = std::max(service.maxMessageBytes * 2 + 4096, joined);
    host_->maximumWaitingData = host_->maximumPacketSize * 4;
    // ENet's own cap of connections from one address, a little above ours so that those we
    // refuse still hear why.
    if (settings_.maxConnectionsPerIp > 0)
        host_->duplicatePeers = settings_.maxConnectionsPerIp + 16;
    handshakes_ = std::make_unique<EnetServerHandshakes>(host_, settings_.handshakes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, settings_.socketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, settings_.socketBufferBytes);
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0)
        port = bound.port;
    port_ = port;
    room::LogInfo("listening on " + hostName_ + ":" + std::to_string(port_));
    return true;
}

void EnetServer::Accept(ENetPeer* peer) {
    // ENet ends a connection when a packet has been retransmitted until its wait grew many times over and
    // half the time-out passed unanswered (a silent client), or when one packet stays unacknowledged for the
    // maximum. That maximum stays well above the time-out: a path that stalled for seconds leaves a
    // round-trip estimate of seconds, and with it a first retransmission seconds away, so at the time-out
    // itself a single loss would end a connection that answers all along, and its client, never told,
    // would keep sending into nothing.
    const auto timeout = static_cast<enet_uint32>(std::max(settings_.peerTimeoutMs, 1));
    enet_peer_timeout(peer, 0, std::max<enet_uint32>(timeout / 2, 1), kRetransmitLimitFactor * timeout);
    peer->data = nullptr;
    const std::uint32_t ip = peer->address.host;
    const std::uint16_t port = peer->address.port;
    room::DisconnectCause refusal = room::DisconnectCause::None;
    std::string why;
    if (peers_.size() >= settings_.maxClients) {
        refusal = room::DisconnectCause::ServerFull;
        why = std::to_string(peers_.size()) + " clients";
    } else if (settings_.maxConnectionsPerEndpoint > 0 &&
               perEndpoint_[EndpointKey(ip, port)] >= settings_.maxConnectionsPerEndpoint) {
        refusal = room::DisconnectCause::TooManyConnections;
        why = std::to_string(settings_.maxConnectionsPerEndpoint) + " already from its socket";
    } else if (settings_.maxConnectionsPerIp > 0 && perIp_[ip] >= settings_.maxConnectionsPerIp) {
        refusal = room::DisconnectCause::TooManyConnections;
        why = std::to_string(settings_.maxConnectionsPerIp) + " already from its address";
    }
    if (refusal != room::DisconnectCause::None) {
        room::LogWarning("refusing a connection: " + why);
        enet_peer_disconnect(peer, static_cast<enet_uint32>(refusal));
        return;
    }
    auto* link = new Link;
    link->peer = peer;
    link->id = nextPeer_++;
    link->ip = ip;
    link->port = port;
    peer->data = link;
    peers_[link->id] = link;
    ++perEndpoint_[EndpointKey(ip, port)];
    ++perIp_[ip];
    if (pacer_.Arrived(link->id, NowUs()))
        Admit(link);
}

void EnetServer::Admit(Link* link) {
    const PeerId id = link->id;
    link->admitted = true;
    ++admittedThisPass_;
    std::vector<room::Bytes> early;
    early.swap(link->early);
    link->earlyBytes = 0;
    ENetAddress from{};
    from.host = link->ip;
    char ip[64] = {};
    enet_address_get_host_ip(&from, ip, sizeof ip);
    service_.OnConnect(id, NowUs(), ip);
    for (const room::Bytes& m : early) {
        auto it = peers_.find(id);  // a message may have closed it
        if (it == peers_.end() || it->second->closing)
            break;
        service_.OnMessage(id, m.data(), m.size(), NowUs());
    }
}

void EnetServer::AdmitWaiting() {
    PeerId id = 0;
    while (pacer_.Next(NowUs(), &id)) {
        auto it = peers_.find(id);
        if (it != peers_.end())
            Admit(it->second);
        ClosePending();
    }
}

void EnetServer::Forget(PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end())
        return;
    Link* link = it->second;
    peers_.erase(it);
    const std::uint64_t endpoint = EndpointKey(link->ip, link->port);
    if (--perEndpoint_[endpoint] == 0)
        perEndpoint_.erase(endpoint);
    if (--perIp_[link->ip] == 0)
        perIp_.erase(link->ip);
    Release(link);
}

void EnetServer::HandleEvents(int waitMs) {
    // One service call takes in what the socket holds; the events it queued are then drained
    // without another pass over every peer. A connection made or lost ends ENet's reading at
    // once, so then it reads on, lest a storm of connections be taken one a pass.
    for (int call = 0; call < kServiceCallsPerPass; ++call) {
        ENetEvent event;
        const int got = enet_host_service(host_, &event, static_cast<enet_uint32>(call == 0 ? waitMs : 0));
        const bool cutShort = got > 0 && event.type != ENET_EVENT_TYPE_RECEIVE;
        Dispatch(event, got);
        if (!cutShort)
            break;
    }
}

void EnetServer::Dispatch(ENetEvent& event, int got) {
    for (; got > 0; got = enet_host_check_events(host_, &event)) {
        auto* link = static_cast<Link*>(event.peer->data);
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                Accept(event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (link && !link->closing && link->admitted)
                    service_.OnMessage(link->id, event.packet->data, event.packet->dataLength, NowUs());
                else if (link && !link->closing)
                    KeepEarly(link, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (link) {
                    const PeerId id = link->id;
                    const bool admitted = link->admitted;
                    Forget(id);
                    if (admitted)
                        service_.OnDisconnect(id, NowUs());
                    else
                        pacer_.Gone(id);
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        ClosePending();
    }
}

void EnetServer::KeepEarly(Link* link, const std::uint8_t* data, std::size_t size) {
    // A client says hello and waits for the answer; one that sends much more before its turn is
    // not a client to wait for.
    if (link->earlyBytes + size > kMaxEarlyBytes) {
        room::LogWarning("closing a waiting connection: it sent over " + std::to_string(kMaxEarlyBytes) +
                         " bytes before its turn");
        ENetPeer* peer = link->peer;
        pacer_.Gone(link->id);
        Forget(link->id);
        enet_peer_disconnect(peer, static_cast<enet_uint32>(room::DisconnectCause::RateLimited));
        return;
    }
    link->earlyBytes += size;
    link->early.emplace_back(data, data + size);
}

void EnetServer::ClosePending() {
    while (!pendingCloses_.empty()) {
        std::vector<PendingClose> batch;
        batch.swap(pendingCloses_);
        for (const PendingClose& c : batch)
            service_.Close(c.peer, c.cause, c.reason, NowUs());
    }
}

void EnetServer::RunOnce(int maxWaitMs) {
    // Every pass walks all of ENet's peers three times, whatever it carries: a pass that comes
    // round too soon waits a little, so that it carries many messages instead of one. A server
    // busy for half of that interval or more has no time to spare and never waits, nor does one
    // taking in connections: waits would gather a storm of them into long passes that hold up the
    // rooms already playing.
    const std::int64_t sincePass = NowUs() - lastPassUs_;
    const bool takingConnections = admittedThisPass_ > 0 || pacer_.Waiting() > 0;
    if (settings_.minPassIntervalUs > 0 && sincePass < settings_.minPassIntervalUs / 2 && !takingConnections)
        std::this_thread::sleep_for(std::chrono::microseconds(settings_.minPassIntervalUs - sincePass));
    lastPassUs_ = NowUs();
    std::int64_t untilTick = service_.NextDeadlineUs(NowUs()) / 1000;
    if (pacer_.Waiting() > 0)
        untilTick = std::min<std::int64_t>(untilTick, 1000 / kPassesPerSecondWhileWaiting);
    admittedThisPass_ = 0;
    handshakes_->Sweep(NowUs());
    HandleEvents(static_cast<int>(std::min<std::int64_t>(maxWaitMs, untilTick)));
    AdmitWaiting();
    service_.NoteAcceptPass(pacer_.Waiting(), admittedThisPass_);
    service_.Tick(NowUs());
    ClosePending();
    enet_host_flush(host_);
}

void EnetServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load())
        RunOnce(20);
}

void EnetServer::Shutdown() {
    if (!host_)
        return;
    std::vector<PeerId> ids;
    for (auto& [id, link] : peers_)
        ids.push_back(id);
    for (PeerId id : ids) {
        enet_peer_disconnect(peers_[id]->peer,
                             static_cast<enet_uint32>(room::DisconnectCause::ServerShutdown));
        Forget(id);
        service_.OnDisconnect(id, NowUs());
    }
    const std::size_t told = ids.size();
    // Give the goodbyes a moment to be acknowledged.
    const std::int64_t until = NowUs() + 500000;
    ENetEvent event;
    std::size_t acknowledged = 0;
    while (acknowledged < told && NowUs() < until) {
        if (enet_host_service(host_, &event, 10) > 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                ++acknowledged;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }
    enet_host_flush(host_);
    room::LogInfo("stopped; " + std::to_string(told) + " clients told");
}

void EnetServer::Send(PeerId peer, std::uint8_t channel, const char* data, std::size_t size) {
    auto it = peers_.find(peer);
    if (it == peers_.end() || it->second->closing)
        return;
    Link* link = it->second;
    // A peer on its way out (its disconnect event still to come) takes nothing more.
    if (link->peer->state != ENET_PEER_STATE_CONNECTED)
        return;
    auto fail = [&] {
        link->closing = true;
        service_.CountSendFailure();
        room::LogError("could not send a message of " + std::to_string(size) + " bytes to peer " +
                       std::to_string(peer));
        pendingCloses_.push_back(
            {peer, room::DisconnectCause::ServerError, "a message to it could not be sent"});
    };
    // Never dropped without a word: a message that cannot go ends its client's connection.
    if (size > host_->maximumPacketSize)
        return fail();
    if (link->queuedBytes + size > settings_.maxSendQueueBytes) {
        link->closing = true;
        service_.CountFellBehind();
        pendingCloses_.push_back({peer, room::DisconnectCause::FellBehind,
                                  std::to_string(link->queuedBytes) + " bytes wait to reach it (at most " +
                                      std::to_string(settings_.maxSendQueueBytes) + ")"});
        return;
    }
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (!packet || enet_peer_send(link->peer, channel, packet) != 0) {
        if (packet)
            enet_packet_destroy(packet);
        return fail();
    }
    packet->userData = link;
    packet->freeCallback = OnPacketFreed;
    link->queuedBytes += size;
    ++link->queuedPackets;
}

void EnetServer::Close(PeerId peer, room::DisconnectCause cause) {
    auto it = peers_.find(peer);
    if (it == peers_.end())
        return;
    ENetPeer* enetPeer = it->second->peer;
    Forget(peer);
    if (cause == room::DisconnectCause::FellBehind) {
        // What waits for it is the problem: dropped at once, with a word that may not arrive.
        enet_peer_disconnect_now(enetPeer, static_cast<enet_uint32>(cause));
    } else {
        enet_peer_disconnect(enetPeer, static_cast<enet_uint32>(cause));
    }
}

}  // namespace server

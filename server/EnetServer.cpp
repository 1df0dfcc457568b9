#include "server/EnetServer.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>

#include "platform/room/EnetSupport.h"
#include "platform/room/Log.h"
#include "platform/room/Protocol.h"

namespace server {

namespace {

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

EnetServer::EnetServer(EnetServerSettings settings)
    : settings_(std::move(settings)), service_(settings_.service, *this), startNs_(SteadyNs()) {}

EnetServer::~EnetServer() {
    if (host_)
        enet_host_destroy(host_);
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
    // logged reason; far larger ones ENet drops on its own.
    host_->maximumPacketSize = settings_.service.maxMessageBytes * 2 + 4096;
    host_->maximumWaitingData = host_->maximumPacketSize * 4;
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0)
        port = bound.port;
    port_ = port;
    room::LogInfo("listening on " + hostName_ + ":" + std::to_string(port_));
    return true;
}

void EnetServer::HandleEvents(int waitMs) {
    ENetEvent event;
    // One service call takes in what the socket holds; the events it queued are then drained
    // without another pass over every peer.
    int got = enet_host_service(host_, &event, static_cast<enet_uint32>(waitMs));
    for (; got > 0; got = enet_host_check_events(host_, &event)) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const PeerId id = nextPeer_++;
                event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
                const auto timeout = static_cast<enet_uint32>(settings_.peerTimeoutMs);
                enet_peer_timeout(event.peer, 0, timeout / 2 > 0 ? timeout / 2 : 1, timeout);
                if (peers_.size() >= settings_.maxClients) {
                    room::LogWarning("refusing a connection: " + std::to_string(peers_.size()) + " clients");
                    enet_peer_disconnect(event.peer,
                                         static_cast<enet_uint32>(room::DisconnectCause::ServerFull));
                    event.peer->data = nullptr;
                    break;
                }
                peers_[id] = event.peer;
                service_.OnConnect(id, NowUs());
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
                if (id != 0)
                    service_.OnMessage(id, event.packet->data, event.packet->dataLength, NowUs());
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
                event.peer->data = nullptr;
                if (id != 0) {
                    peers_.erase(id);
                    service_.OnDisconnect(id, NowUs());
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

void EnetServer::RunOnce(int maxWaitMs) {
    const std::int64_t untilTick = service_.NextDeadlineUs(NowUs()) / 1000;
    HandleEvents(static_cast<int>(std::min<std::int64_t>(maxWaitMs, untilTick)));
    service_.Tick(NowUs());
    enet_host_flush(host_);
}

void EnetServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load())
        RunOnce(20);
}

void EnetServer::Shutdown() {
    if (!host_)
        return;
    for (auto& [id, peer] : peers_) {
        peer->data = nullptr;
        enet_peer_disconnect(peer, static_cast<enet_uint32>(room::DisconnectCause::ServerShutdown));
        service_.OnDisconnect(id, NowUs());
    }
    const std::size_t told = peers_.size();
    peers_.clear();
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
    if (it == peers_.end())
        return;
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(it->second, channel, packet) != 0)
        enet_packet_destroy(packet);
}

void EnetServer::Close(PeerId peer, room::DisconnectCause cause) {
    auto it = peers_.find(peer);
    if (it == peers_.end())
        return;
    it->second->data = nullptr;
    enet_peer_disconnect(it->second, static_cast<enet_uint32>(cause));
    peers_.erase(it);
}

}  // namespace server

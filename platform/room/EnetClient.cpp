#include "platform/room/EnetClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>

#include "platform/room/EnetSupport.h"
#include "platform/room/Log.h"
#include "platform/room/Protocol.h"

namespace room {

EnetClient::EnetClient() = default;

EnetClient::~EnetClient() {
    CloseLink();
    ServeClosing(true);
}

std::int64_t EnetClient::LocalTimeUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool EnetClient::OpenLink(const ConnectSettings& settings) {
    CloseLink();
    EnsureEnetInitialized();
    std::string hostName;
    std::uint16_t port = 0;
    if (!ParseHostPort(settings.serverAddress, &hostName, &port) || port == 0) {
        LogError("room server address \"" + settings.serverAddress + "\" is not HOST:PORT");
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, hostName.c_str()) != 0 &&
        enet_address_set_host(&address, hostName.c_str()) != 0) {
        LogError("cannot resolve room server host \"" + hostName + "\"");
        return false;
    }
    address.port = port;
    host_ = enet_host_create(nullptr, 1, protocol::kChannelCount, 0, 0);
    if (!host_) {
        LogError("cannot open a UDP socket for the room service");
        return false;
    }
    peer_ = enet_host_connect(host_, &address, protocol::kChannelCount, 0);
    if (!peer_) {
        LogError("cannot start a connection to " + settings.serverAddress);
        DestroyHost();
        return false;
    }
    // The connection counts as lost after this much silence from the server. ENet's own time-out
    // (a packet unacknowledged that long) is kept well above it: its retransmissions back off, so on
    // a lossy network a few losses in a row would reach a short one while the server still answers.
    silenceMs_ =
        static_cast<enet_uint32>(settings.disconnectTimeoutMs > 0 ? settings.disconnectTimeoutMs : 1500);
    enet_peer_timeout(peer_, 0, std::max<enet_uint32>(5000, 2 * silenceMs_),
                      std::max<enet_uint32>(10000, 4 * silenceMs_));
    // Pings often enough that silence means a lost server, not a quiet one.
    enet_peer_ping_interval(peer_, std::max<enet_uint32>(50, std::min<enet_uint32>(500, silenceMs_ / 6)));
    everUp_ = false;
    enet_host_flush(host_);
    return true;
}

void EnetClient::DestroyHost() {
    if (host_)
        enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
}

void EnetClient::CloseLink() {
    if (peer_ && peer_->state == ENET_PEER_STATE_CONNECTED) {
        // A reliable message may still wait for room in ENet's send window (several in a row, as a turn sends
        // them on virtual time or on a slow link): cut off at once, the last move of a player who quits right
        // after it would never reach the other device. The goodbye goes after the queue, in the background.
        enet_peer_disconnect_later(peer_, 0);
        enet_host_flush(host_);
        closing_.push_back({host_, enet_time_get()});
        host_ = nullptr;
        peer_ = nullptr;
        return;
    }
    if (peer_) {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
    }
    DestroyHost();
}

void EnetClient::ServeClosing(bool wait) {
    for (auto it = closing_.begin(); it != closing_.end();) {
        bool done = false;
        ENetEvent event;
        do {
            int got;
            while (!done && (got = enet_host_service(it->host, &event, wait ? 10 : 0)) != 0) {
                if (got < 0 || event.type == ENET_EVENT_TYPE_DISCONNECT)
                    done = true;
                else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);  // on the way out: nothing more is read
            }
            done = done || enet_time_get() - it->startMs >= kGoodbyeMs;
        } while (wait && !done);
        if (done) {
            enet_host_destroy(it->host);
            it = closing_.erase(it);
        } else {
            ++it;
        }
    }
}

void EnetClient::SendBytes(std::uint8_t channel, const char* data, std::size_t size) {
    if (!peer_)
        return;
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer_, channel, packet) != 0) {
        enet_packet_destroy(packet);
        LogWarning("a message to the room server could not be queued");
        return;
    }
    // Out at once rather than at the next frame: a frame's worth of delay is latency.
    enet_host_flush(host_);
}

void EnetClient::PollClosedLink() {
    ServeClosing(false);
}

void EnetClient::PollLink() {
    ServeClosing(false);
    if (!host_)
        return;
    ENetEvent event;
    bool down = false;
    DisconnectCause cause = DisconnectCause::None;
    // Silence counts only while this client listens: after a long frame (a scene loading, say) the
    // server gets its chance to be heard again before the connection is called lost.
    const enet_uint32 polledAt = enet_time_get();
    if (polledAt - lastPollMs_ > silenceMs_ / 2)
        lastHeardMs_ = polledAt;
    lastPollMs_ = polledAt;
    while (!down && enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                everUp_ = true;
                lastHeardMs_ = host_->serviceTime;
                // Until a first answer measures it, the round trip is taken as longer than the server's
                // guess: the hello's retransmissions then trail the server's repeated handshake.
                peer_->roundTripTime = kHelloRoundTripMs;
                PushLinkUp();
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                lastHeardMs_ = host_->serviceTime;
                PushLinkMessage(event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                down = true;
                if (!everUp_) {
                    cause = DisconnectCause::ConnectFailed;
                } else if (event.data == 0) {
                    cause = DisconnectCause::Timeout;
                } else if (event.data <= static_cast<enet_uint32>(DisconnectCause::InvalidTicket)) {
                    cause = static_cast<DisconnectCause>(event.data);
                } else {
                    cause = DisconnectCause::ProtocolError;
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    // Heard from lately: a message, or an acknowledgement of what this client sent (pings included).
    if (!down && everUp_ && peer_ && peer_->state == ENET_PEER_STATE_CONNECTED) {
        const enet_uint32 now = host_->serviceTime;
        const enet_uint32 silent = std::min(now - lastHeardMs_, now - peer_->lastReceiveTime);
        if (silent > silenceMs_) {
            LogWarning("nothing from the room server for " + std::to_string(silent) + " ms");
            enet_peer_reset(peer_);
            down = true;
            cause = DisconnectCause::Timeout;
        }
    }
    if (down) {
        peer_ = nullptr;  // ENet has already reset it
        DestroyHost();
        PushLinkDown(cause);
    }
}

}  // namespace room

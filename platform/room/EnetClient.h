#pragma once

#include "platform/room/ProtocolClient.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace room {

// The room client over the network, to a boardgames-server. No thread of its own: the network
// is served from inside Service(), so call it every frame (a connection left unserved for
// longer than its disconnect time out counts as lost).
class EnetClient : public ProtocolClient {
public:
    EnetClient();
    ~EnetClient() override;

protected:
    bool OpenLink(const ConnectSettings& settings) override;
    void CloseLink() override;
    void SendBytes(std::uint8_t channel, const char* data, std::size_t size) override;
    void PollLink() override;
    std::int64_t LocalTimeUs() const override;

private:
    void DestroyHost();

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    // The first message (the hello) leaves this long after ENet reports the connection. When this client's
    // acknowledgement of the server's handshake is lost, the server repeats the handshake and refuses,
    // unacknowledged, whatever comes before it completes; a hello sent at once has its retransmissions
    // run just ahead of the server's on the same doubling schedule, so each reaches the server just before
    // the acknowledgement that completes it, and is refused again, each time a round later and twice as
    // long, past the server's hello time-out. Sent a little later (longer than a frame between two
    // Service calls, and little beside the round trip) it follows that acknowledgement.
    static constexpr std::uint32_t kFirstMessageDelayMs = 20;

    bool everUp_ = false;
    std::uint32_t upAtMs_ = 0;        // ENet time at which the link counts as up; 0: not waiting
    std::uint32_t silenceMs_ = 1500;  // silence from the server after which the connection is lost
    std::uint32_t lastHeardMs_ = 0;   // ENet time of the last event from the server
    std::uint32_t lastPollMs_ = 0;    // ENet time of the last PollLink
};

}  // namespace room

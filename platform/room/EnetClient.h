#pragma once

#include <cstdint>
#include <vector>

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
    void PollClosedLink() override;
    std::int64_t LocalTimeUs() const override;

private:
    // How long a closed connection may take to hand the server what is still queued before its goodbye.
    static constexpr std::uint32_t kGoodbyeMs = 500;

    // A closed connection on its way out: served from PollLink (and at the end, from the destructor)
    // until the server has answered its goodbye or kGoodbyeMs are over.
    struct Closing {
        ENetHost* host;
        std::uint32_t startMs;
    };

    void DestroyHost();
    // Serves the closing connections; with wait, until each is done.
    void ServeClosing(bool wait);

    std::vector<Closing> closing_;

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    // The round trip assumed for the hello, above ENet's first guess (500 ms) that the server uses for its
    // handshake. When this client's acknowledgement of that handshake is lost, the server repeats it and
    // refuses, unacknowledged, whatever comes before it completes. With the same guess the hello's
    // retransmissions ran on the same doubling schedule a few milliseconds ahead of the repeated handshake,
    // so each reached the server just before the acknowledgement that completed it: the hello came a round
    // later, each round twice as long, until the gap passed the server's hello time-out. With a longer guess
    // it comes a quarter of a round after.
    static constexpr std::uint32_t kHelloRoundTripMs = 750;

    bool everUp_ = false;
    std::uint32_t silenceMs_ = 1500;  // silence from the server after which the connection is lost
    std::uint32_t lastHeardMs_ = 0;   // ENet time of the last event from the server
    std::uint32_t lastPollMs_ = 0;    // ENet time of the last PollLink
};

}  // namespace room

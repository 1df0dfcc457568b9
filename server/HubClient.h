#pragma once

#include "platform/room/ProtocolClient.h"
#include "server/Outbox.h"

namespace room {

class Hub;

// A room client of an in-process Hub, on the hub's virtual time. Same behaviour as EnetClient.
class HubClient : public ProtocolClient {
public:
    explicit HubClient(Hub& hub);
    ~HubClient() override;

    // For Hub.
    void ReceiveFromHub(const char* data, std::size_t size);
    void LinkLost(DisconnectCause cause);
    server::PeerId Peer() const { return peer_; }

protected:
    bool OpenLink(const ConnectSettings& settings) override;
    void CloseLink() override;
    void SendBytes(std::uint8_t channel, const char* data, std::size_t size) override;
    void PollLink() override {}
    std::int64_t LocalTimeUs() const override;

private:
    Hub& hub_;
    server::PeerId peer_ = 0;
};

}  // namespace room

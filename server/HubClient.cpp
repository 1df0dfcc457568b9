/*
 * Ties a client to its hub by a peer number, where 0 means no link; sending, closing and losing
 * the link do nothing then.
 */
#include "server/HubClient.h"

#include "server/Hub.h"

namespace room {

HubClient::HubClient(Hub& hub) : hub_(hub) {}

HubClient::~HubClient() {
    // The hub keeps a plain pointer to this client, which must leave its map before the object
    // goes.
    CloseLink();
}

std::int64_t HubClient::LocalTimeUs() const {
    return hub_.NowUs();
}

bool HubClient::OpenLink(const ConnectSettings& /*settings*/) {
    CloseLink();
    peer_ = hub_.Attach(*this);
    PushLinkUp();
    return true;
}

void HubClient::CloseLink() {
    if (peer_ == 0)
        return;
    const server::PeerId peer = peer_;
    // Cleared before Detach, so that a LinkLost during that call reports nothing.
    peer_ = 0;
    hub_.Detach(peer);
}

void HubClient::SendBytes(std::uint8_t /*channel*/, const char* data, std::size_t size) {
    if (peer_ != 0)
        hub_.FromClient(peer_, data, size);
}

void HubClient::ReceiveFromHub(const char* data, std::size_t size) {
    PushLinkMessage(reinterpret_cast<const std::uint8_t*>(data), size);
}

void HubClient::LinkLost(DisconnectCause cause) {
    if (peer_ == 0)
        return;
    peer_ = 0;
    PushLinkDown(cause);
}

}  // namespace room

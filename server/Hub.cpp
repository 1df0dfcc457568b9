/*
 * Joins the room service to its clients by direct calls in both directions. The map of attached
 * clients decides what passes: messages from or to a peer number absent from it are dropped.
 */
#include "server/Hub.h"

#include "server/HubClient.h"

namespace room {

Hub::Hub(server::RoomServiceSettings settings) : service_(std::move(settings), *this) {}

server::RoomServiceSettings Hub::TestSettings() {
    server::RoomServiceSettings s;
    s.messagesPerSecond = 1e12;
    s.bytesPerSecond = 1e15;
    s.maxRoomsPerClient = 1000000;
    s.roomCreatesPerMinute = 1e12;
    return s;
}

Hub::~Hub() {
    // LinkLost sets the client's peer number to 0, so its later CloseLink does not call into the
    // destroyed hub.
    for (auto& [peer, client] : clients_)
        client->LinkLost(DisconnectCause::ServerShutdown);
}

std::unique_ptr<HubClient> Hub::CreateClient() {
    return std::make_unique<HubClient>(*this);
}

void Hub::AdvanceMs(std::int64_t ms) {
    // However long the step, the service ticks once, at the new time: 1500 ms adds 1500000 and
    // gives one Tick.
    nowUs_ += ms * 1000;
    service_.Tick(nowUs_);
}

server::PeerId Hub::Attach(HubClient& client) {
    const server::PeerId peer = nextPeer_++;
    // Registered before OnConnect, so that anything the service sends during that call finds the
    // client.
    clients_[peer] = &client;
    service_.OnConnect(peer, nowUs_);
    return peer;
}

void Hub::Detach(server::PeerId peer) {
    // Erasing first means a repeated Detach tells the service nothing.
    if (clients_.erase(peer) > 0)
        service_.OnDisconnect(peer, nowUs_);
}

void Hub::DropConnection(HubClient& client) {
    // Taken before LinkLost, which resets it to 0.
    const server::PeerId peer = client.Peer();
    Detach(peer);
    client.LinkLost(DisconnectCause::Timeout);
}

void Hub::FromClient(server::PeerId peer, const char* data, std::size_t size) {
    if (!clients_.count(peer))
        return;
    service_.OnMessage(peer, reinterpret_cast<const std::uint8_t*>(data), size, nowUs_);
}

void Hub::Send(server::PeerId peer, std::uint8_t /*channel*/, const char* data, std::size_t size) {
    auto it = clients_.find(peer);
    if (it != clients_.end())
        it->second->ReceiveFromHub(data, size);
}

void Hub::Close(server::PeerId peer, DisconnectCause cause) {
    auto it = clients_.find(peer);
    if (it == clients_.end())
        return;
    HubClient* client = it->second;
    clients_.erase(it);
    client->LinkLost(cause);
}

}  // namespace room

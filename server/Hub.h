#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/room/RoomTypes.h"
#include "server/RoomService.h"

namespace room {

class HubClient;

// An in-process room service for unit tests of game code: the server's own rules, with
// messages handed over in memory and time that moves only when the test says so. Messages
// are passed on at once; each client hears them at its next Service(). The hub must outlive
// its clients. Single-threaded.
class Hub : public server::Outbox {
public:
    explicit Hub(server::RoomServiceSettings settings = TestSettings());

    // The server's rules without its defences against hostile clients (budgets of messages, of
    // rooms created): game code under test sends what it sends, on time that may stand still.
    static server::RoomServiceSettings TestSettings();
    ~Hub() override;

    // A new client of this hub (not connected yet: call Connect with any server address).
    std::unique_ptr<HubClient> CreateClient();

    std::int64_t NowUs() const { return nowUs_; }
    // Moves virtual time on and runs the service's timers (time to live of rooms and places).
    void AdvanceMs(std::int64_t ms);
    // Cuts a client off as a lost connection would: the service and the client both notice.
    void DropConnection(HubClient& client);

    server::RoomService& Service() { return service_; }

    // For HubClient.
    server::PeerId Attach(HubClient& client);
    void Detach(server::PeerId peer);
    void FromClient(server::PeerId peer, const char* data, std::size_t size);

    // server::Outbox
    void Send(server::PeerId peer, std::uint8_t channel, const char* data, std::size_t size) override;
    void Close(server::PeerId peer, DisconnectCause cause) override;

private:
    server::RoomService service_;
    std::int64_t nowUs_ = 0;
    server::PeerId nextPeer_ = 1;
    std::map<server::PeerId, HubClient*> clients_;
};

}  // namespace room

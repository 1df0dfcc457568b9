/*
 * Plays the input as a script against a RoomService with a simulated clock. The outbox keeps the
 * set of open connections, which the script and the service both change, and aborts when the
 * service addresses a peer outside it. After each record the service's own counts must match that
 * set.
 */
#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/room/Log.h"
#include "server/RoomService.h"
#include "tests/room/fuzz/FuzzTargets.h"

namespace roomfuzz {

namespace {

// Checks that the service only ever speaks to connections it has.
class CheckingOutbox : public server::Outbox {
public:
    std::set<server::PeerId> open;
    void Send(server::PeerId peer, std::uint8_t, const char*, std::size_t) override {
        if (!open.count(peer))
            std::abort();
    }
    void Close(server::PeerId peer, room::DisconnectCause) override {
        if (!open.erase(peer))
            std::abort();
    }
};

}  // namespace

void FuzzService(const std::uint8_t* data, std::size_t size) {
    room::SetLogLevel(room::LogLevel::Error);
    server::RoomServiceSettings settings;
    settings.maxMessageBytes = 4096;
    settings.maxRooms = 16;
    CheckingOutbox outbox;
    server::RoomService service(settings, outbox);
    std::int64_t nowUs = 0;
    std::size_t at = 0;
    while (at + 4 <= size) {
        const server::PeerId peer = 1 + data[at] % 4;
        const std::uint8_t op = data[at + 1] % 4;
        // Low byte first, cut to what is left: bytes 44 and 1 mean 300, but only 100 if 100
        // remain.
        const std::size_t length = std::min<std::size_t>(data[at + 2] | (data[at + 3] << 8), size - at - 4);
        const std::uint8_t* bytes = data + at + 4;
        at += 4 + length;
        switch (op) {
            case 0:
                // Entered before the call, so the service may already answer the peer from inside
                // OnConnect.
                if (outbox.open.insert(peer).second)
                    service.OnConnect(peer, nowUs);
                break;
            case 1:
                if (outbox.open.count(peer))
                    service.OnMessage(peer, bytes, length, nowUs);
                break;
            case 2:
                if (outbox.open.erase(peer))
                    service.OnDisconnect(peer, nowUs);
                break;
            case 3:
                // Each payload byte is worth 10 ms: a length of 300 moves the clock 3 s.
                nowUs += static_cast<std::int64_t>(length) * 10000;
                service.Tick(nowUs);
                break;
        }
        if (service.SessionCount() != outbox.open.size() ||
            service.Counters().connections != outbox.open.size())
            std::abort();
    }
    // Loops over a copy, as Close may erase from the set meanwhile.
    for (server::PeerId peer : std::set<server::PeerId>(outbox.open))
        service.OnDisconnect(peer, nowUs);
    if (service.Counters().players != 0 && service.RoomCount() == 0)
        std::abort();
}

}  // namespace roomfuzz

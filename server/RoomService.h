#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "server/Mailer.h"
#include "server/Matchmaker.h"
#include "server/Outbox.h"
#include "server/RoomServiceSettings.h"
#include "server/ServerCounters.h"
#include "server/Session.h"

namespace server {

// The room service apart from any transport: sessions, the decoding of their messages and
// their dispatch to the matchmaker and to the rooms. It knows nothing of any game. Time is
// given by the caller in microseconds, so a hub can run it on virtual time. Not thread-safe:
// one caller.
class RoomService {
public:
    RoomService(RoomServiceSettings settings, Outbox& outbox);
    ~RoomService();

    void OnConnect(PeerId peer, std::int64_t nowUs);
    void OnMessage(PeerId peer, const std::uint8_t* data, std::size_t size, std::int64_t nowUs);
    void OnDisconnect(PeerId peer, std::int64_t nowUs);
    // Ends inactive places and empty rooms whose time to live ran out.
    void Tick(std::int64_t nowUs);
    // Microseconds until the next Tick has work (or a second when nothing waits).
    std::int64_t NextDeadlineUs(std::int64_t nowUs) const;

    const ServerCounters& Counters() const { return counters_; }
    const RoomServiceSettings& Settings() const { return settings_; }
    std::size_t RoomCount() const { return matchmaker_.RoomCount(); }
    std::size_t SessionCount() const { return sessions_.size(); }

private:
    void Handle(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleHello(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleJoinRandom(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleSetProperties(Session& s, const room::MessageReader& m);
    void HandleRaiseEvent(Session& s, const room::MessageReader& m);
    void HandleRpc(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleTransfer(Session& s, const room::MessageReader& m);
    void HandleLoadLevel(Session& s, const room::MessageReader& m);

    void CloseSession(PeerId peer, room::DisconnectCause cause, const std::string& reason,
                      std::int64_t nowUs);
    std::string NewUserId();

    RoomServiceSettings settings_;
    Outbox& outbox_;
    ServerCounters counters_;
    Mailer mailer_;
    Matchmaker matchmaker_;
    std::unordered_map<PeerId, Session> sessions_;
    std::mt19937_64 random_;
};

}  // namespace server

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "server/DeadlineQueue.h"
#include "server/LoopLedger.h"
#include "server/Mailer.h"
#include "server/Matchmaker.h"
#include "server/Outbox.h"
#include "server/RoomServiceSettings.h"
#include "server/ServerCounters.h"
#include "server/SessionAnswers.h"
#include "server/Session.h"

namespace room {
class MessageScan;
}

namespace server {

// The room service apart from any transport: sessions, the decoding of their messages and
// their dispatch to the matchmaker and to the rooms. It knows nothing of any game. Time is
// given by the caller in microseconds, so a hub can run it on virtual time. Not thread-safe:
// one caller.
class RoomService {
public:
    RoomService(RoomServiceSettings settings, Outbox& outbox);
    ~RoomService();

    // address: the client's IP address, for the limits shared by one address (empty: not known).
    void OnConnect(PeerId peer, std::int64_t nowUs, std::string address = {});
    void OnMessage(PeerId peer, const std::uint8_t* data, std::size_t size, std::int64_t nowUs);
    void OnDisconnect(PeerId peer, std::int64_t nowUs);
    // Forgets the peer and has the transport close its connection with this cause; reason is logged.
    void Close(PeerId peer, room::DisconnectCause cause, const std::string& reason, std::int64_t nowUs);
    // Ends inactive places and empty rooms whose time to live ran out, and connections that
    // never said hello.
    void Tick(std::int64_t nowUs);
    // Microseconds until the next Tick has work (or a second when nothing waits).
    std::int64_t NextDeadlineUs(std::int64_t nowUs) const;

    const ServerCounters& Counters() const { return counters_; }
    // For the transport, which finds these.
    void CountFellBehind() { ++counters_.fellBehind; }
    void CountSendFailure() { ++counters_.sendFailures; }
    // Connections that wait their turn, and how many one pass of the transport took in.
    void NoteAcceptPass(std::size_t waiting, std::size_t accepted) {
        counters_.connectionsWaiting = waiting;
        counters_.mostAcceptedInOnePass = std::max<std::uint64_t>(counters_.mostAcceptedInOnePass, accepted);
    }
    const RoomServiceSettings& Settings() const { return settings_; }
    std::size_t RoomCount() const { return matchmaker_.RoomCount(); }
    const Matchmaker& Rooms() const { return matchmaker_; }
    std::size_t SessionCount() const { return sessions_.size(); }

private:
    void Handle(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleHello(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    // The hello's session token says who this is (empty: nobody); false when the connection was closed.
    bool AcceptSession(Session& s, const std::string& player, std::int64_t nowUs);
    void Welcome(Session& s, std::int64_t nowUs);
    // Finishes the hellos whose session lookups were answered.
    void TakeSessionAnswers(std::int64_t nowUs);
    // A create, join, join-or-create, rejoin or random join, as the client sent it.
    struct RoomRequest {
        room::protocol::Kind kind = room::protocol::Kind::JoinRoom;
        std::string name;
        room::RoomOptions options;
        std::string secret;
        std::optional<std::uint64_t> received;
        room::Value::Map expected;
        int expectedMax = 0;
    };
    // Serves the request here, or sends the client to the node that serves it.
    void HandleRoomRequest(Session& s, RoomRequest r, std::int64_t nowUs);
    // The router's answer to r, for the session of peer if it is still here.
    void Routed(PeerId peer, const std::string& space, RoomRequest r, const Routing& routing);
    // op: what is done here (a create, a join or a rejoin); failures are told as r's kind. charged:
    // the matchmaker's front already spent a creation from the client's budgets.
    void ServeHere(Session& s, RoomRequest& r, room::protocol::Kind op, std::int64_t nowUs,
                   bool charged = false);
    void HandleSetProperties(Session& s, const room::MessageReader& m);
    void HandleRaiseEvent(Session& s, const room::MessageScan& m);
    void HandleRpc(Session& s, const room::MessageScan& m, std::int64_t nowUs);
    void HandleTransfer(Session& s, const room::MessageReader& m);
    void HandleLoadLevel(Session& s, const room::MessageReader& m);

    // Charges a message to the session's budgets; false when it is refused (or the session closed).
    bool WithinBudget(Session& s, const std::uint8_t* data, std::size_t size, std::int64_t nowUs);
    std::string NewUserId();

    // Every entry point notes the time first: the referees read it, and run the ledger's answers.
    void Advance(std::int64_t nowUs);

    RoomServiceSettings settings_;
    Outbox& outbox_;
    ServerCounters counters_;
    Mailer mailer_;
    std::int64_t nowUs_ = 0;
    LoopLedger ledger_;
    Matchmaker matchmaker_;
    std::unordered_map<PeerId, Session> sessions_;
    DeadlineQueue<PeerId> helloDeadlines_;
    // Shared with the lookups on their way, which may answer after this service is gone.
    std::shared_ptr<SessionAnswers> sessionAnswers_ = std::make_shared<SessionAnswers>();
    std::uint64_t lastSessionLookup_ = 0;
    std::size_t awaitingSessions_ = 0;
    std::mt19937_64 random_;
    std::int64_t routedAtUs_ = 0;
};

}  // namespace server

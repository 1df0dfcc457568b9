#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "platform/room/RoomTypes.h"
#include "server/ServerCounters.h"

namespace server {

using PeerId = std::uint32_t;

struct RoomServiceSettings {
    std::size_t maxMessageBytes = 64 * 1024;
    int maxRoomPlayers = 32;  // also the maximum of rooms created with no maximum
    std::size_t maxRooms = 100000;
    std::size_t maxRoomProperties = 256;
    int maxEmptyRoomTtlMs = 300000;
    int maxPlayerTtlMs = 300000;
    std::vector<std::string> appIds;  // empty: any application id
    // With a game backend: the player id of a session token, empty when the token is not valid. A hello
    // then needs a valid token and its user id is the token's player. Unset: user ids as the hello says.
    std::function<std::string(const std::string& token)> playerForToken;
};

// Where the service's messages go: the network server, or the in-process hub.
class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void Send(PeerId peer, std::uint8_t channel, const char* data, std::size_t size) = 0;
    // Closes a connection; the service has already forgotten the peer.
    virtual void Close(PeerId peer, room::DisconnectCause cause) = 0;
};

// The rules of the room service, apart from any transport: sessions, the default lobby,
// rooms and matchmaking, actor numbers, the master client, time to live of empty rooms and of
// inactive places, relaying of events and remote calls stamped with their true sender, view
// ownership and level loads. It knows nothing of any game. Time is given by the caller in
// microseconds, so a hub can run it on virtual time. Not thread-safe: one caller.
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
    std::size_t RoomCount() const { return rooms_.size(); }
    std::size_t SessionCount() const { return sessions_.size(); }

private:
    struct Room;
    struct Place {
        int actor = 0;
        std::string userId;
        std::string nickName;
        PeerId peer = 0;
        bool inactive = false;
        std::int64_t expiresUs = 0;
        // Given only to the place's holder: user ids are public in the room, so taking a place
        // back needs more than one.
        std::string rejoinSecret;
    };
    struct Session {
        PeerId peer = 0;
        bool welcomed = false;
        std::string appId;
        std::string gameVersion;
        std::string space;  // application id and version: clients of different spaces never meet
        std::string userId;
        std::string nickName;
        bool inLobby = false;
        Room* room = nullptr;
        int actor = 0;
    };
    struct Room {
        std::string space;
        std::string name;
        room::RoomOptions options;
        int capacity = 0;
        std::uint64_t sequence = 0;
        int nextActor = 1;
        int master = 0;
        std::string level;
        std::map<int, int> owners;
        std::vector<Place> places;  // by actor number
        std::int64_t emptySinceUs = -1;
    };

    void Handle(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleHello(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleCreate(Session& s, const std::string& name, room::RoomOptions options,
                      room::protocol::Kind request, std::int64_t nowUs);
    void HandleJoin(Session& s, const std::string& name, room::protocol::Kind request, std::int64_t nowUs);
    void HandleJoinRandom(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleRejoin(Session& s, const std::string& name, const std::string& secret, std::int64_t nowUs);
    void HandleSetProperties(Session& s, const room::MessageReader& m);
    void HandleRaiseEvent(Session& s, const room::MessageReader& m);
    void HandleRpc(Session& s, const room::MessageReader& m, std::int64_t nowUs);
    void HandleTransfer(Session& s, const room::MessageReader& m);
    void HandleLoadLevel(Session& s, const room::MessageReader& m);

    void Fail(Session& s, room::protocol::Kind request, room::ErrorCode code, const std::string& message);
    void CloseSession(PeerId peer, room::DisconnectCause cause, const std::string& reason,
                      std::int64_t nowUs);
    void EnterRoom(Session& s, Room& r, std::int64_t nowUs);
    void LeaveRoom(Session& s, bool becomeInactive, std::int64_t nowUs);
    void RemovePlace(Room& r, int actor);
    void ExpirePlaces(Room& r, std::int64_t nowUs);
    void UpdateMaster(Room& r);
    void SendSnapshot(Session& s, Room& r, const std::string& rejoinSecret);
    bool DestroyIfDone(Room& r, std::int64_t nowUs);

    Room* FindRoom(const std::string& space, const std::string& name);
    Place* FindPlace(Room& r, int actor);
    Place* FindPlaceByUser(Room& r, const std::string& userId);
    int ClampTtl(int ttlMs, int maxMs) const;
    std::string NewRoomName(const std::string& space);
    std::string NewUserId();
    std::string NewSecret();

    void Send(PeerId peer, const room::MessageWriter& w,
              std::uint8_t channel = room::protocol::kChannelReliable);
    // To the active players of a room; exceptActor 0 sends to all of them.
    void Broadcast(Room& r, const room::MessageWriter& w, int exceptActor = 0);

    RoomServiceSettings settings_;
    Outbox& outbox_;
    std::unordered_map<PeerId, Session> sessions_;
    std::map<std::string, std::unique_ptr<Room>> rooms_;  // by space and name
    std::uint64_t nextSequence_ = 1;
    std::mt19937_64 random_;
    ServerCounters counters_;
};

}  // namespace server

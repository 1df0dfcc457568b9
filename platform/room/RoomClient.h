#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/room/NetworkView.h"
#include "platform/room/RoomListener.h"
#include "platform/room/RoomTypes.h"
#include "platform/room/Value.h"

namespace room {

// The game code's side of the real-time room service.
//
// Everything happens on one thread. Operations return at once (true when the request was sent,
// false when the client's state does not allow it; the reason is logged); results arrive as
// notices to the listeners, and notices are delivered only from inside Service(), which the
// owner calls once per frame on the main thread. Nothing is delivered from another thread.
//
// Implementations: OfflineClient (the default: connected to nothing, in no room),
// EnetClient (a real server over the network), HubClient (an in-process hub on virtual time,
// for unit tests). The game reaches the current one through room::Client().
//
// Wiring, once at start-up:
//     static room::EnetClient net;                 // or hub.CreateClient() in a test
//     room::SetClient(&net);
//     net.SetSceneLoader([](const std::string& name) { /* the engine loads the scene */ });
//     room::SetLogSink(/* the engine's log */);
// and in the frame loop, between input and the components' Update:
//     room::Client().Service();
class RoomClient {
public:
    using SceneLoader = std::function<void(const std::string& levelName)>;

    RoomClient();
    virtual ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // Per frame: takes in what the network brought and delivers the notices.
    virtual void Service() = 0;

    // --- connection ---
    virtual bool Connect(const ConnectSettings& settings) = 0;
    virtual void Disconnect() = 0;
    virtual ClientState State() const = 0;
    bool IsConnected() const;          // a live connection with the server's welcome received
    bool IsConnectedAndReady() const;  // connected and no lobby or room operation in flight
    bool InLobby() const { return State() == ClientState::InLobby; }
    bool InRoom() const { return State() == ClientState::InRoom; }
    virtual const ConnectSettings& Settings() const = 0;

    // --- lobby and matchmaking (the default lobby) ---
    virtual bool JoinLobby() = 0;
    // Matches open, visible rooms with a free place whose lobby-listed properties equal every
    // expected one and, when expectedMaxPlayers is not 0, whose maximum equals it.
    virtual bool JoinRandomRoom(const Value::Map& expectedProperties = {}, int expectedMaxPlayers = 0) = 0;
    // An empty name lets the server choose one (CurrentRoom()->name once joined).
    virtual bool CreateRoom(const std::string& name, const RoomOptions& options = {}) = 0;
    virtual bool JoinRoom(const std::string& name) = 0;
    virtual bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options = {}) = 0;
    // Takes back this user's inactive place within the room's player time to live. When the
    // connection is gone it reconnects with the last settings first. The events and remote calls the
    // place missed are then delivered as live ones, in order, before OnRoomResumed says whether
    // that was all of them.
    virtual bool RejoinRoom(const std::string& name) = 0;
    // What the last join brought back of the traffic its place missed (None for a new place); known
    // from OnJoinedRoom on.
    virtual Replay JoinReplay() const { return Replay::None; }
    // becomeInactive keeps the place for the room's player time to live. Outside a room: nothing.
    virtual bool LeaveRoom(bool becomeInactive = true) = 0;

    // --- the current room ---
    virtual const RoomInfo* CurrentRoom() const = 0;  // nullptr outside a room
    virtual Player LocalPlayer() const = 0;           // actor number 0 outside a room
    std::vector<Player> PlayerList() const;           // active players, by actor number
    bool IsMasterClient() const;
    virtual bool SetRoomOpen(bool open) = 0;
    virtual bool SetRoomVisible(bool visible) = 0;
    // Merges into the room's custom properties (a Nil value removes the key); seen by everyone.
    virtual bool SetCustomProperties(const Value::Map& properties) = 0;

    // --- messages ---
    virtual bool RaiseEvent(std::uint8_t code, const Value::Array& content,
                            ReceiverGroup receivers = ReceiverGroup::Others) = 0;
    virtual bool Rpc(int viewId, const std::string& method, RpcTarget target, const Value::Array& args) = 0;

    // --- networked views (see NetworkView) ---
    virtual int ViewOwner(int viewId) const = 0;
    bool IsViewMine(int viewId) const;
    virtual bool TransferOwnership(int viewId, int newOwnerActorNr) = 0;
    void RegisterView(NetworkView& view);
    void UnregisterView(NetworkView& view);
    NetworkView* FindView(int viewId) const;

    // --- time ---
    // Seconds on the server's clock, the same on every client of a server within a few ms.
    virtual double ServerTime() const = 0;
    virtual std::int64_t ServerTimeMs() const = 0;

    // --- levels kept in step with the room ---
    // Loads a level: when automatic scene synchronisation is on and this client is the master
    // client in a room, tells the room first (its other players and later joiners with
    // synchronisation on load it too; view ownership starts afresh); then calls the scene
    // loader at once. A level that arrives from the room is loaded from inside Service().
    void LoadLevel(const std::string& levelName);
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
    bool AutomaticallySyncScene() const { return autoSyncScene_; }
    const std::string& LoadedLevel() const { return loadedLevel_; }

    // --- notices ---
    void AddListener(RoomListener* listener);
    void RemoveListener(RoomListener* listener);

protected:
    // Tells the room about a level load of the master client.
    virtual void SendLevelLoad(const std::string& levelName) = 0;
    // Calls the scene loader for a level that reached this client through the room.
    void LoadLevelFromRoom(const std::string& levelName);
    // Calls fn for every listener; listeners added or removed on the way are respected.
    void Notify(const std::function<void(RoomListener&)>& fn);
    void DeliverRpc(int viewId, const std::string& method, const Value::Array& args, const RpcInfo& info);

private:
    std::vector<RoomListener*> listeners_;
    int notifyDepth_ = 0;
    std::map<int, NetworkView*> views_;
    SceneLoader sceneLoader_;
    bool autoSyncScene_ = false;
    std::string loadedLevel_;
};

// The process-wide client the game code uses. By default an OfflineClient.
RoomClient& Client();
// Installs a client as the process-wide one (not owned; it must outlive its use);
// nullptr puts the offline client back. Returns the previous one.
RoomClient* SetClient(RoomClient* client);

// Installs a client for a scope (tests), putting the previous one back at the end.
class ScopedClient {
public:
    explicit ScopedClient(RoomClient& client) : previous_(SetClient(&client)) {}
    ~ScopedClient() { SetClient(previous_); }
    ScopedClient(const ScopedClient&) = delete;
    ScopedClient& operator=(const ScopedClient&) = delete;

private:
    RoomClient* previous_;
};

}  // namespace room

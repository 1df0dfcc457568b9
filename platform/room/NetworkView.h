#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/room/RoomTypes.h"

namespace room {

class RoomClient;

// A networked object of a level: the same view id on every device names the same object.
// It has an owner (an actor number; 0 means the level itself, steered by the master client)
// and receives remote calls by method name. Owner and ownership live in the room, so a
// transfer is seen by every player and by late joiners; ownership resets on a synchronised
// level load.
class NetworkView {
public:
    using RpcHandler = std::function<void(const Value::Array& args, const RpcInfo& info)>;

    // Registers with the client (the process-wide room::Client() when none is given).
    explicit NetworkView(int viewId, RoomClient* client = nullptr);
    ~NetworkView();
    NetworkView(const NetworkView&) = delete;
    NetworkView& operator=(const NetworkView&) = delete;

    int ViewId() const { return viewId_; }
    int OwnerActorNr() const;
    // The local player owns it, or the level owns it and the local player is the master client.
    bool IsMine() const;
    // Asks the room to give the view to another actor; only its owner may (the master client
    // for a level-owned view). Returns false when the local client knows it is not allowed.
    bool TransferOwnership(int newOwnerActorNr);

    void RegisterRpc(const std::string& method, RpcHandler handler);
    void UnregisterRpc(const std::string& method);
    bool Rpc(const std::string& method, RpcTarget target, const Value::Array& args = {});

    // Called by the client when a remote call for this view arrives; unknown methods are logged.
    void Deliver(const std::string& method, const Value::Array& args, const RpcInfo& info);
    RoomClient& Client() const { return *client_; }

private:
    int viewId_;
    RoomClient* client_;
    std::map<std::string, RpcHandler> handlers_;
};

}  // namespace room

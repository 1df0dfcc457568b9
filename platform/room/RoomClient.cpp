/*
 * Holds the process-wide client pointer and the parts of RoomClient that do not depend on the
 * link. The room queries are worked out from the subclass's State(), CurrentRoom(), LocalPlayer()
 * and ViewOwner(), so they keep no copy of the room. A subclass pushes traffic the other way:
 * Notify() passes notices to the listeners, DeliverRpc() finds the target in the view table, and
 * LoadLevelFromRoom() calls the scene loader. Listeners and views are held as raw pointers, so
 * each must be taken out before it is destroyed.
 */
#include "platform/room/RoomClient.h"

#include <algorithm>

#include "platform/room/Log.h"
#include "platform/room/OfflineClient.h"

namespace room {

namespace {

OfflineClient& Offline() {
    // Built on first use, so Client() has something to return however early it is called.
    static OfflineClient offline;
    return offline;
}

RoomClient* g_client = nullptr;

}  // namespace

RoomClient& Client() {
    return g_client ? *g_client : Offline();
}

RoomClient* SetClient(RoomClient* client) {
    RoomClient* previous = &Client();
    // The offline client is stored as null. Client() may have returned its address as the previous
    // client, and passing that back in restores the default.
    g_client = (client == &Offline()) ? nullptr : client;
    return previous;
}

RoomClient::RoomClient() = default;

RoomClient::~RoomClient() {
    // Destroying the installed client makes Client() fall back to the offline one; destroying some
    // other client changes nothing.
    if (g_client == this)
        g_client = nullptr;
}

bool RoomClient::IsConnected() const {
    const ClientState s = State();
    return s != ClientState::Disconnected && s != ClientState::Connecting && s != ClientState::Disconnecting;
}

bool RoomClient::IsConnectedAndReady() const {
    const ClientState s = State();
    return s == ClientState::Connected || s == ClientState::InLobby || s == ClientState::InRoom;
}

std::vector<Player> RoomClient::PlayerList() const {
    std::vector<Player> out;
    if (const RoomInfo* room = CurrentRoom()) {
        for (const Player& p : room->players) {
            if (!p.isInactive)
                out.push_back(p);
        }
    }
    return out;
}

bool RoomClient::IsMasterClient() const {
    const RoomInfo* room = CurrentRoom();
    // Outside a room the local actor number is 0, so a master id of 0 must not count as a match.
    return room && room->masterClientId != 0 && room->masterClientId == LocalPlayer().actorNumber;
}

bool RoomClient::IsViewMine(int viewId) const {
    if (!InRoom())
        return false;
    const int owner = ViewOwner(viewId);
    // Owner 0 means no player owns the view, and it falls to the master client. With master 2,
    // actor 2 gets true for owner 0 and false for owner 3.
    return owner == 0 ? IsMasterClient() : owner == LocalPlayer().actorNumber;
}

void RoomClient::RegisterView(NetworkView& view) {
    auto [it, inserted] = views_.emplace(view.ViewId(), &view);
    if (!inserted) {
        LogWarning("view " + std::to_string(view.ViewId()) +
                   " registered twice; the newer one receives calls");
        it->second = &view;
    }
}

void RoomClient::UnregisterView(NetworkView& view) {
    auto it = views_.find(view.ViewId());
    // A view whose id was taken over by a newer one must not remove the newer entry.
    if (it != views_.end() && it->second == &view)
        views_.erase(it);
}

NetworkView* RoomClient::FindView(int viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second;
}

void RoomClient::LoadLevel(const std::string& levelName) {
    if (autoSyncScene_ && InRoom() && IsMasterClient())
        SendLevelLoad(levelName);
    // Set before the loader runs, so code it calls already sees the new name in LoadedLevel().
    loadedLevel_ = levelName;
    if (sceneLoader_) {
        sceneLoader_(levelName);
    } else {
        LogWarning("no scene loader set; level \"" + levelName + "\" not loaded");
    }
}

void RoomClient::LoadLevelFromRoom(const std::string& levelName) {
    loadedLevel_ = levelName;
    if (sceneLoader_) {
        sceneLoader_(levelName);
    } else {
        LogWarning("no scene loader set; room level \"" + levelName + "\" not loaded");
    }
}

void RoomClient::AddListener(RoomListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void RoomClient::RemoveListener(RoomListener* listener) {
    // Null out rather than erase, so a dispatch in progress keeps its place.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end())
        *it = nullptr;
}

void RoomClient::Notify(const std::function<void(RoomListener&)>& fn) {
    ++notifyDepth_;
    // Listeners added during the dispatch hear the next notice, not this one.
    const std::size_t count = listeners_.size();
    // Goes by index because a handler may add a listener, and the vector's growth would invalidate
    // iterators.
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
        RoomListener* l = listeners_[i];
        if (!l)
            continue;
        // A handler that fails (a type error on event content, say) ends its own handling only.
        try {
            fn(*l);
        } catch (const std::exception& e) {
            LogError(std::string("a room notice handler failed: ") + e.what());
        }
    }
    // Only the outermost dispatch compacts the list. If a handler causes a nested Notify(),
    // erasing there would shift the slots the outer loop is still walking.
    if (--notifyDepth_ == 0)
        std::erase(listeners_, nullptr);
}

void RoomClient::DeliverRpc(int viewId, const std::string& method, const Value::Array& args,
                            const RpcInfo& info) {
    NetworkView* view = FindView(viewId);
    if (!view) {
        LogWarning("remote call \"" + method + "\" for view " + std::to_string(viewId) +
                   ", which is not here");
        return;
    }
    view->Deliver(method, args, info);
}

}  // namespace room

/*
 * Ties a view id to a room client and to a table of remote call handlers. Ownership questions and
 * outgoing calls go to the client with the id, so no owner is stored here; incoming calls arrive
 * through Deliver, which looks the method up in handlers_.
 */
#include "platform/room/NetworkView.h"

#include "platform/room/Log.h"
#include "platform/room/RoomClient.h"

namespace room {

NetworkView::NetworkView(int viewId, RoomClient* client)
    : viewId_(viewId), client_(client ? client : &room::Client()) {
    // The client is handed this very object, and the destructor uses client_ again, so the client
    // must outlive the view.
    client_->RegisterView(*this);
}

NetworkView::~NetworkView() {
    client_->UnregisterView(*this);
}

int NetworkView::OwnerActorNr() const {
    return client_->ViewOwner(viewId_);
}

bool NetworkView::IsMine() const {
    return client_->IsViewMine(viewId_);
}

bool NetworkView::TransferOwnership(int newOwnerActorNr) {
    return client_->TransferOwnership(viewId_, newOwnerActorNr);
}

void NetworkView::RegisterRpc(const std::string& method, RpcHandler handler) {
    // Registering a name again replaces its earlier handler.
    handlers_[method] = std::move(handler);
}

void NetworkView::UnregisterRpc(const std::string& method) {
    handlers_.erase(method);
}

bool NetworkView::Rpc(const std::string& method, RpcTarget target, const Value::Array& args) {
    return client_->Rpc(viewId_, method, target, args);
}

void NetworkView::Deliver(const std::string& method, const Value::Array& args, const RpcInfo& info) {
    auto it = handlers_.find(method);
    if (it == handlers_.end()) {
        LogWarning("view " + std::to_string(viewId_) + " has no remote call \"" + method + "\"");
        return;
    }
    // Copy: a handler may unregister itself.
    RpcHandler handler = it->second;
    try {
        handler(args, info);
    } catch (const std::exception& e) {
        // The exception ends here, so a failing handler does not unwind into Deliver's caller.
        LogError("remote call \"" + method + "\" failed: " + e.what());
    }
}

}  // namespace room

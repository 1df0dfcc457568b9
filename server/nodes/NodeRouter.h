#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/RoomRouter.h"
#include "server/nodes/Directory.h"
#include "server/nodes/DirectoryWorker.h"
#include "server/nodes/Ticket.h"

namespace server::nodes {

struct NodeRouterSettings {
    // This service as a room node; empty: the matchmaker's front alone, which serves no room itself.
    std::string nodeId;
    std::string address;                    // where clients are sent to reach this node
    bool takesHellosWithoutTicket = false;  // the front does; a node takes only clients sent to it
    int heartbeatMs = 1000;
    int nodeExpiryMs = 3000;  // a node not heard of this long is dead, and its rooms lost
    int ticketLifetimeMs = 10000;
    int keepLostRoomsMs = 300000;  // how long a join of a dead node's room hears why it fails
    // A node takes new rooms until it holds this many (or half its clientCapacity in connections)
    // before the next node is used (0: each room to the least-loaded node): a pass over a node's
    // connections costs the same however little it carries, so load gathered on few nodes costs
    // less CPU than load spread thin over all.
    std::size_t fillRooms = 1000;
    // Most clients this node takes, said in its heartbeat: a node half full of connections is not
    // filled further, so that the players still to join its rooms find a place (0: not said).
    std::size_t clientCapacity = 0;
};

// The matchmaker's decisions over a directory of room nodes: a create goes to the fullest live node
// below the fill marks, or the least-loaded one when no node is below them, a join or rejoin to the
// room's node, a random join to the oldest matching open room of any live node; the client is sent
// there with a signed ticket unless this node serves it. As a node, it keeps the directory's view of
// its rooms and its heartbeat, and admits the tickets made for it. One per room service (one
// thread); the directory may be shared.
class NodeRouter : public RoomRouter {
public:
    NodeRouter(NodeRouterSettings settings, std::shared_ptr<Directory> directory, TicketSigner signer);

    void SetAddress(const std::string& address) { settings_.address = address; }
    const NodeRouterSettings& Settings() const { return settings_; }
    // Says at once that this node is alive (before it takes clients), and that it stopped. Both wait for
    // the directory; everything else this router asks of it is asked on its own thread.
    void Announce(std::size_t roomCount, std::size_t clientCount);
    void Withdraw();

    Routing Route(const Session& s, room::protocol::Kind request, const std::string& name,
                  const room::Value::Map& expected, int expectedMax) override;
    void RouteAsync(const Session& s, room::protocol::Kind request, const std::string& name,
                    const room::Value::Map& expected, int expectedMax,
                    std::function<void(const Routing&)> done) override;
    bool Waiting() const override { return worker_.Busy(); }
    bool Admit(const std::string& ticket, const std::string& space, const std::string& userId,
               Admission* admission, std::string* why) override;
    bool TakesHellosWithoutTicket() const override { return settings_.takesHellosWithoutTicket; }
    void Release(const std::string& space, const std::string& name) override;
    void OnRoomChanged(const Room& room) override;
    void OnRoomGone(const Room& room) override;
    void Tick(std::int64_t nowUs, std::size_t roomCount, std::size_t clientCount) override;

private:
    void AnnounceNow(std::size_t roomCount, std::size_t clientCount);
    Routing RouteCreate(const Session& s, const std::string& name);
    Routing RouteToRoom(const Session& s, room::protocol::Kind op, const std::string& name);
    Routing SendTo(const Session& s, const NodeRecord& node, room::protocol::Kind op,
                   const std::string& room);
    const NodeRecord* LiveNode(const std::string& id) const;
    void RefreshNodes(bool force);
    void LogDirectoryError(const std::string& what);
    std::string NewRoomName();
    std::string NewNonce();

    NodeRouterSettings settings_;
    std::shared_ptr<Directory> directory_;
    TicketSigner signer_;
    std::vector<NodeRecord> live_;  // as last read from the directory
    std::int64_t liveReadUs_ = -1;
    std::int64_t nextHeartbeatUs_ = 0;
    std::int64_t lastErrorLogUs_ = -1;
    std::unordered_map<std::string, std::int64_t> usedNonces_;  // until their ticket expires (unix ms)
    std::mt19937_64 random_;
    // Last, so that it stops first: its jobs use the rest. The directory, live_ and random_ are used on
    // its thread only (usedNonces_ on the service's).
    DirectoryWorker worker_;
};

}  // namespace server::nodes

#include "server/nodes/NodeRouter.h"

#include <algorithm>
#include <chrono>

#include "platform/room/Log.h"
#include "server/Room.h"
#include "server/Session.h"
#include "server/nodes/RoomListing.h"

namespace server::nodes {

using room::ErrorCode;
using room::protocol::Kind;

namespace {

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Wall-clock time, because a ticket's expiry is written by one node and compared by another.
// Intervals within this router use SteadyUs, which changes of the system clock do not move.
std::int64_t UnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t SteadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Routing Failure(ErrorCode code, std::string message) {
    Routing r;
    r.action = Routing::Action::Fail;
    r.code = code;
    r.message = std::move(message);
    return r;
}

}  // namespace

NodeRouter::NodeRouter(NodeRouterSettings settings, std::shared_ptr<Directory> directory, TicketSigner signer)
    : settings_(std::move(settings)),
      directory_(std::move(directory)),
      signer_(std::move(signer)),
      random_(std::random_device{}()) {}

void NodeRouter::Announce(std::size_t roomCount, std::size_t clientCount) {
    worker_.Call([&] { AnnounceNow(roomCount, clientCount); });
}

void NodeRouter::AnnounceNow(std::size_t roomCount, std::size_t clientCount) {
    if (!settings_.nodeId.empty())
        directory_->Heartbeat(
            {settings_.nodeId, settings_.address, roomCount, clientCount, settings_.clientCapacity},
            settings_.nodeExpiryMs);
}

void NodeRouter::Withdraw() {
    if (settings_.nodeId.empty())
        return;
    worker_.Call([this] {
        try {
            directory_->EndHeartbeat(settings_.nodeId);
        } catch (const DirectoryError& e) {
            room::LogWarning(std::string("room directory: ") + e.what());
        }
    });
}

void NodeRouter::RouteAsync(const Session& s, Kind request, const std::string& name,
                            const room::Value::Map& expected, int expectedMax,
                            std::function<void(const Routing&)> done) {
    Session asking;  // what routing reads of the session, as it is now
    asking.space = s.space;
    asking.userId = s.userId;
    worker_.Post([this, asking, request, name, expected, expectedMax, done = std::move(done)]() mutable {
        Routing routing = Route(asking, request, name, expected, expectedMax);
        worker_.Answer([done = std::move(done), routing = std::move(routing)] { done(routing); });
    });
}

void NodeRouter::RefreshNodes(bool force) {
    const std::int64_t now = SteadyUs();
    // Read often enough that a dead node is passed over soon after its heartbeat lapses.
    if (!force && liveReadUs_ >= 0 && now - liveReadUs_ < 250000)
        return;
    // The time is stored only after a successful read, so when LiveNodes throws, the old list
    // stays and does not count as fresh.
    live_ = directory_->LiveNodes();
    liveReadUs_ = now;
}

// The pointer leads into live_ and holds only until RefreshNodes next replaces the list.
const NodeRecord* NodeRouter::LiveNode(const std::string& id) const {
    for (const NodeRecord& n : live_) {
        if (n.id == id)
            return &n;
    }
    return nullptr;
}

Routing NodeRouter::Route(const Session& s, Kind request, const std::string& name,
                          const room::Value::Map& expected, int expectedMax) {
    try {
        RefreshNodes(false);
        switch (request) {
            case Kind::CreateRoom:
                return RouteCreate(s, name);
            case Kind::JoinOrCreateRoom: {
                RoomRecord room;
                const RoomState state = directory_->Find(s.space, name, &room);
                const NodeRecord* node = LiveNode(room.node);
                if (state == RoomState::Live && node)
                    return RouteToRoom(s, Kind::JoinRoom, name);
                // Its creator is still on the way: whichever of them comes first makes it.
                if (state == RoomState::Reserved && node)
                    return SendTo(s, *node, Kind::CreateRoom, name);
                Routing created = RouteCreate(s, name);
                // Made meanwhile by someone else: joined instead.
                if (created.action == Routing::Action::Fail && created.code == ErrorCode::GameIdAlreadyExists)
                    return RouteToRoom(s, Kind::JoinRoom, name);
                return created;
            }
            case Kind::JoinRoom:
            case Kind::RejoinRoom:
                return RouteToRoom(s, request, name);
            case Kind::JoinRandomRoom: {
                std::vector<std::string> liveIds;
                for (const NodeRecord& n : live_)
                    liveIds.push_back(n.id);
                RoomRecord room;
                const NodeRecord* node = nullptr;
                if (directory_->FindRandom(s.space, s.userId, expected, expectedMax, liveIds, &room))
                    node = LiveNode(room.node);
                if (!node)
                    return Failure(ErrorCode::NoMatchFound, "no open room matches");
                return SendTo(s, *node, Kind::JoinRoom, room.name);
            }
            default:
                return Failure(ErrorCode::InvalidOperation, "not a room request");
        }
    } catch (const DirectoryError& e) {
        LogDirectoryError(e.what());
        return Failure(ErrorCode::ServerBusy, "the room directory cannot be reached");
    }
}

Routing NodeRouter::RouteCreate(const Session& s, const std::string& requested) {
    // The fullest node below the fill mark and less than half full of connections; else the least-loaded.
    NodeRecord* target = nullptr;
    // With a capacity of 500, 249 clients leave room for more (498 < 500) and 250 do not. A
    // fillRooms of 0 lets no node pass, since no count is below 0, which leaves the choice to the
    // least-loaded loop. On a tie the node earlier in live_ wins.
    for (NodeRecord& n : live_) {
        const bool roomForMore = n.capacity == 0 || n.clients * 2 < n.capacity;
        if (n.rooms < settings_.fillRooms && roomForMore && (!target || n.rooms > target->rooms))
            target = &n;
    }
    if (!target) {
        for (NodeRecord& n : live_) {
            if (!target || n.rooms < target->rooms)
                target = &n;
        }
    }
    if (!target)
        return Failure(ErrorCode::ServerBusy, "no room server is running");
    // The reservation outlasts the ticket, by default 15000 ms against 10000, so the name is still
    // held for a creator who arrives at the last moment.
    const int reservationMs = settings_.ticketLifetimeMs + 5000;
    std::string name = requested;
    if (name.empty()) {
        // Reserve itself is the test for a free name: a taken one is cleared and drawn anew, until
        // the first success or eight tries.
        for (int attempt = 0; attempt < 8 && name.empty(); ++attempt) {
            name = NewRoomName();
            if (!directory_->Reserve(s.space, name, target->id, reservationMs))
                name.clear();
        }
        if (name.empty())
            return Failure(ErrorCode::ServerBusy, "no free room name");
    } else if (!directory_->Reserve(s.space, name, target->id, reservationMs)) {
        return Failure(ErrorCode::GameIdAlreadyExists, "a room named " + Quote(name) + " exists");
    }
    ++target->rooms;  // until the next read, so that a burst of creates spreads
    return SendTo(s, *target, Kind::CreateRoom, name);
}

Routing NodeRouter::RouteToRoom(const Session& s, Kind op, const std::string& name) {
    RoomRecord room;
    const RoomState state = directory_->Find(s.space, name, &room);
    if (state == RoomState::Missing)
        return Failure(ErrorCode::GameDoesNotExist, "no room named " + Quote(name));
    if (state == RoomState::Lost)
        return Failure(ErrorCode::GameDoesNotExist, "the server of room " + Quote(name) + " stopped");
    // A node that has missed its heartbeats has most likely died: the client is told so now, rather
    // than sent to wait for a node that never answers until its entry expires.
    RefreshNodes(true);
    const NodeRecord* node = LiveNode(room.node);
    if (!node || node->silentMs > 2 * static_cast<std::int64_t>(settings_.heartbeatMs))
        return Failure(ErrorCode::GameDoesNotExist, "the server of room " + Quote(name) + " stopped");
    return SendTo(s, *node, op, name);
}

// The op is already a definite one: a random join arrives as JoinRoom with the name found, a
// create with the name reserved. Both go into the ticket, so the target node learns from Admit
// what to do. When this node is the target, no ticket is made.
Routing NodeRouter::SendTo(const Session& s, const NodeRecord& node, Kind op, const std::string& roomName) {
    Routing r;
    r.op = op;
    r.room = roomName;
    if (node.id == settings_.nodeId) {
        r.action = Routing::Action::Here;
        return r;
    }
    r.action = Routing::Action::Redirect;
    r.address = node.address;
    Ticket t;
    t.op = op;
    t.space = s.space;
    t.room = roomName;
    t.userId = s.userId;
    t.node = node.id;
    t.expiresUnixMs = UnixMs() + settings_.ticketLifetimeMs;
    t.nonce = NewNonce();
    r.ticket = signer_.Sign(t);
    return r;
}

bool NodeRouter::Admit(const std::string& text, const std::string& space, const std::string& userId,
                       Admission* admission, std::string* why) {
    Ticket t;
    if (!signer_.Verify(text, &t, why))
        return false;
    const std::int64_t now = UnixMs();
    // A ticket still passes in the very millisecond it expires. Tick drops nonces by the same
    // comparison, so a nonce is not forgotten while its ticket could pass.
    if (t.expiresUnixMs < now) {
        *why = "an expired ticket (" + std::to_string(now - t.expiresUnixMs) + " ms ago)";
        return false;
    }
    if (t.node != settings_.nodeId) {
        *why = "a ticket for another room server";
        return false;
    }
    if (t.space != space) {
        *why = "a ticket for another application or version";
        return false;
    }
    if (t.userId != userId) {
        *why = "a ticket for another user";
        return false;
    }
    // The nonce is spent last, so a ticket refused by an earlier check is not used up. emplace
    // reports false when the nonce is already held, which refuses a second use.
    if (!usedNonces_.emplace(t.nonce, t.expiresUnixMs).second) {
        *why = "a ticket already used";
        return false;
    }
    admission->op = t.op;
    admission->room = t.room;
    return true;
}

void NodeRouter::Release(const std::string& space, const std::string& name) {
    worker_.Post([this, space, name] {
        try {
            RoomRecord room;
            if (directory_->Find(space, name, &room) == RoomState::Reserved)
                directory_->Remove(space, name, room.node);
        } catch (const DirectoryError& e) {
            LogDirectoryError("room " + Quote(name) + " not released: " + e.what());
        }
    });
}

void NodeRouter::OnRoomChanged(const Room& r) {
    if (settings_.nodeId.empty())
        return;
    worker_.Post([this, record = RecordOf(r, settings_.nodeId)] {
        try {
            directory_->Publish(record);
        } catch (const DirectoryError& e) {
            LogDirectoryError("room " + Quote(record.name) + " not published: " + e.what());
        }
    });
}

void NodeRouter::OnRoomGone(const Room& r) {
    if (settings_.nodeId.empty())
        return;
    worker_.Post([this, space = r.Space(), name = r.Name()] {
        try {
            directory_->Remove(space, name, settings_.nodeId);
        } catch (const DirectoryError& e) {
            LogDirectoryError("room " + Quote(name) + " not removed: " + e.what());
        }
    });
}

void NodeRouter::LogDirectoryError(const std::string& what) {
    // Once a second at most: a directory that is down would fill the log.
    const std::int64_t now = SteadyUs();
    if (lastErrorLogUs_ >= 0 && now - lastErrorLogUs_ < 1000000)
        return;
    lastErrorLogUs_ = now;
    room::LogError("room directory: " + what);
}

void NodeRouter::Tick(std::int64_t nowUs, std::size_t roomCount, std::size_t clientCount) {
    worker_.Deliver();
    if (nowUs < nextHeartbeatUs_)
        return;
    nextHeartbeatUs_ = nowUs + static_cast<std::int64_t>(settings_.heartbeatMs) * 1000;
    worker_.Post([this, roomCount, clientCount] {
        try {
            AnnounceNow(roomCount, clientCount);
            directory_->DropDeadNodes(settings_.keepLostRoomsMs);
            RefreshNodes(true);
        } catch (const DirectoryError& e) {
            LogDirectoryError(e.what());
        }
    });
    const std::int64_t now = UnixMs();
    std::erase_if(usedNonces_, [now](const auto& kv) { return kv.second < now; });
}

// Ten characters of 5 bits each use 50 of the 64 random bits. The alphabet must hold exactly 32
// characters for the mask 31; it leaves out l, o, 0 and 1. A value of 0 gives 'a', 31 gives '9'.
std::string NodeRouter::NewRoomName() {
    static const char kDigits[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string name;
    std::uint64_t bits = random_();
    for (int i = 0; i < 10; ++i, bits >>= 5)
        name += kDigits[bits & 31];
    return name;
}

// Two 64-bit draws at 4 bits a digit make 32 hex digits.
std::string NodeRouter::NewNonce() {
    static const char kHex[] = "0123456789abcdef";
    std::string nonce;
    for (int word = 0; word < 2; ++word) {
        std::uint64_t bits = random_();
        for (int i = 0; i < 16; ++i, bits >>= 4)
            nonce += kHex[bits & 15];
    }
    return nonce;
}

}  // namespace server::nodes

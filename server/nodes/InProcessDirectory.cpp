#include "server/nodes/InProcessDirectory.h"

#include <algorithm>

namespace server::nodes {

namespace {

std::string Key(const std::string& space, const std::string& name) {
    // The zero byte keeps the pairs "ab", "c" and "a", "bc" apart, which plain joining would not.
    return space + '\0' + name;
}

std::uint64_t PlayersOf(const RoomRecord& room) {
    // A negative count is taken as 0. Adding and subtracting both go through here, so the total
    // stays balanced.
    return static_cast<std::uint64_t>(std::max(0, room.players));
}

}  // namespace

void InProcessDirectory::Heartbeat(const NodeRecord& node, int expiryMs) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    nodes_[node.id] = Node{node, now + std::chrono::milliseconds(expiryMs), now};
}

void InProcessDirectory::EndHeartbeat(const std::string& nodeId) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(nodeId);
    // Only the node's time ends; its rooms stay live until DropDeadNodes runs.
    if (it != nodes_.end())
        it->second.expires = Clock::now();
}

std::vector<NodeRecord> InProcessDirectory::LiveNodes() {
    std::lock_guard lock(mutex_);
    std::vector<NodeRecord> live;
    const auto now = Clock::now();
    DropLapsedReservations(now);
    for (const auto& [id, node] : nodes_) {
        if (node.expires <= now)
            continue;
        live.push_back(node.record);
        live.back().silentMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - node.beat).count();
        auto pending = pending_.find(id);
        if (pending == pending_.end())
            continue;
        std::erase_if(pending->second, [&](const auto& entry) { return entry.second <= now; });
        live.back().rooms += pending->second.size();
    }
    return live;
}

InProcessDirectory::Entry* InProcessDirectory::Lookup(const std::string& space, const std::string& name,
                                                      Clock::time_point now) {
    const std::string key = Key(space, name);
    auto it = rooms_.find(key);
    if (it == rooms_.end())
        return nullptr;
    // Only reservations and lost rooms can lapse, since Publish gives live rooms the latest
    // possible time.
    if (it->second.expires <= now) {
        Erase(key);
        return nullptr;
    }
    return &it->second;
}

void InProcessDirectory::Erase(const std::string& key) {
    auto it = rooms_.find(key);
    if (it == rooms_.end())
        return;
    Entry& e = it->second;
    if (e.state == RoomState::Live)
        LeaveLive(e);
    if (e.state == RoomState::Reserved) {
        ForgetPending(e.record.node, key);
        reservedUntil_.erase({e.expires, key});
    }
    if (e.listed) {
        listed_.erase(e.record.sequence);
        if (e.state == RoomState::Lost)
            lostUntil_.erase({e.expires, key});
    }
    rooms_.erase(it);
}

void InProcessDirectory::ForgetPending(const std::string& node, const std::string& key) {
    auto pending = pending_.find(node);
    if (pending == pending_.end())
        return;
    pending->second.erase(key);
    if (pending->second.empty())
        pending_.erase(pending);
}

void InProcessDirectory::LeaveLive(Entry& e) {
    index_.Remove(e.record.space, Key(e.record.space, e.record.name));
    auto space = bySpace_.find(e.record.space);
    if (space != bySpace_.end()) {
        space->second.erase(e.record.sequence);
        if (space->second.empty())
            bySpace_.erase(space);
    }
    --live_;
    players_ -= PlayersOf(e.record);
}

void InProcessDirectory::DropLapsedReservations(Clock::time_point now) {
    while (!reservedUntil_.empty() && reservedUntil_.begin()->first <= now)
        Erase(reservedUntil_.begin()->second);  // takes it out of reservedUntil_
}

std::size_t InProcessDirectory::HeldNames() {
    std::lock_guard lock(mutex_);
    return rooms_.size();
}

bool InProcessDirectory::Reserve(const std::string& space, const std::string& name, const std::string& node,
                                 int ttlMs) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    DropLapsedReservations(now);
    if (Entry* e = Lookup(space, name, now)) {
        if (e->state != RoomState::Lost)
            return false;
        Erase(Key(space, name));
    }
    Entry& e = rooms_[Key(space, name)];
    e.record.space = space;
    e.record.name = name;
    e.record.node = node;
    e.record.sequence = nextSequence_++;
    e.state = RoomState::Reserved;
    e.expires = now + std::chrono::milliseconds(ttlMs);
    reservedUntil_.insert({e.expires, Key(space, name)});
    if (nodes_.count(node) != 0)
        pending_[node][Key(space, name)] = e.expires;
    return true;
}

void InProcessDirectory::Publish(const RoomRecord& room) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    const std::string key = Key(room.space, room.name);
    Entry* e = Lookup(room.space, room.name, now);
    if (e && e->record.node != room.node)
        return;  // the name is another node's
    if (e && e->state == RoomState::Lost) {
        Erase(key);
        e = nullptr;
    }
    if (!e) {
        e = &rooms_[key];
        e->record.sequence = nextSequence_++;
    }
    if (e->state == RoomState::Live) {
        LeaveLive(*e);
    } else {
        ++created_;
        if (e->state == RoomState::Reserved)
            reservedUntil_.erase({e->expires, key});
        // No longer on its way: counted with the node's rooms until its next heartbeat counts it.
        ForgetPending(room.node, key);
        auto n = nodes_.find(room.node);
        if (n != nodes_.end())
            ++n->second.record.rooms;
    }
    const std::uint64_t sequence = e->record.sequence;
    e->record = room;
    e->record.sequence = sequence;
    e->state = RoomState::Live;
    e->expires = Clock::time_point::max();
    e->listed = true;
    ++live_;
    players_ += PlayersOf(room);
    bySpace_[room.space][sequence] = key;
    listed_[sequence] = key;
    MatchmakerIndex<std::string>::Offer offer;
    offer.sequence = sequence;
    offer.maxPlayers = room.maxPlayers;
    offer.listed = room.listed;
    offer.joinable = room.open && room.visible && room.players < room.capacity;
    index_.Put(room.space, key, std::move(offer));
}

void InProcessDirectory::Remove(const std::string& space, const std::string& name, const std::string& node) {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(Key(space, name));
    // A node can only remove its own room, so a late call cannot take away one that another node
    // now holds under that name.
    if (it != rooms_.end() && it->second.record.node == node)
        Erase(it->first);
}

// Fills room unless the answer is Missing, so it must point to a record. A lapsed entry counts as
// missing.
RoomState InProcessDirectory::Find(const std::string& space, const std::string& name, RoomRecord* room) {
    std::lock_guard lock(mutex_);
    Entry* e = Lookup(space, name, Clock::now());
    if (!e)
        return RoomState::Missing;
    *room = e->record;
    return e->state;
}

std::vector<RoomRecord> InProcessDirectory::Rooms(const std::string& space) {
    std::lock_guard lock(mutex_);
    std::vector<RoomRecord> rooms;
    auto it = bySpace_.find(space);
    if (it == bySpace_.end())
        return rooms;
    for (const auto& [sequence, key] : it->second)
        rooms.push_back(rooms_.at(key).record);
    return rooms;
}

bool InProcessDirectory::FindRandom(const std::string& space, const std::string& userId,
                                    const room::Value::Map& expected, int expectedMax,
                                    const std::vector<std::string>& liveNodes, RoomRecord* room) {
    std::lock_guard lock(mutex_);
    std::size_t examined = 0;
    const auto found = index_.Find(
        space, expected, expectedMax,
        [&](const std::string& key) {
            const RoomRecord& r = rooms_.at(key).record;
            return std::find(liveNodes.begin(), liveNodes.end(), r.node) != liveNodes.end() &&
                   MatchesRandomJoin(r, userId, expected, expectedMax);
        },
        &examined);
    if (!found)
        return false;
    *room = rooms_.at(*found).record;
    return true;
}

void InProcessDirectory::DropDeadNodes(int keepLostMs) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    for (auto n = nodes_.begin(); n != nodes_.end();) {
        if (n->second.expires > now) {
            ++n;
            continue;
        }
        const std::string dead = n->first;
        n = nodes_.erase(n);
        pending_.erase(dead);
        for (auto& [key, e] : rooms_) {
            if (e.record.node != dead || e.state == RoomState::Lost)
                continue;
            if (e.state == RoomState::Live)
                LeaveLive(e);
            if (e.state == RoomState::Reserved)
                reservedUntil_.erase({e.expires, key});
            e.state = RoomState::Lost;
            e.expires = now + std::chrono::milliseconds(keepLostMs);
            if (e.listed)
                lostUntil_.insert({e.expires, key});
        }
    }
}

RoomListing InProcessDirectory::ListRooms(std::size_t maxRooms) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    while (!lostUntil_.empty() && lostUntil_.begin()->first <= now) {
        const std::string key = lostUntil_.begin()->second;
        // The key was copied first, because this destroys the pair holding it. Erase then finds no
        // such pair, which does no harm.
        lostUntil_.erase(lostUntil_.begin());
        Erase(key);
    }
    RoomListing listing;
    for (const auto& [sequence, key] : listed_) {
        if (listing.rooms.size() >= maxRooms)
            break;
        const Entry& e = rooms_.at(key);
        listing.rooms.push_back({e.record, e.state == RoomState::Lost});
    }
    listing.live = live_;
    // The totals cover all rooms, also those beyond the page.
    listing.lost = lostUntil_.size();
    listing.players = players_;
    listing.created = created_;
    return listing;
}

}  // namespace server::nodes

#include "server/nodes/InProcessDirectory.h"

namespace server::nodes {

namespace {

std::string Key(const std::string& space, const std::string& name) {
    return space + '\0' + name;
}

}  // namespace

void InProcessDirectory::Heartbeat(const NodeRecord& node, int expiryMs) {
    std::lock_guard lock(mutex_);
    nodes_[node.id] = Node{node, Clock::now() + std::chrono::milliseconds(expiryMs)};
}

void InProcessDirectory::EndHeartbeat(const std::string& nodeId) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(nodeId);
    if (it != nodes_.end())
        it->second.expires = Clock::now();
}

std::vector<NodeRecord> InProcessDirectory::LiveNodes() {
    std::lock_guard lock(mutex_);
    std::vector<NodeRecord> live;
    const auto now = Clock::now();
    for (const auto& [id, node] : nodes_) {
        if (node.expires > now)
            live.push_back(node.record);
    }
    return live;
}

InProcessDirectory::Entry* InProcessDirectory::Lookup(const std::string& space, const std::string& name,
                                                      Clock::time_point now) {
    const std::string key = Key(space, name);
    auto it = rooms_.find(key);
    if (it == rooms_.end())
        return nullptr;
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
    auto space = bySpace_.find(it->second.record.space);
    if (space != bySpace_.end()) {
        space->second.erase(it->second.record.sequence);
        if (space->second.empty())
            bySpace_.erase(space);
    }
    rooms_.erase(it);
}

bool InProcessDirectory::Reserve(const std::string& space, const std::string& name, const std::string& node,
                                 int ttlMs) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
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
    auto n = nodes_.find(node);
    if (n != nodes_.end())
        ++n->second.record.rooms;
    return true;
}

void InProcessDirectory::Publish(const RoomRecord& room) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    Entry* e = Lookup(room.space, room.name, now);
    if (e && e->record.node != room.node)
        return;  // the name is another node's
    if (e && e->state == RoomState::Lost) {
        Erase(Key(room.space, room.name));
        e = nullptr;
    }
    if (!e) {
        e = &rooms_[Key(room.space, room.name)];
        e->record.sequence = nextSequence_++;
    }
    const std::uint64_t sequence = e->record.sequence;
    e->record = room;
    e->record.sequence = sequence;
    e->state = RoomState::Live;
    e->expires = Clock::time_point::max();
    bySpace_[room.space][sequence] = Key(room.space, room.name);
}

void InProcessDirectory::Remove(const std::string& space, const std::string& name, const std::string& node) {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(Key(space, name));
    if (it != rooms_.end() && it->second.record.node == node)
        Erase(it->first);
}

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
        for (auto& [key, e] : rooms_) {
            if (e.record.node != dead || e.state == RoomState::Lost)
                continue;
            auto space = bySpace_.find(e.record.space);
            if (space != bySpace_.end()) {
                space->second.erase(e.record.sequence);
                if (space->second.empty())
                    bySpace_.erase(space);
            }
            e.state = RoomState::Lost;
            e.expires = now + std::chrono::milliseconds(keepLostMs);
        }
    }
}

}  // namespace server::nodes

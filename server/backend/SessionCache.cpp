#include "server/backend/SessionCache.h"

#include <algorithm>

namespace backend {

void SessionCache::Remember(const std::string& tokenHash, const std::string& player, int64_t expiresAtMs,
                            int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= capacity_ && !entries_.count(tokenHash)) {
        MakeRoom(nowMs);
    }
    entries_[tokenHash] = {player, expiresAtMs};
}

std::optional<std::string> SessionCache::Find(const std::string& tokenHash, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(tokenHash);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    if (it->second.expiresAtMs <= nowMs) {
        entries_.erase(it);
        return std::string();
    }
    return it->second.player;
}

std::size_t SessionCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void SessionCache::MakeRoom(int64_t nowMs) {
    // A full cache only costs a store lookup for the sessions it dropped, never a wrong answer.
    std::erase_if(entries_, [nowMs](const auto& entry) { return entry.second.expiresAtMs <= nowMs; });
    if (entries_.size() < capacity_) {
        return;
    }
    const auto first = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return a.second.expiresAtMs < b.second.expiresAtMs;
    });
    entries_.erase(first);
}

}  // namespace backend

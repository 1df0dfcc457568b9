#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {

// Deadlines of many keys, each key at most once, ordered by time: the next one is found at
// once and the due ones are taken out without looking at the others.
template <typename Key>
class DeadlineQueue {
public:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

    // Sets (or moves) key's deadline; kNever removes it.
    void Set(const Key& key, std::int64_t atUs) {
        Remove(key);
        if (atUs == kNever)
            return;
        byTime_.emplace(atUs, key);
        byKey_.emplace(key, atUs);
    }
    void Remove(const Key& key) {
        auto it = byKey_.find(key);
        if (it == byKey_.end())
            return;
        byTime_.erase({it->second, key});
        byKey_.erase(it);
    }
    std::int64_t Next() const { return byTime_.empty() ? kNever : byTime_.begin()->first; }
    // Takes out every key whose deadline is at or before nowUs, earliest first.
    std::vector<Key> TakeDue(std::int64_t nowUs) {
        std::vector<Key> due;
        while (!byTime_.empty() && byTime_.begin()->first <= nowUs) {
            due.push_back(byTime_.begin()->second);
            byKey_.erase(byTime_.begin()->second);
            byTime_.erase(byTime_.begin());
        }
        return due;
    }
    std::size_t Size() const { return byKey_.size(); }

private:
    std::set<std::pair<std::int64_t, Key>> byTime_;
    std::unordered_map<Key, std::int64_t> byKey_;
};

}  // namespace server

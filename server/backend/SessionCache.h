#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace backend {

// The sessions the service knows without asking its store, by the SHA-256 of their tokens: filled when a
// token is issued or found in the store, an entry dropped when it expires. Safe from any thread.
class SessionCache {
public:
    explicit SessionCache(std::size_t capacity = 200000) : capacity_(capacity) {}

    void Remember(const std::string& tokenHash, const std::string& player, int64_t expiresAtMs,
                  int64_t nowMs);
    // The player of a cached session; an empty string when it is cached and expired (sessions are never
    // extended, so it is invalid for good); nullopt when it is not cached.
    std::optional<std::string> Find(const std::string& tokenHash, int64_t nowMs);
    std::size_t size() const;

private:
    struct Entry {
        std::string player;
        int64_t expiresAtMs = 0;
    };
    // Makes room for one more: the expired entries go, and when none has, the one that expires first.
    void MakeRoom(int64_t nowMs);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace backend

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "server/Outbox.h"
#include "server/RoomServiceSettings.h"
#include "server/TokenBucket.h"

namespace server {

class Room;
struct Session;

// What one client may create, counted per connection, per user and per address, so that neither
// a new connection nor a new user id starts afresh: rooms still open, and rooms created lately.
// A request is checked before anything is reserved for it and charged only when it is served.
class RoomServiceQuota {
public:
    explicit RoomServiceQuota(const RoomServiceSettings& settings) : settings_(settings) {}

    // Why s may not create a room now; empty when it may. Changes nothing. withRate: the creation
    // budgets count too (not for a create the matchmaker's front already charged).
    std::string Refusal(Session& s, std::int64_t nowUs, bool withRate = true);
    // Spends one creation of s's budgets (those of its connection, user and address).
    void Charge(Session& s, std::int64_t nowUs);
    // The room r, created by s, is open until Closed.
    void Opened(const Room& r, const Session& s);
    void Closed(const Room& r);
    // Forgets the budgets of users and addresses that are full again (so that their count stays small).
    void Tick(std::int64_t nowUs);

private:
    struct Budget {
        TokenBucket creates;
        std::size_t open = 0;
    };
    struct Owners {
        PeerId peer = 0;
        std::string user;
        std::string address;
    };
    Budget& For(std::unordered_map<std::string, Budget>& budgets, const std::string& key, double perMinute);
    static void Release(std::unordered_map<std::string, Budget>& budgets, const std::string& key);

    const RoomServiceSettings& settings_;
    std::unordered_map<PeerId, std::size_t> openByPeer_;
    std::unordered_map<std::string, Budget> byUser_;
    std::unordered_map<std::string, Budget> byAddress_;
    std::unordered_map<const Room*, Owners> owners_;
    std::int64_t nextTickUs_ = 0;
};

}  // namespace server

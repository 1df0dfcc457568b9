#include "server/RoomServiceQuota.h"

#include <algorithm>

#include "server/Room.h"
#include "server/Session.h"

namespace server {

namespace {

TokenBucket CreationBudget(double perMinute) {
    // A burst of a tenth of a minute's worth, at least one.
    return TokenBucket(perMinute / 60.0, std::max(1.0, perMinute / 6));
}

}  // namespace

RoomServiceQuota::Budget& RoomServiceQuota::For(std::unordered_map<std::string, Budget>& budgets,
                                                const std::string& key, double perMinute) {
    auto it = budgets.find(key);
    if (it == budgets.end())
        it = budgets.emplace(key, Budget{CreationBudget(perMinute), 0}).first;
    return it->second;
}

std::string RoomServiceQuota::Refusal(Session& s, std::int64_t nowUs, bool withRate) {
    auto peer = openByPeer_.find(s.peer);
    if (peer != openByPeer_.end() && peer->second >= settings_.maxRoomsPerClient)
        return "this client already made " + std::to_string(peer->second) + " rooms that are open";
    Budget& user = For(byUser_, s.userId, settings_.roomCreatesPerMinute);
    if (user.open >= settings_.maxRoomsPerClient)
        return "this user already made " + std::to_string(user.open) + " rooms that are open";
    if (!s.address.empty()) {
        Budget& address = For(byAddress_, s.address, settings_.roomCreatesPerMinutePerAddress);
        if (address.open >= settings_.maxRoomsPerAddress)
            return "this address already made " + std::to_string(address.open) + " rooms that are open";
        if (withRate && !address.creates.Has(1, nowUs))
            return "rooms created too fast";
    }
    if (withRate && (!s.roomCreates.Has(1, nowUs) || !user.creates.Has(1, nowUs)))
        return "rooms created too fast";
    return {};
}

void RoomServiceQuota::Charge(Session& s, std::int64_t nowUs) {
    s.roomCreates.Take(1, nowUs);
    For(byUser_, s.userId, settings_.roomCreatesPerMinute).creates.Take(1, nowUs);
    if (!s.address.empty())
        For(byAddress_, s.address, settings_.roomCreatesPerMinutePerAddress).creates.Take(1, nowUs);
}

void RoomServiceQuota::Opened(const Room& r, const Session& s) {
    owners_[&r] = Owners{s.peer, s.userId, s.address};
    ++openByPeer_[s.peer];
    ++For(byUser_, s.userId, settings_.roomCreatesPerMinute).open;
    if (!s.address.empty())
        ++For(byAddress_, s.address, settings_.roomCreatesPerMinutePerAddress).open;
}

void RoomServiceQuota::Release(std::unordered_map<std::string, Budget>& budgets, const std::string& key) {
    auto it = budgets.find(key);
    if (it != budgets.end() && it->second.open > 0)
        --it->second.open;
}

void RoomServiceQuota::Closed(const Room& r) {
    auto it = owners_.find(&r);
    if (it == owners_.end())
        return;
    const Owners& o = it->second;
    auto peer = openByPeer_.find(o.peer);
    if (peer != openByPeer_.end() && --peer->second == 0)
        openByPeer_.erase(peer);
    Release(byUser_, o.user);
    if (!o.address.empty())
        Release(byAddress_, o.address);
    owners_.erase(it);
}

void RoomServiceQuota::Tick(std::int64_t nowUs) {
    if (nowUs < nextTickUs_)
        return;
    nextTickUs_ = nowUs + 10 * 1000000;
    for (auto* budgets : {&byUser_, &byAddress_}) {
        for (auto it = budgets->begin(); it != budgets->end();) {
            if (it->second.open == 0 && it->second.creates.Full(nowUs))
                it = budgets->erase(it);
            else
                ++it;
        }
    }
}

}  // namespace server

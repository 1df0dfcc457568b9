#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/Value.h"

namespace server {

// The rooms that random joins may take, by the properties they match on, so that a random join
// costs the same with 20 rooms or 200,000. A random join names some listed properties (and maybe a
// maximum of players); for each such set of names the index keeps the joinable rooms grouped by
// their values of them, oldest first. A set of names is indexed the first time a random join asks
// for it (one pass over the space's rooms), then kept current as rooms change. Handle: how the
// caller names a room (a pointer, a key).
template <typename Handle>
class MatchmakerIndex {
public:
    // What a room offers random joins. joinable: open, visible, with a free place.
    struct Offer {
        std::uint64_t sequence = 0;  // creation order: the oldest fills first
        int maxPlayers = 0;
        room::Value::Map listed;  // the custom properties listed for the lobby
        bool joinable = false;
    };

    // Sets of names kept per space; a random join asking for another is served by a pass over the
    // space's rooms.
    static constexpr std::size_t kMaxKeySets = 32;

    void Put(const std::string& space, Handle h, Offer offer) {
        Space& sp = spaces_[space];
        auto it = sp.offers.find(h);
        if (it != sp.offers.end())
            Unfile(sp, h, it->second);
        else
            sp.bySequence[offer.sequence] = h;
        Placed& placed = sp.offers[h];
        placed.offer = std::move(offer);
        File(sp, h, placed);
    }

    void Remove(const std::string& space, Handle h) {
        auto s = spaces_.find(space);
        if (s == spaces_.end())
            return;
        Space& sp = s->second;
        auto it = sp.offers.find(h);
        if (it == sp.offers.end())
            return;
        Unfile(sp, h, it->second);
        sp.bySequence.erase(it->second.offer.sequence);
        sp.offers.erase(it);
        if (sp.offers.empty())
            spaces_.erase(s);
    }

    // The oldest joinable room whose listed properties include expected and whose maximum of players is
    // expectedMax (0: any) for which accept(handle) holds (the caller's own checks: who is in it);
    // examined: how many rooms were looked at.
    template <typename Accept>
    std::optional<Handle> Find(const std::string& space, const room::Value::Map& expected, int expectedMax,
                               Accept&& accept, std::size_t* examined) {
        *examined = 0;
        auto s = spaces_.find(space);
        if (s == spaces_.end())
            return std::nullopt;
        Space& sp = s->second;
        // A property that no room lists matches no room: answered without a pass or a new key set.
        for (const auto& [name, value] : expected) {
            if (sp.listedKeys.count(name) == 0)
                return std::nullopt;
        }
        KeySet* set = KeySetFor(sp, expected, expectedMax, examined);
        if (!set) {
            for (const auto& [sequence, h] : sp.bySequence) {
                ++*examined;
                const Offer& o = sp.offers.at(h).offer;
                if (Matches(o, expected, expectedMax) && accept(h))
                    return h;
            }
            return std::nullopt;
        }
        std::string key;
        for (const std::string& name : set->names)
            AppendValue(&key, expected.at(name));
        if (set->withMax)
            AppendValue(&key, room::Value(static_cast<std::int64_t>(expectedMax)));
        key.push_back('\1');
        auto bucket = set->buckets.find(key);
        if (bucket == set->buckets.end())
            return std::nullopt;
        for (const auto& [sequence, h] : bucket->second) {
            ++*examined;
            if (accept(h))
                return h;
        }
        return std::nullopt;
    }

private:
    struct KeySet {
        std::vector<std::string> names;  // sorted
        bool withMax = false;
        std::unordered_map<std::string, std::map<std::uint64_t, Handle>> buckets;
    };
    struct Placed {
        Offer offer;
        std::vector<std::string> filedUnder;  // its bucket in each key set ("" for none), in key-set order
    };
    struct Space {
        std::unordered_map<Handle, Placed> offers;
        std::map<std::uint64_t, Handle> bySequence;
        std::vector<KeySet> keySets;
        std::unordered_map<std::string, std::size_t> listedKeys;  // how many rooms list each property
    };

    static bool Matches(const Offer& o, const room::Value::Map& expected, int expectedMax) {
        if (!o.joinable || (expectedMax != 0 && o.maxPlayers != expectedMax))
            return false;
        return std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
            auto it = o.listed.find(kv.first);
            return it != o.listed.end() && it->second == kv.second;
        });
    }

    static void AppendValue(std::string* key, const room::Value& v) {
        const room::Bytes bytes = room::codec::EncodeValue(v);
        const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
        key->append(reinterpret_cast<const char*>(&size), sizeof size);
        key->append(bytes.begin(), bytes.end());
    }

    // The bucket of o in set; empty when o cannot match any random join of that set.
    static std::string BucketOf(const KeySet& set, const Offer& o) {
        if (!o.joinable)
            return {};
        std::string key;
        for (const std::string& name : set.names) {
            auto it = o.listed.find(name);
            if (it == o.listed.end())
                return {};
            AppendValue(&key, it->second);
        }
        if (set.withMax)
            AppendValue(&key, room::Value(static_cast<std::int64_t>(o.maxPlayers)));
        key.push_back('\1');  // never empty
        return key;
    }

    // examined: grows by the rooms looked at to index a new set.
    KeySet* KeySetFor(Space& sp, const room::Value::Map& expected, int expectedMax, std::size_t* examined) {
        std::vector<std::string> names;
        for (const auto& [name, value] : expected)
            names.push_back(name);  // a map's keys come sorted
        const bool withMax = expectedMax != 0;
        for (KeySet& k : sp.keySets) {
            if (k.withMax == withMax && k.names == names)
                return &k;
        }
        if (sp.keySets.size() >= kMaxKeySets)
            return nullptr;
        sp.keySets.push_back(KeySet{std::move(names), withMax, {}});
        KeySet& k = sp.keySets.back();
        *examined += sp.offers.size();
        for (auto& [h, placed] : sp.offers) {
            std::string bucket = BucketOf(k, placed.offer);
            if (!bucket.empty())
                k.buckets[bucket][placed.offer.sequence] = h;
            placed.filedUnder.push_back(std::move(bucket));
        }
        return &k;
    }

    static void File(Space& sp, Handle h, Placed& placed) {
        for (const auto& [name, value] : placed.offer.listed)
            ++sp.listedKeys[name];
        placed.filedUnder.clear();
        for (KeySet& k : sp.keySets) {
            std::string bucket = BucketOf(k, placed.offer);
            if (!bucket.empty())
                k.buckets[bucket][placed.offer.sequence] = h;
            placed.filedUnder.push_back(std::move(bucket));
        }
    }

    static void Unfile(Space& sp, Handle, Placed& placed) {
        for (const auto& [name, value] : placed.offer.listed) {
            auto it = sp.listedKeys.find(name);
            if (it != sp.listedKeys.end() && --it->second == 0)
                sp.listedKeys.erase(it);
        }
        for (std::size_t i = 0; i < placed.filedUnder.size() && i < sp.keySets.size(); ++i) {
            if (placed.filedUnder[i].empty())
                continue;
            auto& buckets = sp.keySets[i].buckets;
            auto b = buckets.find(placed.filedUnder[i]);
            if (b == buckets.end())
                continue;
            b->second.erase(placed.offer.sequence);
            if (b->second.empty())
                buckets.erase(b);
        }
        placed.filedUnder.clear();
    }

    std::unordered_map<std::string, Space> spaces_;
};

}  // namespace server

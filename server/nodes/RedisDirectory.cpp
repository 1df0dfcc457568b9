#include "server/nodes/RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstdlib>

#include "platform/room/Codec.h"
#include "platform/room/EnetSupport.h"
#include "platform/room/Protocol.h"

namespace server::nodes {

// A reply copied out of hiredis's tree.
struct RedisDirectory::Reply {
    int type = REDIS_REPLY_NIL;
    long long integer = 0;
    std::string text;
    std::vector<Reply> elements;

    // Copies the tree recursively, so the result outlives freeReplyObject. Text is taken by
    // length, since encoded properties may hold zero bytes; a nil or integer reply leaves it
    // empty.
    static Reply From(const redisReply* r) {
        Reply out;
        out.type = r->type;
        out.integer = r->integer;
        if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR)
            out.text.assign(r->str, r->len);
        if (r->type == REDIS_REPLY_ARRAY) {
            for (std::size_t i = 0; i < r->elements; ++i)
                out.elements.push_back(From(r->element[i]));
        }
        return out;
    }
};

namespace {

// Put before every script: Redis's clock in milliseconds, the one clock of every node's lapses.
constexpr const char* kPrelude =
    "local function now_ms() local t = redis.call('TIME') return t[1] * 1000 + math.floor(t[2] / 1000) end\n";

constexpr const char* kHeartbeat = R"(
redis.call('HSET', KEYS[1], 'address', ARGV[2], 'rooms', ARGV[3], 'clients', ARGV[5], 'capacity', ARGV[6],
  'beat', now_ms())
redis.call('PEXPIRE', KEYS[1], ARGV[4])
redis.call('SADD', 'bg:nodes', ARGV[1])
return 1)";

// A node's load: the rooms it held at its last heartbeat or made since, and the rooms reserved on it
// whose creators are still on their way (bg:pending:<node>, by when the reservation lapses, in ms).
constexpr const char* kLiveNodes = R"(
local now = now_ms()
local out = {}
for _, id in ipairs(redis.call('SMEMBERS', 'bg:nodes')) do
  local h = redis.call('HMGET', 'bg:node:' .. id, 'address', 'rooms', 'clients', 'capacity', 'beat')
  if h[1] then
    local pending = 'bg:pending:' .. id
    redis.call('ZREMRANGEBYSCORE', pending, '-inf', now)
    table.insert(out, {id, h[1], tostring((tonumber(h[2]) or 0) + redis.call('ZCARD', pending)),
                       tostring(tonumber(h[3]) or 0), tostring(tonumber(h[4]) or 0),
                       tostring(now - (tonumber(h[5]) or now))})
  end
end
return out)";

// Beside the rooms' hashes: bg:listing holds the keys of live and lost rooms of every space by
// creation order, bg:lost the lost ones by when they lapse (ms), and bg:totals the players in live
// rooms and the rooms that ever went live, so that the operator's view costs a page, not every room.
constexpr const char* kReserve = R"(
local st = redis.call('HGET', KEYS[1], 'state')
if st and st ~= 'lost' then return 0 end
if st then
  redis.call('ZREM', 'bg:listing', KEYS[1])
  redis.call('ZREM', 'bg:lost', KEYS[1])
end
local seq = redis.call('INCR', 'bg:sequence')
redis.call('DEL', KEYS[1])
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'state', 'reserved', 'seq', seq, 'space', ARGV[3], 'name', ARGV[4])
redis.call('PEXPIRE', KEYS[1], ARGV[2])
redis.call('ZADD', 'bg:pending:' .. ARGV[1], now_ms() + tonumber(ARGV[2]), KEYS[1])
return seq)";

// Does nothing when another node owns the entry. A reservation that lapsed has no owner, so its
// room still goes live, with a new sequence number; otherwise the number from the reservation is
// kept, and with it the room's place in the order. The players total moves by the difference: a
// live room going from 3 to 5 adds 2, while a room just gone live adds its full count. PERSIST
// takes off the time to live left by a reservation or a loss, without which a live room would
// vanish.
constexpr const char* kPublish = R"(
local owner = redis.call('HGET', KEYS[1], 'node')
if owner and owner ~= ARGV[1] then return 0 end
local h = redis.call('HMGET', KEYS[1], 'state', 'seq', 'players')
local st, seq = h[1], h[2]
if st == 'lost' then
  redis.call('ZREM', 'bg:listing', KEYS[1])
  redis.call('ZREM', 'bg:lost', KEYS[1])
end
if (not seq) or st == 'lost' then seq = redis.call('INCR', 'bg:sequence') end
local players = tonumber(ARGV[6])
if st == 'live' then
  players = players - (tonumber(h[3]) or 0)
else
  redis.call('HINCRBY', 'bg:totals', 'created', 1)
  -- No longer on its way: counted with the node's rooms until its next heartbeat counts it.
  redis.call('ZREM', 'bg:pending:' .. ARGV[1], KEYS[1])
  if redis.call('EXISTS', 'bg:node:' .. ARGV[1]) == 1 then redis.call('HINCRBY', 'bg:node:' .. ARGV[1], 'rooms', 1) end
end
redis.call('HINCRBY', 'bg:totals', 'players', players)
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'state', 'live', 'seq', seq, 'space', ARGV[2], 'name', ARGV[3],
  'open', ARGV[4], 'visible', ARGV[5], 'players', ARGV[6], 'capacity', ARGV[7], 'max', ARGV[8], 'listed', ARGV[9],
  'users', ARGV[10], 'active', ARGV[11], 'level', ARGV[12])
redis.call('PERSIST', KEYS[1])
redis.call('ZADD', 'bg:rooms:' .. ARGV[2], seq, ARGV[3])
redis.call('ZADD', 'bg:listing', seq, KEYS[1])
redis.call('SADD', 'bg:noderooms:' .. ARGV[1], KEYS[1])
return 1)";

// Deletes the entry only if this node still owns it, so a name since taken by another node
// survives a late removal. Only a live room lowers the players total, because kDropDeadNodes
// already subtracted those of a lost one. The last two removals run in either case, as they touch
// nothing but this node's own sets.
constexpr const char* kRemove = R"(
local h = redis.call('HMGET', KEYS[1], 'node', 'state', 'players')
if h[1] == ARGV[1] then
  if h[2] == 'live' then redis.call('HINCRBY', 'bg:totals', 'players', -(tonumber(h[3]) or 0)) end
  redis.call('DEL', KEYS[1])
  redis.call('ZREM', 'bg:rooms:' .. ARGV[2], ARGV[3])
  redis.call('ZREM', 'bg:listing', KEYS[1])
  redis.call('ZREM', 'bg:lost', KEYS[1])
end
redis.call('SREM', 'bg:noderooms:' .. ARGV[1], KEYS[1])
redis.call('ZREM', 'bg:pending:' .. ARGV[1], KEYS[1])
return 1)";

// The index is scored by sequence, so rooms come out oldest first. A name whose hash is gone is
// dropped from the index on the way; one in another state is passed over but stays indexed.
constexpr const char* kRooms = R"(
local out = {}
for _, name in ipairs(redis.call('ZRANGE', 'bg:rooms:' .. ARGV[1], 0, -1)) do
  local h = redis.call('HGETALL', ARGV[2] .. name)
  local state = nil
  for i = 1, #h, 2 do if h[i] == 'state' then state = h[i + 1] end end
  if state == 'live' then table.insert(out, h) elseif state == nil then redis.call('ZREM', 'bg:rooms:' .. ARGV[1], name) end
end
return out)";

// Works on ids in bg:nodes whose hash has expired or was deleted. A room is touched only if its
// hash still names the dead node, and a live one with 4 players lowers the total by 4. The hash
// and its bg:lost score get the same lapse, so kListRooms can tell when to forget the key.
// Reservations are not in bg:noderooms and lapse by their own time to live. The id leaves bg:nodes
// at the end, so when several nodes sweep, the later ones find nothing to do.
constexpr const char* kDropDeadNodes = R"(
local lapse = now_ms() + tonumber(ARGV[1])
for _, id in ipairs(redis.call('SMEMBERS', 'bg:nodes')) do
  if redis.call('EXISTS', 'bg:node:' .. id) == 0 then
    local set = 'bg:noderooms:' .. id
    for _, key in ipairs(redis.call('SMEMBERS', set)) do
      local h = redis.call('HMGET', key, 'node', 'space', 'name', 'state', 'players')
      if h[1] == id then
        if h[4] == 'live' then
          redis.call('HINCRBY', 'bg:totals', 'players', -(tonumber(h[5]) or 0))
          redis.call('ZADD', 'bg:lost', lapse, key)
        end
        redis.call('HSET', key, 'state', 'lost')
        redis.call('PEXPIRE', key, ARGV[1])
        redis.call('ZREM', 'bg:rooms:' .. h[2], h[3])
      end
    end
    redis.call('DEL', set, 'bg:pending:' .. id)
    redis.call('SREM', 'bg:nodes', id)
  end
end
return 1)";

// Forgets lost rooms that lapsed (a bounded number a call, so that Redis is never held long), then
// returns the first ARGV[1] listed rooms and the totals: live, lost, players, created.
constexpr const char* kListRooms = R"(
local now = now_ms()
for _, key in ipairs(redis.call('ZRANGEBYSCORE', 'bg:lost', '-inf', now, 'LIMIT', 0, 1000)) do
  local st = redis.call('HGET', key, 'state')
  if st ~= 'lost' then
    redis.call('ZREM', 'bg:lost', key)
    if not st then redis.call('ZREM', 'bg:listing', key) end
  end
end
local page = {}
local max = tonumber(ARGV[1])
if max > 0 then
  for _, key in ipairs(redis.call('ZRANGE', 'bg:listing', 0, max - 1)) do
    local h = redis.call('HGETALL', key)
    if #h == 0 then
      redis.call('ZREM', 'bg:listing', key)
      redis.call('ZREM', 'bg:lost', key)
    else
      table.insert(page, h)
    end
  end
end
local lost = redis.call('ZCARD', 'bg:lost')
local totals = redis.call('HMGET', 'bg:totals', 'players', 'created')
return {page, redis.call('ZCARD', 'bg:listing') - lost, lost, tonumber(totals[1]) or 0, tonumber(totals[2]) or 0})";

// The \x1f keeps space and name apart: without it, space "a" with name "bc" and space "ab" with
// name "c" would share one key.
std::string RoomKeyPrefix(const std::string& space) {
    return "bg:room:" + space + '\x1f';
}

std::string RoomKey(const std::string& space, const std::string& name) {
    return RoomKeyPrefix(space) + name;
}

// Must match the 'bg:node:' prefix spelled out inside the scripts.
std::string NodeKey(const std::string& id) {
    return "bg:node:" + id;
}

// Packs the map as the first field of a message, which DecodeListed reads back with Field(0). The
// bytes are binary, so they must travel with their length.
std::string EncodeListed(const room::Value::Map& listed) {
    room::MessageWriter w(0, 1);
    w.Map(listed);
    return std::string(w.Data(), w.Size());
}

// Unreadable bytes become a DirectoryError, so callers such as NodeRouter have one kind of failure
// to catch.
room::Value::Map DecodeListed(const std::string& bytes) {
    if (bytes.empty())
        return {};
    try {
        const room::MessageReader m(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return room::codec::ReadMap(m.Field(0));
    } catch (const room::MalformedMessage& e) {
        throw DirectoryError(std::string("unreadable room properties: ") + e.what());
    }
}

std::string EncodeUsers(const std::vector<std::string>& users) {
    room::MessageWriter w(0, 1);
    w.StrList(users);
    return std::string(w.Data(), w.Size());
}

std::vector<std::string> DecodeUsers(const std::string& bytes) {
    if (bytes.empty())
        return {};
    try {
        const room::MessageReader m(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return room::codec::ReadStringList(m.Field(0), 1u << 16, room::protocol::kMaxNameLength);
    } catch (const room::MalformedMessage& e) {
        throw DirectoryError(std::string("unreadable room players: ") + e.what());
    }
}

// Does not throw: text that is no number gives 0, and a value out of range is clamped to the
// limits of long long.
long long Number(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// A room from the flat field-value list of its hash; the state in *state.
RoomRecord RoomFrom(const std::vector<RedisDirectory::Reply>& fields, std::string* state);

}  // namespace

RedisDirectory::RedisDirectory(std::string address, std::string password, int timeoutMs)
    : address_(std::move(address)), password_(std::move(password)), timeoutMs_(timeoutMs) {}

RedisDirectory::~RedisDirectory() {
    if (context_)
        redisFree(context_);
}

// Does nothing while a connection is held. context_ is set only at the end, after any password was
// accepted, so a failure on the way leaves it null and the next call starts afresh.
void RedisDirectory::Connect() {
    if (context_)
        return;
    std::string host;
    std::uint16_t port = 0;
    if (!room::ParseHostPort(address_, &host, &port) || port == 0)
        throw DirectoryError("Redis address \"" + address_ + "\" is not HOST:PORT");
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000.
    timeval timeout{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(host.c_str(), port, timeout);
    if (!c)
        throw DirectoryError("cannot reach Redis at " + address_);
    if (c->err) {
        const std::string why = c->errstr;
        redisFree(c);
        throw DirectoryError("cannot reach Redis at " + address_ + ": " + why);
    }
    // The timeout above covers only connecting; this one bounds the later reads and writes, so a
    // silent server cannot block the calling thread for good.
    redisSetTimeout(c, timeout);
    if (!password_.empty()) {
        // Passed as separate words with lengths, so spaces or other special characters in the
        // password need no quoting.
        const char* argv[] = {"AUTH", password_.data()};
        const std::size_t lengths[] = {4, password_.size()};
        auto* reply = static_cast<redisReply*>(redisCommandArgv(c, 2, argv, lengths));
        // No reply at all means that the connection failed; its reason is then in the context and
        // must be copied before redisFree.
        const bool refused = !reply || reply->type == REDIS_REPLY_ERROR;
        // What Redis says, never the password.
        const std::string why = !reply    ? std::string(c->errstr)
                                : refused ? std::string(reply->str, reply->len)
                                          : "";
        if (reply)
            freeReplyObject(reply);
        if (refused) {
            redisFree(c);
            throw DirectoryError("Redis at " + address_ + " refused the password: " + why);
        }
    }
    context_ = c;
}

// Runs a small script instead of only connecting, so a server that accepts the connection but
// refuses EVAL is noticed too.
bool RedisDirectory::Check(std::string* why) {
    try {
        Connect();
        const Reply r = Eval("return 1", {}, {});
        return r.type == REDIS_REPLY_INTEGER;
    } catch (const DirectoryError& e) {
        *why = e.what();
        return false;
    }
}

// Sends EVAL, the script behind kPrelude, the number of keys, then the keys and the arguments,
// which the script sees as KEYS and ARGV counted from 1. Reserve, with one key and four arguments,
// makes 3 + 1 + 4 = 8 words.
RedisDirectory::Reply RedisDirectory::Eval(const char* script, const std::vector<std::string>& keys,
                                           const std::vector<std::string>& args) {
    Connect();
    std::vector<std::string> words = {"EVAL", std::string(kPrelude) + script, std::to_string(keys.size())};
    words.insert(words.end(), keys.begin(), keys.end());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    // The pointers lead into `words`, so they are gathered only once it is complete; growing it
    // afterwards could leave them dangling.
    for (const std::string& w : words) {
        argv.push_back(w.data());
        lengths.push_back(w.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    // A null reply is a broken or timed-out connection, which hiredis cannot use again. It does
    // not tell whether the script ran, and nothing is repeated here.
    if (!reply) {
        const std::string why = context_->errstr;
        redisFree(context_);
        context_ = nullptr;  // connected again on the next call
        throw DirectoryError("Redis at " + address_ + ": " + why);
    }
    Reply out = Reply::From(reply);
    freeReplyObject(reply);
    // A script error is an ordinary reply, so the connection is kept for the next call.
    if (out.type == REDIS_REPLY_ERROR)
        throw DirectoryError("Redis at " + address_ + " refused a script: " + out.text);
    return out;
}

void RedisDirectory::Heartbeat(const NodeRecord& node, int expiryMs) {
    Eval(kHeartbeat, {NodeKey(node.id)},
         {node.id, node.address, std::to_string(node.rooms), std::to_string(expiryMs),
          std::to_string(node.clients), std::to_string(node.capacity)});
}

// Only the hash goes; the id stays in bg:nodes, so the next DropDeadNodes from any node marks the
// rooms lost without waiting for the expiry.
void RedisDirectory::EndHeartbeat(const std::string& nodeId) {
    Eval("redis.call('DEL', KEYS[1]) return 1", {NodeKey(nodeId)}, {});
}

std::vector<NodeRecord> RedisDirectory::LiveNodes() {
    const Reply r = Eval(kLiveNodes, {}, {});
    std::vector<NodeRecord> nodes;
    for (const Reply& n : r.elements) {
        if (n.elements.size() < 3)
            continue;
        auto count = [&](std::size_t i) {
            return i < n.elements.size() ? static_cast<std::size_t>(std::max(0LL, Number(n.elements[i].text)))
                                         : 0;
        };
        nodes.push_back({n.elements[0].text, n.elements[1].text, count(2), count(3), count(4),
                         static_cast<std::int64_t>(count(5))});
    }
    return nodes;
}

// The script answers 0 when the name is live or reserved, else the new sequence number, which
// starts at 1. A lost room does not block its name: its old hash and listings are cleared and the
// reservation takes their place.
bool RedisDirectory::Reserve(const std::string& space, const std::string& name, const std::string& node,
                             int ttlMs) {
    return Eval(kReserve, {RoomKey(space, name)}, {node, std::to_string(ttlMs), space, name}).integer > 0;
}

// The order of the arguments is the ARGV numbering in kPublish; a new field must be added in both
// places and in RoomFrom. The flags travel as "1" or "0", which RoomFrom compares with "1".
void RedisDirectory::Publish(const RoomRecord& room) {
    Eval(kPublish, {RoomKey(room.space, room.name)},
         {room.node, room.space, room.name, room.open ? "1" : "0", room.visible ? "1" : "0",
          std::to_string(room.players), std::to_string(room.capacity), std::to_string(room.maxPlayers),
          EncodeListed(room.listed), EncodeUsers(room.users), std::to_string(room.active), room.level});
}

void RedisDirectory::Remove(const std::string& space, const std::string& name, const std::string& node) {
    Eval(kRemove, {RoomKey(space, name)}, {node, space, name});
}

namespace {

// Fields that are absent keep the defaults of RoomRecord, so a reserved room yields just node,
// space, name and sequence. Unknown fields are passed over.
RoomRecord RoomFrom(const std::vector<RedisDirectory::Reply>& fields, std::string* state) {
    RoomRecord room;
    // HGETALL answers name, value, name, value; the i + 1 bound keeps a name without a value from
    // being read past the end.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const std::string& key = fields[i].text;
        const std::string& value = fields[i + 1].text;
        if (key == "state") {
            *state = value;
        } else if (key == "node") {
            room.node = value;
        } else if (key == "space") {
            room.space = value;
        } else if (key == "name") {
            room.name = value;
        } else if (key == "seq") {
            room.sequence = static_cast<std::uint64_t>(Number(value));
        } else if (key == "open") {
            room.open = value == "1";
        } else if (key == "visible") {
            room.visible = value == "1";
        } else if (key == "players") {
            room.players = static_cast<int>(Number(value));
        } else if (key == "capacity") {
            room.capacity = static_cast<int>(Number(value));
        } else if (key == "max") {
            room.maxPlayers = static_cast<int>(Number(value));
        } else if (key == "listed") {
            room.listed = DecodeListed(value);
        } else if (key == "users") {
            room.users = DecodeUsers(value);
        } else if (key == "active") {
            room.active = static_cast<int>(Number(value));
        } else if (key == "level") {
            room.level = value;
        }
    }
    return room;
}

}  // namespace

RoomState RedisDirectory::Find(const std::string& space, const std::string& name, RoomRecord* room) {
    const Reply r = Eval("return redis.call('HGETALL', KEYS[1])", {RoomKey(space, name)}, {});
    // HGETALL gives an empty list for a key that does not exist, which covers lapsed reservations
    // and lost rooms past their time. *room is then left as it was.
    if (r.elements.empty())
        return RoomState::Missing;
    std::string state;
    *room = RoomFrom(r.elements, &state);
    if (state == "live")
        return RoomState::Live;
    if (state == "lost")
        return RoomState::Lost;
    return RoomState::Reserved;
}

// kRooms returns only live rooms, so the state is read and dropped; the oldest-first order is kept
// for random joins.
std::vector<RoomRecord> RedisDirectory::Rooms(const std::string& space) {
    const Reply r = Eval(kRooms, {}, {space, RoomKeyPrefix(space)});
    std::vector<RoomRecord> rooms;
    for (const Reply& fields : r.elements) {
        std::string state;
        rooms.push_back(RoomFrom(fields.elements, &state));
    }
    return rooms;
}

void RedisDirectory::DropDeadNodes(int keepLostMs) {
    Eval(kDropDeadNodes, {}, {std::to_string(keepLostMs)});
}

// The script forgets lapsed lost rooms before it counts. The live figure is the size of the
// listing less the lost ones: 12 listed with 2 lost gives 10. With maxRooms 0 the page is empty
// but the totals are still filled.
RoomListing RedisDirectory::ListRooms(std::size_t maxRooms) {
    const Reply r = Eval(kListRooms, {}, {std::to_string(maxRooms)});
    // Checked before the elements are indexed below: the page, then live, lost, players and
    // created.
    if (r.elements.size() != 5)
        throw DirectoryError("Redis at " + address_ + " answered the room listing with nonsense");
    RoomListing listing;
    for (const Reply& fields : r.elements[0].elements) {
        std::string state;
        RoomRecord room = RoomFrom(fields.elements, &state);
        if (state == "live" || state == "lost")
            listing.rooms.push_back({std::move(room), state == "lost"});
    }
    // These come as Redis integers, so `integer` is read and not `text`; negative values are
    // raised to 0 before the unsigned cast.
    auto count = [](const Reply& n) { return static_cast<std::uint64_t>(std::max(0LL, n.integer)); };
    listing.live = count(r.elements[1]);
    listing.lost = count(r.elements[2]);
    listing.players = count(r.elements[3]);
    listing.created = count(r.elements[4]);
    return listing;
}

}  // namespace server::nodes

// Random joins among many rooms: they find the oldest matching room as rooms change, and a client whose
// random joins make the server look through many rooms pays for it from its message budget.
#include <gtest/gtest.h>

#include <string>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "server/RoomService.h"
#include "tests/room/RecordingOutbox.h"

namespace roomtest {
namespace {

using room::Value;
using room::protocol::Kind;

// A real service driven message by message, without a network.
struct Service {
    RecordingOutbox outbox;
    server::RoomService service{server::RoomServiceSettings{}, outbox};
    std::int64_t nowUs = 0;

    void Send(server::PeerId peer, const room::MessageWriter& w) {
        const room::Bytes b = w.Take();
        nowUs += 100;
        service.OnMessage(peer, b.data(), b.size(), nowUs);
    }
    void Connect(server::PeerId peer) {
        service.OnConnect(peer, nowUs);
        Send(peer, room::MessageWriter(static_cast<std::uint8_t>(Kind::Hello), 5)
                       .Int(room::protocol::kVersion)
                       .Str("app")
                       .Str("1")
                       .Str("user" + std::to_string(peer))
                       .Str("nick"));
    }
    void Create(server::PeerId peer, const std::string& name, const Value::Map& listed, int maxPlayers = 2) {
        room::RoomOptions o;
        o.maxPlayers = maxPlayers;
        o.customProperties = listed;
        for (const auto& [k, v] : listed)
            o.propertiesListedInLobby.push_back(k);
        room::MessageWriter w(static_cast<std::uint8_t>(Kind::CreateRoom), 2);
        w.Str(name);
        room::protocol::Write(w, o);
        Send(peer, w);
    }
    void JoinRandom(server::PeerId peer, const Value::Map& expected, int expectedMax = 0) {
        room::MessageWriter w(static_cast<std::uint8_t>(Kind::JoinRandomRoom), 2);
        w.Map(expected).Int(expectedMax);
        Send(peer, w);
    }
    // The room the peer's last Joined named, or "failed: CODE".
    std::string Outcome(server::PeerId peer) {
        const std::vector<room::Bytes>& all = outbox.sent[peer];
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const int kind = room::protocol::PeekKind(it->data(), it->size());
            room::MessageReader m(it->data(), it->size());
            if (kind == static_cast<int>(Kind::Joined))
                return room::protocol::ReadSnapshot(m.Field(0)).room.name;
            if (kind == static_cast<int>(Kind::OperationFailed))
                return std::string("failed: ") +
                       room::ToString(static_cast<room::ErrorCode>(room::codec::ReadInt(m.Field(1))));
        }
        return "nothing";
    }
};

TEST(RandomJoin, TheOldestMatchingRoomIsFoundAsRoomsChange) {
    Service s;
    for (server::PeerId p = 1; p <= 12; ++p)
        s.Connect(p);
    s.Create(1, "quick-a", {{"mode", Value("quick")}, {"stake", Value(100)}});
    s.Create(2, "quick-b", {{"mode", Value("quick")}, {"stake", Value(100)}});
    s.Create(3, "master", {{"mode", Value("master")}, {"stake", Value(100)}}, 4);
    struct Case {
        const char* what;
        server::PeerId joiner;
        Value::Map expected;
        int expectedMax;
        std::string outcome;
    };
    const Case cases[] = {
        {"the older of two", 4, {{"mode", Value("quick")}}, 0, "quick-a"},
        {"quick-a is full now", 5, {{"mode", Value("quick")}, {"stake", Value(100)}}, 0, "quick-b"},
        {"by the maximum of players alone", 6, {}, 4, "master"},
        {"a value no room has", 7, {{"mode", Value("classic")}}, 0, "failed: NoMatchFound"},
        {"a property no room lists", 8, {{"colour", Value("red")}}, 0, "failed: NoMatchFound"},
        {"every quick room is full", 9, {{"mode", Value("quick")}}, 0, "failed: NoMatchFound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.JoinRandom(c.joiner, c.expected, c.expectedMax);
        EXPECT_EQ(s.Outcome(c.joiner), c.outcome);
    }
    // A room that changes what it lists is found by its new value, and no longer by its old one.
    room::MessageWriter change(static_cast<std::uint8_t>(Kind::SetProperties), 3);
    change.Map({{"mode", Value("classic")}}).Val(Value()).Val(Value());
    s.Send(3, change);
    s.JoinRandom(10, {{"mode", Value("master")}});
    EXPECT_EQ(s.Outcome(10), "failed: NoMatchFound");
    s.JoinRandom(11, {{"mode", Value("classic")}});
    EXPECT_EQ(s.Outcome(11), "master");
    // A place that frees opens the room to random joins again.
    s.Send(5, room::MessageWriter(static_cast<std::uint8_t>(Kind::LeaveRoom), 1).Bool(false));
    s.JoinRandom(12, {{"mode", Value("quick")}});
    EXPECT_EQ(s.Outcome(12), "quick-b");
}

TEST(RandomJoin, RandomJoinsThatLookThroughEveryRoomSpendTheirClientsBudget) {
    Service s;
    constexpr server::PeerId kRooms = 4000;
    for (server::PeerId p = 1; p <= kRooms; ++p) {
        s.Connect(p);
        s.Create(p, "r" + std::to_string(p), {{"mode", Value("quick")}});
    }
    // The attacker lists six properties in a room of its own, then asks, well inside its message budget,
    // for ever new sets of them, so that each join must index a new set or look through every room.
    const server::PeerId attacker = kRooms + 1;
    const server::PeerId accomplice = kRooms + 2;
    s.Connect(attacker);
    s.Connect(accomplice);
    Value::Map decoy;
    for (int bit = 0; bit < 6; ++bit)
        decoy["k" + std::to_string(bit)] = Value(2);
    s.Create(accomplice, "decoy", decoy);
    int refused = 0;
    for (int i = 1; i < 64; ++i) {
        Value::Map expected;
        for (int bit = 0; bit < 6; ++bit) {
            if (i & (1 << bit))
                expected["k" + std::to_string(bit)] = Value(1);
        }
        expected["mode"] = Value("none");
        s.JoinRandom(attacker, expected);
        refused += s.Outcome(attacker) == "failed: TooManyRequests";
        s.nowUs += 10000;  // 100 requests a second
    }
    EXPECT_GT(refused, 0) << "every costly random join was served";
    // An honest random join is served meanwhile.
    const server::PeerId honest = kRooms + 3;
    s.Connect(honest);
    s.JoinRandom(honest, {{"mode", Value("quick")}});
    EXPECT_EQ(s.Outcome(honest), "r1");
}

}  // namespace
}  // namespace roomtest

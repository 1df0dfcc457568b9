// Hostile or broken clients, spoken to the real server byte by byte.
#include <gtest/gtest.h>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "tests/room/RawPeer.h"
#include "tests/room/ServerFixture.h"

namespace roomtest {
namespace {

using room::Value;
using room::protocol::Kind;

// The first byte, 0xc1, is the one MessagePack leaves unused, so decoding cannot get past it.
room::Bytes Garbage() {
    return {0xc1, 0xff, 0x00, 0x13, 0x37, 0xde, 0xad};
}

room::Bytes HugeClaims() {
    // Array headers that each claim 65535 elements, with no elements behind them.
    room::Bytes b;
    // 0xdc opens an array whose count follows in two bytes, 0xffff being 65535. Each header sits
    // where the first element of the previous array belongs, so the claims also nest, all within
    // 3000 bytes. A decoder that reserved memory by the claimed count would pay for it again at
    // each level.
    for (int i = 0; i < 1000; ++i) {
        b.push_back(0xdc);
        b.push_back(0xff);
        b.push_back(0xff);
    }
    return b;
}

// The innermost array holds the integer 1, so the bytes are complete and not truncated; what
// stands out is the depth.
room::Bytes DeepNesting() {
    room::Bytes b(200, 0x91);  // 200 nested one-element arrays
    b.push_back(0x01);
    return b;
}

// The fields have the same types as in a proper event, and the 5000 character string makes the
// message too large. The last argument of Message is the number of fields written.
room::Bytes Oversized() {
    room::Value::Array content{Value(std::string(5000, 'x'))};
    return Message(
        Kind::RaiseEvent, [&](room::MessageWriter& w) { w.Int(1).Arr(content).Int(0); }, 3);
}

// The two flags say how far the peer gets before it sends the bytes. A row with joinFirst also
// sets helloFirst, because a room request before the hello is itself one of the bad cases.
struct BadCase {
    const char* name;
    bool helloFirst;
    bool joinFirst;
    room::Bytes bytes;
};

class BadInputTest : public ServerFixture {};

TEST_F(BadInputTest, BadMessagesCloseTheirConnectionAndChangeNothingForOtherRooms) {
    // A game in progress in another room.
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "game"));
    ASSERT_TRUE(JoinAndWait(b, "game"));

    // The raw rows can be read byte by byte. 0x93 0x0a promises three elements and brings one. In
    // the map row, 0x94 opens four elements and 0x91 0x81 0x01 0x02 is an array holding a map with
    // the integer key 1. In the extension row, 0xd4 0x07 0x00 is an extension of type 7 with one
    // data byte.
    const BadCase cases[] = {
        {"garbage bytes", false, false, Garbage()},
        {"garbage after hello", true, false, Garbage()},
        {"garbage from a player in a room", true, true, Garbage()},
        {"oversized message", true, true, Oversized()},
        {"empty message", true, false, {}},
        {"truncated message", true, false, {0x93, 0x0a}},
        {"trailing bytes", true, false,
         [] {
             room::Bytes m = Message(
                 Kind::JoinLobby, [](room::MessageWriter&) {}, 0);
             m.push_back(0x00);
             return m;
         }()},
        {"claims of huge arrays", true, false, HugeClaims()},
        {"nesting too deep", true, false, DeepNesting()},
        {"not an array", true, false, {0x05}},
        {"too many elements to be worth relaying", true, true,
         Message(
             Kind::RaiseEvent,
             [](room::MessageWriter& w) { w.Int(1).Arr(Value::Array(2000, Value(Value::Array{}))).Int(0); },
             3)},
        {"unknown kind", true, false,
         Message(
             static_cast<Kind>(200), [](room::MessageWriter&) {}, 0)},
        {"room request before hello", false, false,
         Message(
             Kind::JoinRoom, [](room::MessageWriter& w) { w.Str("game"); }, 1)},
        {"second hello", true, false, Hello()},
        {"wrong field type", true, true,
         Message(
             Kind::RaiseEvent, [](room::MessageWriter& w) { w.Str("one").Arr({}).Int(0); }, 3)},
        {"event code out of range", true, true,
         Message(
             Kind::RaiseEvent, [](room::MessageWriter& w) { w.Int(300).Arr({}).Int(0); }, 3)},
        {"missing fields", true, true,
         Message(
             Kind::RaiseEvent, [](room::MessageWriter& w) { w.Int(1); }, 1)},
        {"map with a non-string key", true, true,
         room::Bytes{0x94, 0x0a, 0x01, 0x91, 0x81, 0x01, 0x02, 0x00}},
        {"unknown extension", true, true, room::Bytes{0x94, 0x0a, 0x01, 0x91, 0xd4, 0x07, 0x00, 0x00}},
    };
    // Gives each shared room a name of its own, bad0, bad1 and so on.
    int roomNumber = 0;
    for (const BadCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        TestClient* witness = nullptr;
        // Each case needs a new peer, since the server is expected to close the connection at the
        // end of it.
        RawPeer raw(server_->Port());
        ASSERT_TRUE(raw.WaitConnected());
        if (tc.helloFirst) {
            raw.Send(Hello());
            ASSERT_TRUE(raw.Pump([&] { return raw.HasReceived(Kind::Welcome); }, 2000));
        }
        if (tc.joinFirst) {
            // The bad player shares a room with a witness, who sees it leave and nothing else.
            const std::string name = "bad" + std::to_string(roomNumber++);
            // The witness creates the room and so becomes actor 1, which makes the raw peer actor
            // 2 in the records checked below.
            witness = &NewClient("witness");
            ASSERT_TRUE(CreateAndWait(*witness, name));
            raw.Send(Message(
                Kind::JoinRoom, [&](room::MessageWriter& w) { w.Str(name); }, 1));
            ASSERT_TRUE(raw.Pump([&] { return raw.HasReceived(Kind::Joined); }, 2000));
            // Waiting for the entry first makes sure that the later departure is caused by the bad
            // bytes.
            ASSERT_TRUE(PumpUntil([&] { return witness->rec.Has("entered:2:raw"); }));
        }
        raw.Send(tc.bytes);
        ASSERT_TRUE(raw.WaitClosed()) << "the server kept the connection";
        // The cause tells a deliberate refusal from a connection that merely timed out.
        EXPECT_EQ(raw.cause, room::DisconnectCause::ProtocolError);
        if (witness) {
            ASSERT_TRUE(PumpUntil([&] { return witness->rec.HasPrefix("player-left:2"); }))
                << witness->rec.Joined();
            // Checked after the departure has arrived, when the server has already dealt with the
            // bad bytes.
            EXPECT_TRUE(witness->rec.events.empty()) << "the bad message reached the room";
        }
    }

    // The game in the other room goes on untouched.
    ASSERT_TRUE(a.client.RaiseEvent(7, {Value(4)}));
    ASSERT_TRUE(b.client.RaiseEvent(7, {Value(5)}));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.events.size() == 1 && b.rec.events.size() == 1; }));
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 2);
    EXPECT_EQ(b.client.CurrentRoom()->PlayerCount(), 2);
    // Player a created the room and is actor 1, b is actor 2. Each holds the other's event, so
    // neither got its own back.
    EXPECT_TRUE(a.rec.events[0].sender == 2 && b.rec.events[0].sender == 1);
    EXPECT_FALSE(a.rec.HasPrefix("player-left"));
    EXPECT_FALSE(a.rec.HasPrefix("disconnected"));
}

TEST_F(BadInputTest, AClientOutsideARoomReachesNoRoom) {
    TestClient& a = NewClient("a");
    ASSERT_TRUE(CreateAndWait(a, "closed-door"));
    RawPeer raw(server_->Port());
    ASSERT_TRUE(raw.WaitConnected());
    raw.Send(Hello());
    ASSERT_TRUE(raw.Pump([&] { return raw.HasReceived(Kind::Welcome); }, 2000));
    // Well-formed room messages from a client that joined nothing: refused, not relayed.
    raw.Send(Message(
        Kind::RaiseEvent, [](room::MessageWriter& w) { w.Int(1).Arr({Value(1)}).Int(1); }, 3));
    raw.Send(Message(
        Kind::Rpc, [](room::MessageWriter& w) { w.Int(1).Str("RpcMove").Int(0).Arr({}); }, 4));
    raw.Send(Message(
        Kind::LoadLevel, [](room::MessageWriter& w) { w.Str("MenuScene"); }, 1));
    raw.Send(Message(
        Kind::TransferOwnership, [](room::MessageWriter& w) { w.Int(1).Int(1); }, 2));
    ASSERT_TRUE(raw.Pump(
        [&] {
            // Counts afresh over everything received whenever the condition is tried, so replies
            // may arrive in separate steps. Each of the four requests must get its own refusal.
            int failed = 0;
            for (const room::Bytes& m : raw.received) {
                failed += room::MessageReader(m.data(), m.size()).Kind() ==
                          static_cast<std::uint8_t>(Kind::OperationFailed);
            }
            return failed == 4;
        },
        2000));
    // Nothing signals that a message was not relayed, so the test allows 100 ms for a stray one to
    // show up before it checks.
    PumpFor(100);
    EXPECT_TRUE(a.rec.events.empty());
    EXPECT_EQ(a.client.CurrentRoom()->level, "");
    EXPECT_FALSE(raw.WaitClosed(50)) << "a refused request is not a reason to close";
}

TEST_F(BadInputTest, TheServerStampsTheSenderAndOnlyTheMasterLoadsLevels) {
    TestClient& a = NewClient("a");
    ASSERT_TRUE(CreateAndWait(a, "stamp"));
    RawPeer raw(server_->Port());
    ASSERT_TRUE(raw.WaitConnected());
    raw.Send(Hello());
    raw.Send(Message(
        Kind::JoinRoom, [](room::MessageWriter& w) { w.Str("stamp"); }, 1));
    // The hello and the join were sent back to back; this one wait covers both, as Joined comes
    // only after the server has accepted the hello.
    ASSERT_TRUE(raw.Pump([&] { return raw.HasReceived(Kind::Joined); }, 2000));
    // Extra fields that pretend to be from actor 1 change nothing: the event is actor 2's.
    raw.Send(Message(
        Kind::RaiseEvent, [](room::MessageWriter& w) { w.Int(6).Arr({Value(1)}).Int(0).Int(1); }, 4));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.events.size() == 1; }));
    // The creator of the room is actor 1 and the raw peer actor 2, so a sender taken from the
    // extra field would show as 1.
    EXPECT_EQ(a.rec.events[0].sender, 2);
    EXPECT_EQ(a.rec.events[0].content.at(0).AsInt(), 1);
    // Only the master client moves the room to another level.
    raw.Send(Message(
        Kind::LoadLevel, [](room::MessageWriter& w) { w.Str("scene_Victory"); }, 1));
    ASSERT_TRUE(raw.Pump([&] { return raw.HasReceived(Kind::OperationFailed); }, 2000));
    // The refusal reaches the raw peer, but a wrong level change would reach a separately, so a
    // gets time to receive one.
    PumpFor(50);
    EXPECT_EQ(a.client.CurrentRoom()->level, "");
}

TEST_F(BadInputTest, AServerLimitedToOneApplicationRefusesOthers) {
    // The restart comes before any client connects, so both clients meet the restricted server.
    RestartServer([](server::EnetServerSettings& s) { s.service.appIds = {"boardgames"}; });
    TestClient& ok = NewClient("ok");
    EXPECT_TRUE(ok.client.IsConnected());
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& other = *clients_.back();
    // Connect succeeding means just that the attempt has begun. The refusal arrives later as a
    // disconnect, which is why the client is set up by hand and then pumped.
    ASSERT_TRUE(other.client.Connect(Settings("x", "1.0", "someone-else")));
    ASSERT_TRUE(PumpUntil([&] { return other.rec.HasPrefix("disconnected"); })) << other.rec.Joined();
    EXPECT_TRUE(other.rec.Has("disconnected:InvalidApplication")) << other.rec.Joined();
}

}  // namespace
}  // namespace roomtest

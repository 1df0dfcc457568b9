// What a room relays (event content, remote call arguments) passes as the sender encoded it, with
// the true sender stamped; content that would not decode is refused before anyone receives it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/MessageScan.h"
#include "platform/room/Protocol.h"
#include "server/RoomService.h"
#include "tests/room/RecordingOutbox.h"

namespace {

using room::Bytes;
using room::protocol::Kind;
using roomtest::RecordingOutbox;

// Writes the wire bytes of one test message by hand, so that content can be anything at all.
struct Raw {
    Bytes b;
    Raw& operator()(std::initializer_list<int> bytes) {
        for (int x : bytes)
            b.push_back(static_cast<std::uint8_t>(x));
        return *this;
    }
    Raw& Append(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

Bytes Repeat(std::uint8_t byte, std::size_t n) {
    return Bytes(n, byte);
}

// array16 header of n elements
Bytes Array16(std::size_t n) {
    return {0xdc, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xff)};
}

Bytes Nested(int depth) {
    Bytes b(static_cast<std::size_t>(depth), 0x91);  // each a one-element array of the next
    b.push_back(0x90);
    return b;
}

// [RaiseEvent, code 7, content, receivers Others, extra fields...]
Bytes RaiseEvent(const Bytes& content, const Bytes& extra = {}) {
    Raw r;
    r({0x94 + static_cast<int>(extra.size()), static_cast<int>(Kind::RaiseEvent), 7});
    r.Append(content);
    r({0x00});
    r.Append(extra);
    return r.b;
}

Bytes Rpc(const Bytes& args) {
    Raw r;
    r({0x95, static_cast<int>(Kind::Rpc), 3, 0xa4, 'M', 'o', 'v', 'e', 0x00});
    r.Append(args);
    return r.b;
}

Bytes Encode(const room::MessageWriter& w) {
    return w.Take();
}

// Two sessions of a real service in one room: peer 1 (actor 1) and peer 2 (actor 2).
struct PairInRoom {
    PairInRoom() {
        for (server::PeerId peer : {1u, 2u}) {
            service.OnConnect(peer, 0);
            Send(peer, Encode(room::MessageWriter(static_cast<std::uint8_t>(Kind::Hello), 5)
                                  .Int(room::protocol::kVersion)
                                  .Str("app")
                                  .Str("1")
                                  .Str("user" + std::to_string(peer))
                                  .Str("nick")));
        }
        room::MessageWriter create(static_cast<std::uint8_t>(Kind::CreateRoom), 2);
        create.Str("r");
        room::protocol::Write(create, room::RoomOptions{});
        Send(1, Encode(create));
        Send(2, Encode(room::MessageWriter(static_cast<std::uint8_t>(Kind::JoinRoom), 1).Str("r")));
        EXPECT_EQ(outbox.Of(2, Kind::Joined).size(), 1u);
        outbox.sent.clear();
    }
    void Send(server::PeerId peer, const Bytes& b) {
        nowUs += 1000;
        service.OnMessage(peer, b.data(), b.size(), nowUs);
    }

    RecordingOutbox outbox;
    server::RoomService service{server::RoomServiceSettings{}, outbox};
    std::int64_t nowUs = 0;
};

TEST(Relay, ContentPassesByteForByteWithTheTrueSender) {
    PairInRoom pair;
    RecordingOutbox& outbox = pair.outbox;
    struct Case {
        const char* name;
        Bytes content;
    };
    const Case cases[] = {
        {"empty", {0x90}},
        // A float that holds an integer stays a 32-bit float, as the sender wrote it.
        {"float32 and float64",
         Raw{}({0x92, 0xca, 0x3f, 0x80, 0, 0, 0xcb, 0x40, 0x09, 0x21, 0xfb, 0x54, 0x44, 0x2d, 0x18}).b},
        // Integers written wider than they need, kept so.
        {"wide integers", Raw{}({0x93, 0xd3, 0,    0,    0,    0,    0,    0,    0,    5,    0xcd,
                                 0,    1,    0xcf, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})
                              .b},
        {"vector", Raw{}({0x91, 0xc7, 12, 1, 0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40}).b},
        {"map, bytes, nil, bool",
         Raw{}({0x91, 0x83, 0xa1, 'a', 0xc4, 2, 9, 9, 0xa1, 'b', 0xc0, 0xa1, 'c', 0xc3}).b},
        {"nested as deep as allowed", Nested(room::codec::kMaxDepth)},
        // A forged sender after the content is an extra field: ignored, the stamp is the server's.
        {"message with a forged sender", {0x90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outbox.sent.clear();
        const bool forged = std::string(c.name) == "message with a forged sender";
        pair.Send(1, forged ? RaiseEvent(c.content, {0x02}) : RaiseEvent(c.content));
        ASSERT_FALSE(outbox.closed.count(1)) << "refused";
        const std::vector<Bytes> got = outbox.Of(2, Kind::Event);
        ASSERT_EQ(got.size(), 1u);
        // [Event, code, content, sender]
        Bytes expected = {0x94, static_cast<std::uint8_t>(Kind::Event), 7};
        expected.insert(expected.end(), c.content.begin(), c.content.end());
        expected.push_back(0x01);  // actor 1
        EXPECT_EQ(got[0], expected);
        // What the receiver decodes is the content as the sender meant it.
        const room::MessageReader r(got[0].data(), got[0].size());
        EXPECT_EQ(room::codec::EncodeValue(room::codec::ReadValue(r.Field(1))),
                  room::codec::EncodeValue(room::codec::DecodeValue(c.content.data(), c.content.size())));
        EXPECT_TRUE(outbox.Of(1, Kind::Event).empty()) << "sent back to its sender";
    }
}

TEST(Relay, CallArgumentsPassByteForByteWithTheTrueSender) {
    PairInRoom pair;
    RecordingOutbox& outbox = pair.outbox;
    const Bytes args = Raw{}({0x92, 0xca, 0x40, 0, 0, 0, 0xa2, 'e', '4'}).b;
    pair.Send(2, Rpc(args));
    const std::vector<Bytes> got = outbox.Of(1, Kind::RpcCall);
    ASSERT_EQ(got.size(), 1u);
    const room::MessageReader r(got[0].data(), got[0].size());
    ASSERT_EQ(r.FieldCount(), 5u);
    EXPECT_EQ(room::codec::ReadInt(r.Field(0)), 3);
    EXPECT_EQ(room::codec::ReadString(r.Field(1), 16), "Move");
    EXPECT_EQ(room::codec::ReadInt(r.Field(3)), 2) << "the sender is the caller's actor";
    EXPECT_EQ(room::codec::ReadInt(r.Field(4)), pair.nowUs);
    // The arguments' bytes sit unchanged between the method and the sender.
    const Bytes prefix = {0x96, static_cast<std::uint8_t>(Kind::RpcCall), 3, 0xa4, 'M', 'o', 'v', 'e'};
    ASSERT_GT(got[0].size(), prefix.size() + args.size());
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), got[0].begin()));
    EXPECT_TRUE(
        std::equal(args.begin(), args.end(), got[0].begin() + static_cast<std::ptrdiff_t>(prefix.size())));
}

TEST(Relay, ContentThatWouldNotDecodeIsRefusedAndReachesNoOne) {
    Bytes overCap = Array16(4097);
    const Bytes nils = Repeat(0xc0, 4097);
    overCap.insert(overCap.end(), nils.begin(), nils.end());
    Bytes atCapSplit = Array16(2);  // two arrays that pass the cap only together
    for (int i = 0; i < 2; ++i) {
        const Bytes inner = Array16(2048);
        atCapSplit.insert(atCapSplit.end(), inner.begin(), inner.end());
        const Bytes more = Repeat(0xc0, 2048);
        atCapSplit.insert(atCapSplit.end(), more.begin(), more.end());
    }
    struct Case {
        const char* name;
        Bytes message;
    };
    const Case cases[] = {
        {"over the element cap", RaiseEvent(overCap)},
        {"over the element cap in all", RaiseEvent(atCapSplit)},
        {"nested too deeply", RaiseEvent(Nested(room::codec::kMaxDepth + 1))},
        {"nested past the decoder", RaiseEvent(Nested(40))},
        {"truncated content",
         [] {
             Bytes b = RaiseEvent(Raw{}({0x92, 0xa5, 'h', 'e', 'l', 'l', 'o', 0x01}).b);
             b.resize(b.size() - 4);
             return b;
         }()},
        {"array claiming more than it holds", RaiseEvent(Raw{}({0xdd, 0x7f, 0xff, 0xff, 0xff}).b)},
        {"repeated map key", RaiseEvent(Raw{}({0x91, 0x82, 0xa1, 'k', 1, 0xa1, 'k', 2}).b)},
        {"map key that is not a string", RaiseEvent(Raw{}({0x91, 0x81, 0x01, 0x02}).b)},
        {"unknown extension", RaiseEvent(Raw{}({0x91, 0xd4, 5, 0}).b)},
        {"integer beyond the signed range", RaiseEvent(Raw{}({0x91, 0xcf, 0x80, 0, 0, 0, 0, 0, 0, 0}).b)},
        {"content that is not an array", RaiseEvent(Raw{}({0xa1, 'x'}).b)},
        {"never-used byte", RaiseEvent(Raw{}({0x91, 0xc1}).b)},
        {"trailing bytes",
         [] {
             Bytes b = RaiseEvent({0x90});
             b.push_back(0x00);
             return b;
         }()},
        {"call arguments too deep", Rpc(Nested(room::codec::kMaxDepth + 1))},
        {"call with no method", Raw{}({0x95, static_cast<int>(Kind::Rpc), 3, 0xa0, 0x00, 0x90}).b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairInRoom pair;  // a fresh pair each time: the sender is closed
        pair.Send(1, c.message);
        ASSERT_TRUE(pair.outbox.closed.count(1)) << "accepted";
        EXPECT_EQ(pair.outbox.closed[1], room::DisconnectCause::ProtocolError);
        EXPECT_TRUE(pair.outbox.Of(2, Kind::Event).empty());
        EXPECT_TRUE(pair.outbox.Of(2, Kind::RpcCall).empty());
        EXPECT_EQ(pair.service.SessionCount(), 1u);
    }
}

}  // namespace

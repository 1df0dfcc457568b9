// Content values on the wire: every type round trips, and broken bytes are refused.
#include <gtest/gtest.h>

#include <limits>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"

namespace roomtest {
namespace {

using room::Value;

TEST(Codec, EveryValueTypeRoundTrips) {
    // Covers the edges of each type: both ends of the 64-bit range, empty strings, byte blocks and
    // arrays, and containers inside containers.
    const Value cases[] = {
        Value(),
        Value(0),
        Value(-1),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(3.5),
        Value(-0.0),
        Value(true),
        Value(false),
        Value(""),
        Value("ChessPrivateRoomClassicPrivate_500"),
        Value(room::Bytes{}),
        Value(room::Bytes{1, 2, 255}),
        Value(room::Vector3{0.6608203f, -7.25f, 1e-7f}),
        Value(Value::Array{}),
        Value(Value::Array{Value(1), Value("a"), Value(Value::Array{Value(false)})}),
        Value(Value::Map{{"snl", Value("1")}, {"nested", Value(Value::Map{{"x", Value(2.0)}})}}),
    };
    for (const Value& v : cases) {
        SCOPED_TRACE(v.ToString());
        const room::Bytes bytes = room::codec::EncodeValue(v);
        const Value back = room::codec::DecodeValue(bytes.data(), bytes.size());
        EXPECT_EQ(back, v);
        // Checks the type separately, so that a value coming back as another type is reported as
        // such.
        EXPECT_EQ(back.type(), v.type());
    }
}

TEST(Codec, AccessorsAreStrictAboutTypes) {
    // Accessors do not convert: an integer is not read as a float, nor a float, string or boolean
    // as an integer. Callers must ask for the exact type or handle TypeError.
    EXPECT_THROW(Value(1).AsFloat(), room::TypeError);
    EXPECT_THROW(Value(1.0).AsInt(), room::TypeError);
    EXPECT_THROW(Value("1").AsInt(), room::TypeError);
    EXPECT_THROW(Value(true).AsInt(), room::TypeError);
    EXPECT_THROW(Value().AsArray(), room::TypeError);
    // A small unsigned number widens without a change of sign: 200 stays 200 and does not become
    // -56.
    EXPECT_EQ(Value(std::uint8_t{200}).AsInt(), 200);
    EXPECT_EQ(Value(room::Vector3{1, 2, 3}).AsVector3(), (room::Vector3{1, 2, 3}));
}

TEST(Codec, BrokenBytesAreRefused) {
    // Some counts traced: 0x92 promises two elements and one follows. 0xcf with eight 0xff bytes
    // is 2^64 - 1, above the signed limit of 2^63 - 1. 0xdd claims 0x7fffffff elements with none
    // behind it, so the count must not be trusted for reserving memory. In the 0x82 row, 0xa1 0x6b
    // spells the key k twice.
    const room::Bytes cases[] = {
        {},                                                      // nothing
        {0xc1},                                                  // a byte msgpack never uses
        {0x92, 0x01},                                            // an array missing an element
        {0x01, 0x02},                                            // trailing bytes
        {0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},  // an integer beyond 64-bit signed
        {0xdd, 0x7f, 0xff, 0xff, 0xff},                          // an array that claims two billion elements
        {0x81, 0x01, 0x02},                                      // a map with an integer key
        {0x82, 0xa1, 0x6b, 0x01, 0xa1, 0x6b, 0x02},              // a duplicate key
        {0xd5, 0x01, 0x00, 0x00},                                // a vector of the wrong size
    };
    for (const room::Bytes& b : cases) {
        EXPECT_THROW(room::codec::DecodeValue(b.data(), b.size()), room::MalformedMessage)
            << b.size() << " bytes";
    }
    // Each 0x91 opens an array of one and the final 0xc0 is nil, so the value is complete and just
    // too deep. Building on kMaxDepth keeps the case valid when the limit changes.
    room::Bytes deep(room::codec::kMaxDepth + 10, 0x91);
    deep.push_back(0xc0);
    EXPECT_THROW(room::codec::DecodeValue(deep.data(), deep.size()), room::MalformedMessage);
}

TEST(Codec, RoomSnapshotRoundTrips) {
    room::protocol::RoomSnapshot snap;
    snap.room.name = "4242_snl";
    snap.room.options.maxPlayers = 2;
    snap.room.options.isOpen = false;
    snap.room.options.customProperties["snl"] = Value("SnlPrivateRoomClassicPrivate_500");
    snap.room.options.propertiesListedInLobby = {"snl"};
    snap.room.options.playerTtlMs = 60000;
    snap.room.masterClientId = 1;
    // One player has the last flag set and the other does not, so a flag lost or fixed on the wire
    // makes the lists differ.
    snap.room.players = {{1, "u1", "alice", false}, {2, "u2", "bob", true}};
    snap.room.level = "Snl_GamePlay";
    snap.owners = {{1, 2}, {7, 1}};
    snap.localActor = 2;
    // The message is announced with one field, and the whole snapshot is that field, which is why
    // it is read back from Field(0).
    room::MessageWriter w(static_cast<std::uint8_t>(room::protocol::Kind::Joined), 1);
    room::protocol::Write(w, snap);
    const room::Bytes bytes = w.Take();
    const room::MessageReader r(bytes.data(), bytes.size());
    const room::protocol::RoomSnapshot back = room::protocol::ReadSnapshot(r.Field(0));
    EXPECT_EQ(back.room.name, snap.room.name);
    EXPECT_EQ(back.room.options.customProperties, snap.room.options.customProperties);
    EXPECT_EQ(back.room.options.propertiesListedInLobby, snap.room.options.propertiesListedInLobby);
    EXPECT_FALSE(back.room.options.isOpen);
    EXPECT_EQ(back.room.options.playerTtlMs, 60000);
    EXPECT_EQ(back.room.players, snap.room.players);
    EXPECT_EQ(back.room.level, "Snl_GamePlay");
    EXPECT_EQ(back.owners, snap.owners);
    // The local actor differs from the master client, 2 against 1, so mixing up the two numbers
    // would show here.
    EXPECT_EQ(back.localActor, 2);
}

}  // namespace
}  // namespace roomtest

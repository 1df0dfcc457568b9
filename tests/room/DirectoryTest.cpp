// The directory of room nodes, the same cases on both kinds: in-process (node threads) and Redis (processes).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/RedisDirectory.h"
#include "tests/room/RedisServer.h"

namespace roomtest {
namespace {

using server::nodes::Directory;
using server::nodes::RoomRecord;
using server::nodes::RoomState;

// A room name is unique only within its space, so the directory calls take the space beside the
// name. Other tests use "other\n1.0" and "chess\n1.0", which differ from this one in the part
// before the newline.
const std::string kSpace = "boardgames\n1.0";

// Every field that the lookup test reads back is filled here, so a field lost on its way through
// the directory shows. The node matters most: Publish takes effect only when it is the node that
// holds the name.
RoomRecord Room(const std::string& name, const std::string& node) {
    RoomRecord r;
    r.space = kSpace;
    r.name = name;
    r.node = node;
    r.players = 1;
    r.capacity = 2;
    r.listed = {{"mode", room::Value("quick")}};
    r.users = {"u1"};
    return r;
}

// The parameter picks the kind: false is in-process, true is Redis. GoogleTest builds a new
// fixture for each test, so each starts with an empty directory and the tests may reuse names such
// as "r1".
class DirectoryTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            shared_ = std::make_shared<server::nodes::InProcessDirectory>();
            return;
        }
        // A skip in SetUp keeps the test body from running. That matters because redis_ is still
        // null here and Connect would dereference it.
        if (RedisServer::Binary().empty())
            GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
        redis_ = std::make_unique<RedisServer>();
        ASSERT_TRUE(redis_->Ready()) << redis_->Output();
    }
    // A connection to the directory, as one node thread or process holds it.
    std::shared_ptr<Directory> Connect() {
        // In-process callers share the one object. Redis callers each get a client of their own
        // and meet only in the server.
        if (shared_)
            return shared_;
        return std::make_shared<server::nodes::RedisDirectory>(redis_->Address());
    }

    // Set only for the in-process kind; Connect takes a null here to mean Redis.
    std::shared_ptr<Directory> shared_;
    // Owned by the fixture so that the server outlives the directories, which are locals of the
    // test bodies.
    std::unique_ptr<RedisServer> redis_;
};

TEST_P(DirectoryTest, ANameIsReservedOnceAndPublishedOnlyByItsNode) {
    auto d = Connect();
    // The last argument is the reservation's life in milliseconds. A minute is far longer than the
    // test, so nothing here lapses halfway.
    EXPECT_TRUE(d->Reserve(kSpace, "r1", "a", 60000));
    EXPECT_FALSE(d->Reserve(kSpace, "r1", "b", 60000)) << "reserved";
    EXPECT_TRUE(d->Reserve("other\n1.0", "r1", "b", 60000)) << "spaces never meet";
    RoomRecord found;
    EXPECT_EQ(d->Find(kSpace, "r1", &found), RoomState::Reserved);
    EXPECT_TRUE(d->Rooms(kSpace).empty()) << "a reservation is no room to join at random";

    // A refused Publish is seen only by looking the name up again: it must still be Reserved,
    // neither live nor taken over by b.
    d->Publish(Room("r1", "b"));  // not b's name
    EXPECT_EQ(d->Find(kSpace, "r1", &found), RoomState::Reserved);
    d->Publish(Room("r1", "a"));
    // An ASSERT, because the checks below read the record that a successful Find fills.
    ASSERT_EQ(d->Find(kSpace, "r1", &found), RoomState::Live);
    EXPECT_EQ(found.node, "a");
    EXPECT_EQ(found.players, 1);
    EXPECT_EQ(found.listed.at("mode"), room::Value("quick"));
    EXPECT_EQ(found.users, std::vector<std::string>{"u1"});
    EXPECT_FALSE(d->Reserve(kSpace, "r1", "b", 60000)) << "a live room";

    // Oldest first, whatever the order of publishing.
    ASSERT_TRUE(d->Reserve(kSpace, "r2", "b", 60000));
    ASSERT_TRUE(d->Reserve(kSpace, "r3", "a", 60000));
    // Reserved as r2, r3 but published as r3, r2. The listing below gives r1, r2, r3, so a room's
    // age runs from its reservation.
    d->Publish(Room("r3", "a"));
    d->Publish(Room("r2", "b"));
    const auto rooms = d->Rooms(kSpace);
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(rooms[0].name, "r1");
    EXPECT_EQ(rooms[1].name, "r2");
    EXPECT_EQ(rooms[2].name, "r3");

    // Remove follows the same rule as Publish: a node that does not hold the name changes nothing.
    // Once a removes r1, two of the three rooms are left.
    d->Remove(kSpace, "r1", "b");  // not b's room
    EXPECT_EQ(d->Find(kSpace, "r1", &found), RoomState::Live);
    d->Remove(kSpace, "r1", "a");
    EXPECT_EQ(d->Find(kSpace, "r1", &found), RoomState::Missing);
    EXPECT_EQ(d->Rooms(kSpace).size(), 2u);
}

TEST_P(DirectoryTest, AReservationLapsesWhenNoRoomFollows) {
    auto d = Connect();
    ASSERT_TRUE(d->Reserve(kSpace, "brief", "a", 100));
    // Twice the 100 ms reservation, which leaves room for a coarse timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RoomRecord found;
    EXPECT_EQ(d->Find(kSpace, "brief", &found), RoomState::Missing);
    // Another node takes the name, so the lapsed reservation leaves no claim behind for a.
    EXPECT_TRUE(d->Reserve(kSpace, "brief", "b", 60000));
}

TEST_P(DirectoryTest, TheRoomsOfANodeWhoseHeartbeatLapsedAreLost) {
    auto d = Connect();
    d->Heartbeat({"a", "127.0.0.1:1", 0}, 60000);
    // Only b's heartbeat is short. The count of two live nodes below has to be taken within these
    // 150 ms, and the 300 ms sleep then outlasts them.
    d->Heartbeat({"b", "127.0.0.1:2", 0}, 150);
    ASSERT_TRUE(d->Reserve(kSpace, "on-a", "a", 60000));
    ASSERT_TRUE(d->Reserve(kSpace, "on-b", "b", 60000));
    d->Publish(Room("on-a", "a"));
    d->Publish(Room("on-b", "b"));
    EXPECT_EQ(d->LiveNodes().size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto live = d->LiveNodes();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].id, "a");
    // The heartbeat said 0 rooms and one reservation followed, so the load is 0 + 1 = 1.
    // Publishing that room adds nothing more.
    EXPECT_EQ(live[0].rooms, 1u) << "the reservation counts toward the load until the next heartbeat";

    // The argument is how long the rooms of dead nodes are remembered as lost, in milliseconds. A
    // minute keeps "on-b" there for the lookup below.
    d->DropDeadNodes(60000);
    RoomRecord found;
    EXPECT_EQ(d->Find(kSpace, "on-b", &found), RoomState::Lost);
    EXPECT_EQ(d->Find(kSpace, "on-a", &found), RoomState::Live);
    // Rooms leaves lost rooms out, although Find still reports them.
    const auto rooms = d->Rooms(kSpace);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].name, "on-a");
    // The lost room's name may be used again.
    EXPECT_TRUE(d->Reserve(kSpace, "on-b", "a", 60000));

    // A node that stops ends its heartbeat at once.
    d->EndHeartbeat("a");
    EXPECT_TRUE(d->LiveNodes().empty());
}

// The front sends each new room to the node with the least load, so the load must count a room from its
// reservation on, even when the node's heartbeat comes while the creator is still on the way to it.
TEST_P(DirectoryTest, ANodesLoadCountsRoomsOnTheirWayAcrossItsHeartbeats) {
    auto d = Connect();
    // A node that is not live gives -1, so it cannot be mistaken for a live node with a load of 0,
    // which the end of this test expects of b.
    auto loadOf = [&](const std::string& id) -> long {
        for (const auto& n : d->LiveNodes()) {
            if (n.id == id)
                return static_cast<long>(n.rooms);
        }
        return -1;
    };
    d->Heartbeat({"a", "127.0.0.1:1", 0}, 60000);
    d->Heartbeat({"b", "127.0.0.1:2", 0}, 60000);
    ASSERT_TRUE(d->Reserve(kSpace, "on-its-way", "a", 60000));
    // This one is never published and lapses after 150 ms, so the load checks just below must run
    // before that.
    ASSERT_TRUE(d->Reserve(kSpace, "never-made", "b", 150));
    // The heartbeat reports 0 rooms. If it simply replaced the load, a would look empty while a
    // creator is heading for it; the open reservation keeps the load at 0 + 1.
    d->Heartbeat({"a", "127.0.0.1:1", 0}, 60000);  // the node does not hold it yet
    d->Heartbeat({"b", "127.0.0.1:2", 0}, 60000);
    EXPECT_EQ(loadOf("a"), 1);
    EXPECT_EQ(loadOf("b"), 1);

    d->Publish(Room("on-its-way", "a"));
    EXPECT_EQ(loadOf("a"), 1) << "made before the heartbeat that counts it: counted once";
    // Now the heartbeat itself counts the room, so the reservation must no longer be added: 1 + 0,
    // not 2.
    d->Heartbeat({"a", "127.0.0.1:1", 1}, 60000);
    EXPECT_EQ(loadOf("a"), 1);
    d->Publish(Room("on-its-way", "a"));  // a change of a live room
    EXPECT_EQ(loadOf("a"), 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(loadOf("b"), 0) << "a reservation that lapsed no longer counts";
    ASSERT_TRUE(d->Reserve(kSpace, "given-up", "b", 60000));
    // Remove also gives up a reservation that never became a room, and its share of the load goes
    // at once.
    d->Remove(kSpace, "given-up", "b");
    EXPECT_EQ(loadOf("b"), 0);
}
TEST_P(DirectoryTest, ANodesHeartbeatSaysHowManyClientsItHoldsAndTakes) {
    auto d = Connect();
    d->Heartbeat({"a", "127.0.0.1:1", 3, 120, 4000}, 60000);
    // The second heartbeat replaces the first: 90 clients, neither 120 nor the sum of 210.
    d->Heartbeat({"a", "127.0.0.1:1", 3, 90, 4000}, 60000);
    const auto live = d->LiveNodes();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].rooms, 3u);
    EXPECT_EQ(live[0].clients, 90u) << "the last heartbeat's";
    EXPECT_EQ(live[0].capacity, 4000u);
}

// Who wins which name depends on scheduling, so only the sum is checked. A name won by both would
// push it above 200, and a name won by neither would pull it below.
TEST_P(DirectoryTest, TwoNodesReservingTheSameNamesAtOnceGetEachNameOnce) {
    constexpr int kNames = 200;
    std::atomic<int> won[2] = {0, 0};
    auto race = [&](int node) {
        auto d = Connect();  // each its own connection
        for (int i = 0; i < kNames; ++i) {
            if (d->Reserve(kSpace, "race" + std::to_string(i), node == 0 ? "a" : "b", 60000))
                ++won[node];
        }
    };
    std::thread first(race, 0), second(race, 1);
    first.join();
    second.join();
    EXPECT_EQ(won[0] + won[1], kNames);
}

// Names and lost flags of a listing, in its order.
std::vector<std::pair<std::string, bool>> Listed(const server::nodes::RoomListing& listing) {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& e : listing.rooms)
        out.emplace_back(e.room.name, e.lost);
    return out;
}

TEST_P(DirectoryTest, TheOperatorsListingCoversEverySpaceAndKeepsLostRoomsForAWhile) {
    using Names = std::vector<std::pair<std::string, bool>>;
    auto d = Connect();
    d->Heartbeat({"a", "127.0.0.1:1", 0}, 60000);
    d->Heartbeat({"b", "127.0.0.1:2", 0}, 150);
    // active is one less than players so that the two cannot be mixed up unnoticed: 3 players give
    // 2 active.
    auto publish = [&](const std::string& space, const std::string& name, const std::string& node,
                       int players) {
        RoomRecord r = Room(name, node);
        r.space = space;
        r.players = players;
        r.capacity = 4;
        r.active = players - 1;
        r.level = "Snl_GamePlay";
        d->Publish(r);
    };
    ASSERT_TRUE(d->Reserve(kSpace, "r1", "a", 60000));
    ASSERT_TRUE(d->Reserve("chess\n1.0", "r2", "b", 60000));
    ASSERT_TRUE(d->Reserve(kSpace, "r3", "b", 60000));
    // Never published, so it must appear in neither the listing nor its totals.
    ASSERT_TRUE(d->Reserve(kSpace, "only-reserved", "a", 60000));
    publish(kSpace, "r3", "b", 1);
    publish(kSpace, "r1", "a", 1);
    publish("chess\n1.0", "r2", "b", 2);
    publish(kSpace, "r1", "a", 3);  // a room that changed is counted once, as it is now

    auto all = d->ListRooms(10);
    EXPECT_EQ(Listed(all), (Names{{"r1", false}, {"r2", false}, {"r3", false}}))
        << "oldest first, every space";
    EXPECT_EQ(all.live, 3u);
    EXPECT_EQ(all.lost, 0u);
    // r1 counts with its latest 3 players, r2 with 2 and r3 with 1, which makes 6. Adding r1's
    // first publishing as well would give 7.
    EXPECT_EQ(all.players, 6u);
    // Four reservations and four publishings, but three different rooms came to be.
    EXPECT_EQ(all.created, 3u);
    ASSERT_EQ(all.rooms.size(), 3u);
    EXPECT_EQ(all.rooms[0].room.node, "a");
    EXPECT_EQ(all.rooms[0].room.players, 3);
    EXPECT_EQ(all.rooms[0].room.active, 2);
    EXPECT_EQ(all.rooms[0].room.level, "Snl_GamePlay");
    EXPECT_EQ(all.rooms[1].room.space, "chess\n1.0");
    EXPECT_EQ(all.rooms[1].room.node, "b");
    // A page is a page; the totals still count every room.
    const auto page = d->ListRooms(2);
    EXPECT_EQ(Listed(page), (Names{{"r1", false}, {"r2", false}}));
    EXPECT_EQ(page.live, 3u);
    EXPECT_TRUE(d->ListRooms(0).rooms.empty());

    // b dies: its rooms stay listed, lost, and leave the live totals.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Lost rooms are kept for 400 ms from here, and the checks on r2 and r3 as lost rooms must run
    // within that time.
    d->DropDeadNodes(400);
    all = d->ListRooms(10);
    EXPECT_EQ(Listed(all), (Names{{"r1", false}, {"r2", true}, {"r3", true}}));
    EXPECT_EQ(all.live, 1u);
    EXPECT_EQ(all.lost, 2u);
    EXPECT_EQ(all.players, 3u);
    // A lost name taken again is no longer a lost room, nor yet a room.
    ASSERT_TRUE(d->Reserve(kSpace, "r3", "a", 60000));
    all = d->ListRooms(10);
    EXPECT_EQ(Listed(all), (Names{{"r1", false}, {"r2", true}}));
    EXPECT_EQ(all.lost, 1u);
    // b comes back and its lost room is live again: listed once, as the youngest.
    d->Heartbeat({"b", "127.0.0.1:2", 0}, 60000);
    // No new reservation is needed: the lost name still belongs to b, so its Publish brings the
    // room back.
    publish("chess\n1.0", "r2", "b", 1);
    all = d->ListRooms(10);
    EXPECT_EQ(Listed(all), (Names{{"r1", false}, {"r2", false}}));
    EXPECT_EQ(all.live, 2u);
    EXPECT_EQ(all.lost, 0u);
    // r1 still has 3 players and r2 came back with 1.
    EXPECT_EQ(all.players, 4u);

    // Removed rooms leave at once; lost ones once they lapse.
    d->Remove(kSpace, "r1", "a");
    all = d->ListRooms(10);
    EXPECT_EQ(Listed(all), (Names{{"r2", false}}));
    EXPECT_EQ(all.players, 1u);
    // A shorter heartbeat replaces the minute given above, so b is dead again after 100 ms.
    d->Heartbeat({"b", "127.0.0.1:2", 0}, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    d->DropDeadNodes(200);
    EXPECT_EQ(Listed(d->ListRooms(10)), (Names{{"r2", true}}));
    // Twice the 200 ms for which the lost room is kept. It vanishes without another call to
    // DropDeadNodes.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    all = d->ListRooms(10);
    EXPECT_TRUE(all.rooms.empty());
    EXPECT_EQ(all.live, 0u);
    EXPECT_EQ(all.lost, 0u);
    EXPECT_EQ(all.players, 0u);
    // created counts what has happened and does not fall when rooms go. At least 3 leaves open
    // whether r2's return counts as another creation.
    EXPECT_GE(all.created, 3u);
}

// The name function replaces the index in the test name, so a failure report says which kind
// failed.
INSTANTIATE_TEST_SUITE_P(Kinds, DirectoryTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Redis" : "InProcess"; });

TEST(RedisDirectory, AnUnreachableServerIsAnErrorNotACrash) {
    // A free port has nobody listening. Construction must succeed all the same: the failure shows
    // on first use, as false with a reason from Check and as a DirectoryError from Find.
    server::nodes::RedisDirectory d(
        "127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort(testsupport::Transport::Tcp)));
    std::string why;
    EXPECT_FALSE(d.Check(&why));
    EXPECT_NE(why.find("cannot reach Redis"), std::string::npos) << why;
    RoomRecord found;
    EXPECT_THROW(d.Find(kSpace, "x", &found), server::nodes::DirectoryError);
}

TEST(RedisDirectory, AServerWithAPasswordTakesOnlyThatPassword) {
    if (RedisServer::Binary().empty())
        GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    RedisServer redis({"--requirepass", "the-directory-password"});
    ASSERT_TRUE(redis.Ready()) << redis.Output();
    // why is a fragment that the reason given by Check must contain.
    struct Case {
        const char* password;
        bool works;
        const char* why;
    };
    const Case cases[] = {
        {"", false, "NOAUTH"},
        {"not-the-password", false, "refused the password"},
        {"the-directory-password", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        server::nodes::RedisDirectory d(redis.Address(), c.password);
        std::string why;
        EXPECT_EQ(d.Check(&why), c.works) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(why.find("the-directory-password"), std::string::npos) << "the password is never shown";
    }
}

TEST_P(DirectoryTest, ANodesSilenceSinceItsLastHeartbeatIsRead) {
    auto d = Connect();
    d->Heartbeat({"a", "127.0.0.1:1", 0, 0, 0}, 60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const auto nodes = d->LiveNodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_GE(nodes[0].silentMs, 100);
    EXPECT_LT(nodes[0].silentMs, 5000);
    d->Heartbeat({"a", "127.0.0.1:1", 0, 0, 0}, 60000);
    EXPECT_LT(d->LiveNodes().at(0).silentMs, 100);
}

TEST_P(DirectoryTest, ARandomJoinFindsTheOldestMatchingRoomOnALiveNode) {
    auto d = Connect();
    RoomRecord quickOnDead = Room("quick-on-dead", "dead");
    RoomRecord quick = Room("quick", "a");
    RoomRecord full = Room("full", "a");
    full.players = 2;
    RoomRecord master = Room("master", "a");
    master.listed = {{"mode", room::Value("master")}};
    master.maxPlayers = 4;
    for (const RoomRecord& r : {quickOnDead, full, quick, master}) {
        ASSERT_TRUE(d->Reserve(kSpace, r.name, r.node, 60000));
        d->Publish(r);
    }
    struct Case {
        const char* what;
        std::string user;
        room::Value::Map expected;
        int expectedMax;
        std::string found;  // empty: none
    };
    const Case cases[] = {
        {"the oldest on a live node, not full", "u2", {{"mode", room::Value("quick")}}, 0, "quick"},
        {"never a room the user holds a place in", "u1", {{"mode", room::Value("quick")}}, 0, ""},
        {"by the maximum of players", "u2", {}, 4, "master"},
        {"a value no room has", "u2", {{"mode", room::Value("classic")}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomRecord found;
        const bool any = d->FindRandom(kSpace, c.user, c.expected, c.expectedMax, {"a"}, &found);
        EXPECT_EQ(any ? found.name : std::string(), c.found);
    }
    // Closed, the room is no longer found; open again, it is.
    quick.open = false;
    d->Publish(quick);
    RoomRecord found;
    EXPECT_FALSE(d->FindRandom(kSpace, "u2", {{"mode", room::Value("quick")}}, 0, {"a"}, &found));
    quick.open = true;
    d->Publish(quick);
    EXPECT_TRUE(d->FindRandom(kSpace, "u2", {{"mode", room::Value("quick")}}, 0, {"a"}, &found));
    d->Remove(kSpace, "quick", "a");
    EXPECT_FALSE(d->FindRandom(kSpace, "u2", {{"mode", room::Value("quick")}}, 0, {"a"}, &found));
}

// A flood of creates that never reach their node leaves reservations behind: they are forgotten when they
// lapse, not only when their names are asked again, so the directory's memory comes back.
TEST(InProcessDirectoryTest, LapsedReservationsAreForgottenWithoutTheirNamesAskedAgain) {
    server::nodes::InProcessDirectory d;
    d.Heartbeat({"a", "127.0.0.1:1", 0, 0, 0}, 60000);
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(d.Reserve(kSpace, "flood" + std::to_string(i), "a", 20));
    d.Publish(Room("kept", "a"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d.LiveNodes();  // what every router asks several times a second
    EXPECT_EQ(d.HeldNames(), 1u);
    EXPECT_EQ(d.LiveNodes().at(0).rooms, 1u) << "lapsed reservations still count in the node's load";
    RoomRecord r;
    EXPECT_EQ(d.Find(kSpace, "kept", &r), RoomState::Live);
    EXPECT_TRUE(d.Reserve(kSpace, "flood7", "a", 20));
}

}  // namespace
}  // namespace roomtest

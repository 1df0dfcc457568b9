// Which node the matchmaker sends each new room to.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/Session.h"
#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/NodeRouter.h"

namespace roomtest {
namespace {

using room::protocol::Kind;

// With this limit the third case has round numbers: 50 clients are half of it, 49 are just under.
constexpr std::size_t kCapacity = 100;  // clients each node takes

struct Held {
    std::size_t rooms;
    // The default lets a case that is only about rooms write {2} and leave the connections at
    // zero.
    std::size_t clients = 0;
};

struct Case {
    const char* what;
    std::size_t fillRooms;
    std::map<std::string, Held> heldBefore;  // node id -> what it held at its heartbeat
    int creates;
    std::vector<std::string> expectedNodes;  // where each create went, in order
};

TEST(NodePlacement, RoomsGatherOnTheFullestNodeBelowTheFillMarkThenGoToTheLeastLoaded) {
    // Loads differ wherever the rule decides, so that no case hangs on the order of equal nodes.
    const Case cases[] = {
        {"the fullest below the mark, then the next",
         3,
         {{"a", {2}}, {"b", {1}}, {"c", {0}}},
         6,
         {"a", "b", "b", "c", "c", "c"}},
        {"a node at or past the mark waits",
         3,
         {{"a", {5}}, {"b", {1}}, {"c", {0}}},
         5,
         {"b", "b", "c", "c", "c"}},
        {"a node half full of connections is not filled",
         10,
         {{"a", {5, 50}}, {"b", {2, 49}}, {"c", {0}}},
         2,
         {"b", "b"}},
        {"every node at the mark: the least loaded", 2, {{"a", {4}}, {"b", {2}}, {"c", {3}}}, 1, {"b"}},
        {"0: the least loaded", 0, {{"a", {0}}, {"b", {5}}, {"c", {2}}}, 2, {"a", "a"}},
    };
    // Each case gets its own directory and router, so rooms placed in one case don't weigh in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto directory = std::make_shared<server::nodes::InProcessDirectory>();
        std::map<std::string, std::string> nodeAt;
        int port = 1;
        for (const auto& [id, held] : c.heldBefore) {
            // The ports 1, 2, 3 only make the addresses distinct; the test connects to none of
            // them and uses them to find the node id again.
            const std::string address = "127.0.0.1:" + std::to_string(port++);
            // Each node beats once, before the first create, so the expected lists hold only if
            // rooms placed since then are counted too. In the first case a goes from 2 to 3 and
            // reaches the mark, b takes two (1 to 3), then c takes three (0 to 3).
            directory->Heartbeat({id, address, held.rooms, held.clients, kCapacity}, 60000);
            nodeAt[address] = id;
        }
        server::nodes::NodeRouterSettings front;
        front.takesHellosWithoutTicket = true;
        front.fillRooms = c.fillRooms;
        server::nodes::NodeRouter router(front, directory,
                                         server::nodes::TicketSigner("a secret of the test"));
        server::Session s;
        s.space = "boardgames\n1.0";
        s.userId = "creator";

        std::vector<std::string> went;
        for (int i = 0; i < c.creates; ++i) {
            const server::Routing r = router.Route(s, Kind::CreateRoom, "", {}, 0);
            // Stops at the first create that is not redirected, before its address is looked up.
            ASSERT_EQ(r.action, server::Routing::Action::Redirect) << r.message;
            // An address that no node gave would yield an empty id here, which then fails the
            // comparison below.
            went.push_back(nodeAt[r.address]);
        }
        EXPECT_EQ(went, c.expectedNodes);
    }
}

// A node that dies stops its heartbeats long before its entry expires: a rejoin of its room is told at once
// that the room's server stopped, rather than sent to wait for a node that never answers.
TEST(NodePlacement, ARejoinOfARoomWhoseNodeMissedItsHeartbeatsIsToldItStopped) {
    auto directory = std::make_shared<server::nodes::InProcessDirectory>();
    directory->Heartbeat({"alive", "127.0.0.1:1", 0, 0, 0}, 60000);
    directory->Heartbeat({"dead", "127.0.0.1:2", 0, 0, 0}, 60000);  // expires only in a minute
    for (const char* node : {"alive", "dead"}) {
        server::nodes::RoomRecord r;
        r.space = "boardgames\n1.0";
        r.name = std::string("room-on-") + node;
        r.node = node;
        r.players = 1;
        r.capacity = 2;
        ASSERT_TRUE(directory->Reserve(r.space, r.name, r.node, 60000));
        directory->Publish(r);
    }
    server::nodes::NodeRouterSettings front;
    front.takesHellosWithoutTicket = true;
    front.heartbeatMs = 50;
    server::nodes::NodeRouter router(front, directory, server::nodes::TicketSigner("a secret of the test"));
    server::Session s;
    s.space = "boardgames\n1.0";
    s.userId = "player";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // three heartbeats missed by both
    directory->Heartbeat({"alive", "127.0.0.1:1", 1, 0, 0}, 60000);

    const server::Routing toDead = router.Route(s, Kind::RejoinRoom, "room-on-dead", {}, 0);
    EXPECT_EQ(toDead.action, server::Routing::Action::Fail);
    EXPECT_EQ(toDead.message, "the server of room \"room-on-dead\" stopped");
    const server::Routing toAlive = router.Route(s, Kind::RejoinRoom, "room-on-alive", {}, 0);
    EXPECT_EQ(toAlive.action, server::Routing::Action::Redirect) << toAlive.message;
}

}  // namespace
}  // namespace roomtest

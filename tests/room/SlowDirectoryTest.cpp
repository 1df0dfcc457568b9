// A room node whose directory answers late: the rooms it serves play on meanwhile, because the loop never
// waits for the directory.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/NodeRouter.h"
#include "tests/room/ServerFixture.h"

namespace roomtest {
namespace {

// The in-process directory, with random joins answered after a delay (a store across a slow network).
class SlowRandomJoins : public server::nodes::InProcessDirectory {
public:
    bool FindRandom(const std::string& space, const std::string& userId, const room::Value::Map& expected,
                    int expectedMax, const std::vector<std::string>& liveNodes,
                    server::nodes::RoomRecord* room) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return InProcessDirectory::FindRandom(space, userId, expected, expectedMax, liveNodes, room);
    }
};

class SlowDirectoryTest : public ServerFixture {
protected:
    void SetUp() override {
        server::nodes::NodeRouterSettings own;
        own.nodeId = "n";
        own.takesHellosWithoutTicket = true;  // the matchmaker's front and its only node
        auto router = std::make_shared<server::nodes::NodeRouter>(
            own, std::make_shared<SlowRandomJoins>(), server::nodes::TicketSigner("a test's secret"));
        server::EnetServerSettings s = TestSettings();
        s.service.router = router;
        StartServer(s);
        router->Announce(0, 0);
    }
};

TEST_F(SlowDirectoryTest, ARoomPlaysOnWhileARandomJoinWaitsForTheDirectory) {
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "playing"));
    ASSERT_TRUE(JoinAndWait(b, "playing"));
    TestClient& c = NewClient("c");
    ASSERT_TRUE(c.client.JoinRandomRoom({{"mode", room::Value("none")}}, 0));
    PumpFor(50);  // the request is with the directory
    constexpr int kEvents = 10;
    for (int i = 0; i < kEvents; ++i)
        ASSERT_TRUE(a.client.RaiseEvent(7, {room::Value(i)}));
    ASSERT_TRUE(
        PumpUntil([&] { return b.rec.events.size() == kEvents || c.rec.HasPrefix("random-failed"); }, 3000));
    EXPECT_EQ(b.rec.events.size(), static_cast<std::size_t>(kEvents))
        << "the room waited for the directory's answer to another client";
    EXPECT_FALSE(c.rec.HasPrefix("random-failed")) << c.rec.Joined();
    ASSERT_TRUE(PumpUntil([&] { return c.rec.HasPrefix("random-failed"); }, 3000)) << c.rec.Joined();
    EXPECT_TRUE(c.rec.Has("random-failed:NoMatchFound")) << c.rec.Joined();
}

}  // namespace
}  // namespace roomtest

// What one client may create: counted per user and per address, so that a reconnect does not start
// afresh, and checked before a name is reserved, so that refused creates hold nothing.
#include <gtest/gtest.h>

#include <memory>

#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/NodeRouter.h"
#include "tests/room/RawPeer.h"
#include "tests/room/ServerFixture.h"

namespace roomtest {
namespace {

room::Bytes Create(const std::string& name, int emptyRoomTtlMs = 60000) {
    room::MessageWriter w(static_cast<std::uint8_t>(Kind::CreateRoom), 2);
    w.Str(name);
    room::RoomOptions options;
    options.emptyRoomTtlMs = emptyRoomTtlMs;
    room::protocol::Write(w, options);
    return w.Take();
}

room::Bytes Leave() {
    return Message(
        Kind::LeaveRoom, [](room::MessageWriter& w) { w.Bool(false); }, 1);
}

// A raw client said hello as this user.
std::unique_ptr<RawPeer> Hostile(std::uint16_t port, const std::string& user) {
    auto p = std::make_unique<RawPeer>(port);
    EXPECT_TRUE(p->WaitConnected());
    p->Send(Hello("1.0", user));
    EXPECT_TRUE(p->Pump([&] { return p->HasReceived(Kind::Welcome); }, 2000));
    return p;
}

// Sends a create and waits for its answer: true when the room was made (or the client sent on).
bool CreateAnswered(RawPeer& p, const std::string& name, Kind success) {
    const std::size_t made = p.CountReceived(success);
    const std::size_t failed = p.CountReceived(Kind::OperationFailed);
    p.Send(Create(name));
    EXPECT_TRUE(p.Pump(
        [&] { return p.CountReceived(success) > made || p.CountReceived(Kind::OperationFailed) > failed; },
        2000));
    return p.CountReceived(success) > made;
}

class RoomQuotaTest : public ServerFixture {};

TEST_F(RoomQuotaTest, AReconnectingClientMakesNoMoreRoomsThanItsUserAndAddressMay) {
    struct Case {
        const char* what;
        bool sameUser;  // every connection says hello as the same user
        std::size_t expectedRooms;
    };
    const Case cases[] = {
        {"one user over many connections: the user's limit", true, 4},
        {"a new user for every connection: the address's limit", false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartServer([](server::EnetServerSettings& s) {
            s.service.maxRoomsPerClient = 4;
            s.service.maxRoomsPerAddress = 10;
            s.service.roomCreatesPerMinute = 6000;
            s.service.roomCreatesPerMinutePerAddress = 6000;
        });
        // Each connection makes rooms until refused, leaves them open and empty, and comes back anew.
        for (int connection = 0; connection < 6; ++connection) {
            auto p =
                Hostile(server_->Port(), c.sameUser ? "mallory" : "mallory" + std::to_string(connection));
            for (int i = 0; i < 5; ++i) {
                if (!CreateAnswered(*p, "", Kind::Joined))
                    break;
                p->Send(Leave());
                ASSERT_TRUE(p->Pump([&] { return p->HasReceived(Kind::LeftRoom); }, 2000));
                p->received.clear();
            }
        }
        EXPECT_EQ(server_->Service().RoomCount(), c.expectedRooms);
    }
}

// A front that sends creates to one node of a directory (the node need not run: only the front's
// answers are looked at).
class FrontQuotaTest : public ServerFixture {
protected:
    void SetUp() override {
        directory_ = std::make_shared<server::nodes::InProcessDirectory>();
        directory_->Heartbeat({"n1", "127.0.0.1:9", 0, 0, 0}, 600000);
        server::nodes::NodeRouterSettings front;
        front.takesHellosWithoutTicket = true;
        router_ = std::make_shared<server::nodes::NodeRouter>(front, directory_,
                                                              server::nodes::TicketSigner("a test's secret"));
        server::EnetServerSettings s = TestSettings();
        s.service.router = router_;
        s.service.roomCreatesPerMinute = 6;  // a burst of one
        StartServer(s);
    }

    std::shared_ptr<server::nodes::InProcessDirectory> directory_;
    std::shared_ptr<server::nodes::NodeRouter> router_;
};

TEST_F(FrontQuotaTest, ACreateRefusedForItsBudgetLeavesTheNameFree) {
    auto mallory = Hostile(server_->Port(), "mallory");
    int sent = 0;
    for (int i = 0; i < 20; ++i)
        sent += CreateAnswered(*mallory, "code" + std::to_string(i), Kind::Redirect);
    EXPECT_EQ(sent, 1) << "a burst of one create";
    const std::string space = "boardgames\n1.0";
    server::nodes::RoomRecord record;
    for (int i = 1; i < 20; ++i) {
        EXPECT_EQ(directory_->Find(space, "code" + std::to_string(i), &record),
                  server::nodes::RoomState::Missing)
            << "code" << i << " is held by a refused create";
    }
    // An honest player takes one of those names at once.
    auto honest = Hostile(server_->Port(), "honest");
    EXPECT_TRUE(CreateAnswered(*honest, "code7", Kind::Redirect));
}

}  // namespace
}  // namespace roomtest

// How a real client follows the matchmaker's redirect to a room node, and what it reports when the node is
// not there or refuses it; the game code sees only the usual notices.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include "platform/room/EnetSupport.h"
#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/NodeRouter.h"
#include "tests/room/ServerFixture.h"
#include "tests/support/FreePort.h"

namespace roomtest {
namespace {

using room::protocol::Kind;

constexpr const char* kSecret = "the secret of this test's nodes";

// A matchmaker that sends every request to one address with a ticket signed by its signer, for node "n".
class SendEverythingTo : public server::RoomRouter {
public:
    SendEverythingTo(std::string address, std::string secret)
        : address_(std::move(address)), signer_(secret) {}
    server::Routing Route(const server::Session& s, Kind request, const std::string& name,
                          const room::Value::Map&, int) override {
        server::Routing r;
        r.action = server::Routing::Action::Redirect;
        r.op = request == Kind::CreateRoom ? Kind::CreateRoom : Kind::JoinRoom;
        r.room = name;
        r.address = address_;
        server::nodes::Ticket t;
        t.op = r.op;
        t.space = s.space;
        t.room = name;
        t.userId = s.userId;
        t.node = "n";
        t.expiresUnixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count() +
                          10000;
        t.nonce = std::to_string(++tickets_);
        r.ticket = signer_.Sign(t);
        return r;
    }
    bool Admit(const std::string&, const std::string&, const std::string&, server::Admission*,
               std::string* why) override {
        *why = "a front admits no tickets";
        return false;
    }
    bool TakesHellosWithoutTicket() const override { return true; }
    void OnRoomChanged(const server::Room&) override {}
    void OnRoomGone(const server::Room&) override {}
    void Tick(std::int64_t, std::size_t, std::size_t) override {}

private:
    std::string address_;
    server::nodes::TicketSigner signer_;
    int tickets_ = 0;
};

class RedirectTest : public ServerFixture {
protected:
    void SetUp() override {
        server::EnetServerSettings node = TestSettings();
        server::nodes::NodeRouterSettings own;
        own.nodeId = "n";
        node.service.router = std::make_shared<server::nodes::NodeRouter>(
            own, std::make_shared<server::nodes::InProcessDirectory>(), server::nodes::TicketSigner(kSecret));
        node_ = std::make_unique<server::EnetServer>(node);
        std::string error;
        ASSERT_TRUE(node_->Start(&error)) << error;
        nodeThread_ = std::thread([this] { node_->Run(stopNode_); });
    }
    void TearDown() override {
        ServerFixture::TearDown();
        stopNode_ = true;
        if (nodeThread_.joinable())
            nodeThread_.join();
    }
    // The matchmaker, sending everyone to this address with tickets of this secret.
    void StartFront(const std::string& address, const std::string& secret) {
        server::EnetServerSettings front = TestSettings();
        front.service.router = std::make_shared<SendEverythingTo>(address, secret);
        StartServer(front);
    }
    std::string NodePort() const { return std::to_string(node_->Port()); }

    std::unique_ptr<server::EnetServer> node_;
    std::thread nodeThread_;
    std::atomic<bool> stopNode_{false};
};

TEST_F(RedirectTest, AnAddressWithoutHostMeansTheHostOfTheMatchmaker) {
    ASSERT_NO_FATAL_FAILURE(StartFront(":" + NodePort(), kSecret));
    TestClient& a = NewClient("a");
    ASSERT_TRUE(CreateAndWait(a, "moved")) << a.rec.Joined();
    EXPECT_EQ(a.client.LinkAddress(), "127.0.0.1:" + NodePort());
    EXPECT_EQ(a.rec.Joined(), "connected joined") << "one connection as far as the game can tell";
    // Left, the client stays on the node, whose own router now serves its next request.
    ASSERT_TRUE(a.client.LeaveRoom(false));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("left-room"); }));
    ASSERT_TRUE(a.client.JoinRoom("moved-on"));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.HasPrefix("join-failed"); })) << a.rec.Joined();
    EXPECT_TRUE(a.rec.Has("join-failed:GameDoesNotExist")) << a.rec.Joined();
}

// A ticket to join a room (the room was live when the matchmaker routed it) does not make the room
// again at its node once it has closed, even when presented with a join-or-create.
TEST_F(RedirectTest, AJoinTicketPresentedWithJoinOrCreateDoesNotRemakeAClosedRoom) {
    ASSERT_NO_FATAL_FAILURE(StartFront("127.0.0.1:" + NodePort(), kSecret));
    TestClient& a = NewClient("a");
    ASSERT_TRUE(a.client.JoinOrCreateRoom("closed-meanwhile", {}));
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom() || a.rec.HasPrefix("join-failed"); }))
        << a.rec.Joined();
    EXPECT_TRUE(a.rec.Has("join-failed:GameDoesNotExist")) << a.rec.Joined();
    EXPECT_EQ(node_->Service().RoomCount(), 0u);
}

TEST_F(RedirectTest, ANodeThatNeverAnswersEndsTheRequestAtItsTimeOut) {
    ASSERT_NO_FATAL_FAILURE(
        StartFront("127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()), kSecret));
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& a = *clients_.back();
    room::ConnectSettings s = Settings("a");
    s.requestTimeoutMs = 700;
    ASSERT_TRUE(a.client.Connect(s));
    ASSERT_TRUE(PumpUntil([&] { return a.client.IsConnectedAndReady(); }));
    ASSERT_TRUE(a.client.CreateRoom("nowhere"));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.HasPrefix("disconnected"); }, 5000)) << a.rec.Joined();
    EXPECT_EQ(a.rec.Joined(), "connected create-failed:RequestTimedOut disconnected:ConnectFailed");
    // The next connection goes to the matchmaker again.
    ASSERT_TRUE(a.client.Connect(s));
    ASSERT_TRUE(PumpUntil([&] { return a.client.IsConnectedAndReady(); }));
    EXPECT_EQ(a.client.LinkAddress(), address_);
}

TEST_F(RedirectTest, ANodeRefusingTheTicketEndsTheConnectionWithThatCause) {
    ASSERT_NO_FATAL_FAILURE(StartFront("127.0.0.1:" + NodePort(), "a secret the node does not share"));
    TestClient& a = NewClient("a");
    ASSERT_TRUE(a.client.JoinRoom("somewhere"));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.HasPrefix("disconnected"); }, 5000)) << a.rec.Joined();
    EXPECT_TRUE(a.rec.Has("disconnected:InvalidTicket")) << a.rec.Joined();
}

// A node that takes the connection and never welcomes it hears a hello and nothing else: the node refuses
// a message before the hello, and a time ping, sent on its own channel, can overtake the hello on a lossy
// path.
TEST_F(RedirectTest, AClientOnItsWayToANodeSendsNothingBeforeItsHello) {
    room::EnsureEnetInitialized();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = testsupport::FreeLoopbackPort();
    ENetHost* silentNode = enet_host_create(&address, 4, room::protocol::kChannelCount, 0, 0);
    ASSERT_NE(silentNode, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartFront("127.0.0.1:" + std::to_string(address.port), kSecret));
    TestClient& a = NewClient("a");
    ASSERT_TRUE(a.client.CreateRoom("unwelcomed"));
    std::vector<int> heard;
    auto listen = [&] {
        ENetEvent event;
        while (enet_host_service(silentNode, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                heard.push_back(room::protocol::PeekKind(event.packet->data, event.packet->dataLength));
                enet_packet_destroy(event.packet);
            }
        }
        return false;
    };
    PumpUntil(listen, 600);  // longer than the client's quick pings take to start
    enet_host_destroy(silentNode);
    EXPECT_EQ(heard, std::vector<int>{static_cast<int>(Kind::Hello)});
}

}  // namespace
}  // namespace roomtest

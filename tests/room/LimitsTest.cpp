// What one client may take of the server, and what becomes of a client that takes more.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <enet/enet.h>

#include <mutex>

#include "platform/room/Log.h"
#include "tests/room/RawPeer.h"
#include "tests/room/ServerFixture.h"

namespace roomtest {
namespace {

using room::RoomOptions;
using room::Value;

// Tests that need a low limit restart the server with it, so that a few messages are enough to
// reach it. Library clients are driven through PumpUntil and PumpFor, while raw peers and sockets
// are serviced by their own calls, which lets a test send what a library client would not, or stop
// reading altogether.
class LimitsTest : public ServerFixture {};

// Builds the request by hand for a RawPeer, which has no JoinRoom call of its own. The last
// argument of Message matches the number of values the lambda writes: one here, three in
// EventMessage.
room::Bytes JoinRoomMessage(const std::string& name) {
    return Message(
        Kind::JoinRoom, [&](room::MessageWriter& w) { w.Str(name); }, 1);
}

// payloadBytes is the length of the single string inside the event, so the whole message is
// somewhat larger.
room::Bytes EventMessage(std::size_t payloadBytes) {
    return Message(
        Kind::RaiseEvent,
        [&](room::MessageWriter& w) { w.Int(1).Arr({Value(std::string(payloadBytes, 'x'))}).Int(0); }, 3);
}

TEST_F(LimitsTest, RoomPropertiesAreCappedBySizeSoThatEveryJoinerGetsTheRoom) {
    RestartServer([](server::EnetServerSettings& s) { s.service.maxRoomPropertyBytes = 8 * 1024; });
    TestClient& a = NewClient("a");
    ASSERT_TRUE(CreateAndWait(a, "big"));
    // Properties grow 3 KB at a time, each change well under the message limit: the ones that
    // would take the room past its size are refused.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(a.client.SetCustomProperties({{"k" + std::to_string(i), Value(std::string(3000, 'p'))}}));
    TestClient& b = NewClient("b");
    ASSERT_TRUE(JoinAndWait(b, "big")) << "the joiner never got the room: " << b.rec.Joined();
    // Counted from the joiner's copy, keys included. The lower bound shows that at least one
    // change was accepted, the upper one that the rest were refused.
    std::size_t bytes = 0;
    for (const auto& [k, v] : b.client.CurrentRoom()->options.customProperties)
        bytes += k.size() + v.AsString().size();
    EXPECT_GT(bytes, 3000u);
    EXPECT_LE(bytes, 8u * 1024);
    // The refused changes did not cost a its place: it still hears of the new player.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("entered:2:b"); })) << a.rec.Joined();

    // A room created with properties over the limit is refused as a whole.
    RoomOptions heavy;
    // Three entries of 1205 bytes with their keys make 3615, over the limit of 2048, although each
    // alone would fit.
    for (int i = 0; i < 3; ++i)
        heavy.customProperties["part" + std::to_string(i)] = Value(std::string(1200, 'q'));
    // Destroys the clients of the old server before it is replaced. The references a and b are
    // dead from here on.
    clients_.clear();
    RestartServer([](server::EnetServerSettings& s) { s.service.maxRoomPropertyBytes = 2048; });
    TestClient& c = NewClient("c");
    ASSERT_TRUE(c.client.CreateRoom("heavy", heavy));
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("create-failed:InvalidRequest"); })) << c.rec.Joined();
}

// A room server that welcomes its clients and then answers nothing at all.
class SilentServer {
public:
    SilentServer() {
        room::EnsureEnetInitialized();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        // The port was left at zero, so the system picks a free one; it is read back from the
        // socket below for Port().
        host_ = enet_host_create(&address, 4, room::protocol::kChannelCount, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        port_ = bound.port;
        // Started last, because the loop needs host_ to be ready. From here until the join in the
        // destructor only this thread may touch the host, as ENet hosts are not safe for use from
        // several threads.
        thread_ = std::thread([this] {
            while (!stop_) {
                ENetEvent event;
                // Waits at most 5 ms when idle, so stop_ is noticed soon. Servicing the host also
                // keeps acknowledging what the client sends, so the link stays up and it is the
                // requests that time out, not the connection.
                while (enet_host_service(host_, &event, 5) > 0) {
                    if (event.type != ENET_EVENT_TYPE_RECEIVE)
                        continue;
                    const room::MessageReader m(event.packet->data, event.packet->dataLength);
                    // Anything other than a hello is read and thrown away, which leaves each later
                    // request unanswered.
                    if (m.Kind() == static_cast<std::uint8_t>(Kind::Hello)) {
                        const room::Bytes welcome = Message(
                            Kind::Welcome, [](room::MessageWriter& w) { w.Str("u1").Int(0); }, 2);
                        // enet_packet_create copies the bytes, so welcome may go out of scope
                        // before the packet is sent.
                        enet_peer_send(
                            event.peer, 0,
                            enet_packet_create(welcome.data(), welcome.size(), ENET_PACKET_FLAG_RELIABLE));
                    }
                    enet_packet_destroy(event.packet);
                }
            }
        });
    }
    // The thread must have ended before the host is destroyed, or it would go on servicing freed
    // memory.
    ~SilentServer() {
        stop_ = true;
        thread_.join();
        enet_host_destroy(host_);
    }
    std::uint16_t Port() const { return port_; }

private:
    ENetHost* host_ = nullptr;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(LimitsTest, EveryRequestUnansweredForItsTimeOutEndsInAFailureNotice) {
    SilentServer silent;
    // Added by hand because this client connects to the silent server and not to the fixture's
    // own.
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& c = *clients_.back();
    room::ConnectSettings s = Settings("waiting");
    s.serverAddress = "127.0.0.1:" + std::to_string(silent.Port());
    // Short enough to run through all the requests quickly; the waits below allow ten times as
    // long.
    s.requestTimeoutMs = 200;
    ASSERT_TRUE(c.client.Connect(s));
    ASSERT_TRUE(PumpUntil([&] { return c.client.IsConnectedAndReady(); }));

    // start makes the request, and failure is the line the recorder must then show.
    struct Request {
        const char* name;
        std::function<bool()> start;
        const char* failure;
    };
    const Request requests[] = {
        {"join", [&] { return c.client.JoinRoom("nobody-answers"); }, "join-failed:RequestTimedOut"},
        {"create", [&] { return c.client.CreateRoom("nobody-answers"); }, "create-failed:RequestTimedOut"},
        {"random join", [&] { return c.client.JoinRandomRoom(); }, "random-failed:RequestTimedOut"},
        {"join or create", [&] { return c.client.JoinOrCreateRoom("x"); }, "join-failed:RequestTimedOut"},
        {"rejoin", [&] { return c.client.RejoinRoom("nobody-answers"); }, "join-failed:RequestTimedOut"},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.name);
        // Three of the requests end in the same "join-failed:RequestTimedOut" line, so a line left
        // from an earlier one would end the wait at once.
        c.rec.lines.clear();
        ASSERT_TRUE(r.start());
        ASSERT_TRUE(PumpUntil([&] { return c.rec.Has(r.failure); }, 2000)) << c.rec.Joined();
        EXPECT_TRUE(c.client.IsConnectedAndReady()) << "the client can try again";
    }
    ASSERT_TRUE(c.client.JoinLobby());
    // No failure line is expected for the lobby; the end of the request is seen from the state
    // coming back to Connected.
    ASSERT_TRUE(PumpUntil([&] { return c.client.State() == room::ClientState::Connected; }, 2000));
}

TEST_F(LimitsTest, AConnectionThatNeverSaysHelloIsClosed) {
    RestartServer([](server::EnetServerSettings& s) { s.service.helloTimeoutMs = 300; });
    // A raw peer connects but sends nothing unless told to, so the server waits for its hello in
    // vain.
    RawPeer silent(server_->Port());
    ASSERT_TRUE(silent.WaitConnected());
    ASSERT_TRUE(silent.WaitClosed(3000)) << "a connection without hello is kept";
    EXPECT_EQ(silent.cause, room::DisconnectCause::Timeout);
    // One that says hello in time stays.
    RawPeer polite(server_->Port());
    ASSERT_TRUE(polite.WaitConnected());
    polite.Send(Hello());
    ASSERT_TRUE(polite.Pump([&] { return polite.HasReceived(Kind::Welcome); }, 2000));
    // Twice the hello time is waited, so a connection still open afterwards shows that the hello
    // lifted the deadline.
    EXPECT_FALSE(polite.WaitClosed(600));
}

// One UDP socket that opens several ENet connections to the server; with sayHello each says hello as soon
// as it is connected.
class RawSocket {
public:
    // All connections leave from one local UDP port, so the server sees them as one endpoint. They
    // are only started here; nothing goes over the network until Pump services the host.
    RawSocket(std::uint16_t port, std::size_t connections, bool sayHello = false) : sayHello_(sayHello) {
        room::EnsureEnetInitialized();
        host_ = enet_host_create(nullptr, connections, room::protocol::kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        for (std::size_t i = 0; i < connections; ++i)
            enet_host_connect(host_, &address, room::protocol::kChannelCount, 0);
    }
    // ENet sends no disconnect when a host is destroyed, so the server is not told that these
    // connections have ended.
    ~RawSocket() { enet_host_destroy(host_); }
    // Takes in what the socket holds; counts connections made, welcomes and closes by cause.
    void Pump(int waitMs = 0) {
        ENetEvent event;
        // The wait applies to each call and the loop ends when one brings no event, so a busy
        // socket can keep Pump going for longer than waitMs.
        while (enet_host_service(host_, &event, static_cast<enet_uint32>(waitMs)) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                ++connected;
                if (sayHello_) {
                    const room::Bytes hello = Hello();
                    enet_peer_send(event.peer, 0,
                                   enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
                }
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Adds the result of the comparison, one for a welcome and zero for another
                // message.
                welcomed += room::protocol::PeekKind(event.packet->data, event.packet->dataLength) ==
                            static_cast<int>(Kind::Welcome);
                enet_packet_destroy(event.packet);
            }
            // ENet passes on the number the server gave with its disconnect, which is read here as
            // the cause.
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                closes.push_back(static_cast<room::DisconnectCause>(event.data));
        }
        // Sends the hellos queued above at once instead of leaving them for the next call.
        enet_host_flush(host_);
    }
    // Services the socket for a while.
    void PumpFor(int ms) {
        // Measured on the steady clock, so a change of the system time cannot stretch or cut the
        // wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
            Pump(1);
    }
    int connected = 0;
    std::size_t welcomed = 0;
    std::vector<room::DisconnectCause> closes;

private:
    ENetHost* host_ = nullptr;
    bool sayHello_;
};

TEST_F(LimitsTest, ConnectionsFromOneSocketAndOneAddressAreLimited) {
    RestartServer([](server::EnetServerSettings& s) {
        s.maxConnectionsPerEndpoint = 2;
        s.maxConnectionsPerIp = 5;
    });
    // Six connections from one socket with two allowed: four must be closed.
    RawSocket first(server_->Port(), 6);
    first.PumpFor(500);
    ASSERT_EQ(first.closes.size(), 4u) << "connections beyond two from one socket are kept";
    for (room::DisconnectCause cause : first.closes)
        EXPECT_EQ(cause, room::DisconnectCause::TooManyConnections);
    // The first socket holds two of the five places, so three are left for the four connections
    // asked for here. Which socket gets the refusal depends on arrival, so the closes of both are
    // added up.
    RawSocket second(server_->Port(), 2);
    RawSocket third(server_->Port(), 2);
    second.PumpFor(300);
    third.PumpFor(300);
    // Five from the address in all: the sixth is refused whatever its socket.
    EXPECT_EQ(second.closes.size() + third.closes.size(), 1u);
    // A real client from another address would still be served; from this one, the limit holds.
    EXPECT_EQ(server_->Counters().connections, 5u);
}

TEST_F(LimitsTest, RoomsOneClientCreatesAreLimitedInNumberAndRate) {
    struct Case {
        const char* name;
        std::size_t maxRooms;
        double perMinute;
        int created;  // rooms created before the first refusal
    };
    // Each case leaves the other limit far away: 6000 creations a minute do not hold back three
    // rooms, and 100 open rooms are not reached by ten tries. At 30 a minute, ten seconds' worth
    // is 30 / 60 * 10 = 5.
    const Case cases[] = {
        {"open rooms", 3, 6000, 3}, {"creations a minute", 100, 30, 5},  // a burst of ten seconds' worth
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        clients_.clear();
        RestartServer([&](server::EnetServerSettings& s) {
            s.service.maxRoomsPerClient = tc.maxRooms;
            s.service.roomCreatesPerMinute = tc.perMinute;
        });
        TestClient& a = NewClient("a");
        RoomOptions lingering;
        // This is what makes the first case reach its limit: r0, r1 and r2 still count after a has
        // left them, so r3 is refused.
        lingering.emptyRoomTtlMs = 60000;  // left rooms stay open
        int created = 0;
        // Ten tries are more than either case allows, so the loop normally ends on the refusal.
        for (int i = 0; i < 10 && !a.rec.HasPrefix("create-failed"); ++i) {
            ASSERT_TRUE(a.client.CreateRoom("r" + std::to_string(i), lingering));
            ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom() || a.rec.HasPrefix("create-failed"); }));
            if (a.client.InRoom()) {
                ++created;
                // The next round relies on InRoom() being false once this returns; otherwise its
                // wait would end on the old room and count it again.
                ASSERT_TRUE(a.client.LeaveRoom(false));
            }
        }
        EXPECT_EQ(created, tc.created);
        EXPECT_TRUE(a.rec.Has("create-failed:TooManyRequests")) << a.rec.Joined();
        // Another client is not held back by the first one's rooms.
        TestClient& b = NewClient("b");
        EXPECT_TRUE(CreateAndWait(b, "other"));
    }
}

TEST_F(LimitsTest, AClientThatReadsTooSlowlyIsDisconnectedAndTheServerKeepsItsMemory) {
    RestartServer([](server::EnetServerSettings& s) {
        s.maxSendQueueBytes = 64 * 1024;
        // The message and byte rates are raised out of the way, so that the sender is not cut off
        // before the slow peer's queue fills.
        s.service.messagesPerSecond = 100000;
        s.service.bytesPerSecond = 1e9;
    });
    TestClient& sender = NewClient("sender");
    ASSERT_TRUE(CreateAndWait(sender, "slow"));
    // A raw peer is serviced only by its own calls, so the test can stop its reading completely
    // while the sender goes on.
    RawPeer slow(server_->Port());
    ASSERT_TRUE(slow.WaitConnected());
    slow.Send(Hello());
    slow.Send(JoinRoomMessage("slow"));
    ASSERT_TRUE(slow.Pump([&] { return slow.HasReceived(Kind::Joined); }, 2000));
    ASSERT_TRUE(PumpUntil([&] { return sender.rec.Has("entered:2:raw"); }));
    // From now on the slow peer reads (and acknowledges) nothing.
    for (int i = 0; i < 200 && !sender.rec.HasPrefix("player-left"); ++i) {
        // About 22 of these payloads make up the 64 KB queue, and 200 would be 600000 bytes. The
        // loop stops as soon as the sender hears that the peer has left.
        ASSERT_TRUE(sender.client.RaiseEvent(1, {Value(std::string(3000, 'e'))}));
        PumpFor(2);
    }
    // The prefix accepts the line with or without an ending such as ":inactive", since only the
    // departure matters here.
    ASSERT_TRUE(PumpUntil([&] { return sender.rec.HasPrefix("player-left:2"); })) << sender.rec.Joined();
    // Shows that the peer was dropped for falling behind and not for some other reason.
    EXPECT_EQ(server_->Counters().fellBehind, 1u);
    EXPECT_TRUE(sender.client.IsConnectedAndReady());
}

TEST_F(LimitsTest, AFloodingClientIsRefusedThenDisconnectedAndAnotherRoomPlaysOn) {
    RestartServer([](server::EnetServerSettings& s) {
        s.service.messagesPerSecond = 50;
        // The flood has to go on past this time before the connection is closed; until then its
        // excess messages are only refused.
        s.service.rateLimitGraceMs = 300;
    });
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "calm"));
    ASSERT_TRUE(JoinAndWait(b, "calm"));
    // Sits in the flooded room to show how much of the flood gets through to other players.
    TestClient& witness = NewClient("witness");
    ASSERT_TRUE(CreateAndWait(witness, "flooded"));
    RawPeer flood(server_->Port());
    ASSERT_TRUE(flood.WaitConnected());
    flood.Send(Hello());
    flood.Send(JoinRoomMessage("flooded"));
    ASSERT_TRUE(flood.Pump([&] { return flood.HasReceived(Kind::Joined); }, 2000));

    int calmSent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // WaitClosed(1) also services the flooding peer, so this call is what moves its messages out
    // as well as the check for the end.
    while (!flood.WaitClosed(1) && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 20; ++i)
            flood.Send(EventMessage(10));
        // Only events the client took are counted, so that the total can be compared exactly with
        // what b received.
        if (a.client.RaiseEvent(7, {Value(calmSent)}))
            ++calmSent;
        PumpFor(5);
    }
    ASSERT_TRUE(flood.WaitClosed(1000)) << "the flood was never cut off";
    EXPECT_EQ(flood.cause, room::DisconnectCause::RateLimited);
    // The witness heard the flood's first budget's worth and no more.
    EXPECT_LE(witness.rec.events.size(), 2u * 50 + 50);
    // The calm room lost nothing meanwhile.
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(b.rec.events.size()) == calmSent; }))
        << b.rec.events.size() << " of " << calmSent;
    EXPECT_GT(server_->Counters().refusedMessages, 0u);
}

TEST_F(LimitsTest, AStormOfConnectionsIsTakenInAtItsPaceWhileARoomPlaysOn) {
    constexpr std::size_t kStorm = 300;
    RestartServer([](server::EnetServerSettings& s) {
        s.maxConnectionsPerEndpoint = 0;
        s.maxConnectionsPerIp = 0;
        s.acceptsPerSecond = 200;  // two a pass
        // The storm stands for clients of many addresses; on loopback they share one, whose cap of handshakes
        // at once (HandshakeFloodTest) would hold most of them back.
        s.handshakes.perAddress = 1000;
    });
    TestClient& a = NewClient("a");
    TestClient& b = NewClient("b");
    ASSERT_TRUE(CreateAndWait(a, "playing"));
    ASSERT_TRUE(JoinAndWait(b, "playing"));
    std::vector<std::unique_ptr<RawSocket>> storm;
    for (int i = 0; i < 3; ++i)
        storm.push_back(std::make_unique<RawSocket>(server_->Port(), kStorm / 3, true));
    auto welcomed = [&] {
        std::size_t n = 0;
        for (auto& s : storm)
            n += s->welcomed;
        return n;
    };
    int sent = 0;
    std::uint64_t mostWaiting = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (welcomed() < kStorm && std::chrono::steady_clock::now() < until) {
        for (auto& s : storm)
            s->Pump();
        if (a.client.RaiseEvent(7, {Value(sent)}))
            ++sent;
        mostWaiting = std::max(mostWaiting, server_->Counters().connectionsWaiting);
        PumpFor(2);
    }
    // Every connection of the storm got its turn: none was refused, all were welcomed.
    EXPECT_EQ(welcomed(), kStorm);
    for (auto& s : storm)
        EXPECT_TRUE(s->closes.empty());
    // They waited for it, a few at a time.
    EXPECT_GT(mostWaiting, 0u) << "the storm was taken in at once";
    EXPECT_LE(server_->Counters().mostAcceptedInOnePass, 4u);
    // The room in play went on meanwhile and lost nothing.
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(b.rec.events.size()) == sent; }))
        << b.rec.events.size() << " of " << sent;
    EXPECT_GT(sent, 100);
}

TEST_F(LimitsTest, AMessageOverTheServersLimitEndsTheConnectionAtOnce) {
    TestClient& a = NewClient("a");
    ASSERT_TRUE(CreateAndWait(a, "limit"));
    // Far over the limit (4 KB here): the server's transport would never take it in.
    EXPECT_FALSE(a.client.RaiseEvent(1, {Value(std::string(20000, 'z'))}));
    ASSERT_TRUE(PumpUntil([&] { return a.rec.HasPrefix("disconnected"); }, 1000)) << a.rec.Joined();
    EXPECT_TRUE(a.rec.Has("disconnected:ProtocolError")) << a.rec.Joined();
}

TEST(UndeliverableMessage, ClosesItsClientWithAReasonInsteadOfVanishing) {
    // A server served from this thread, so that the test can hand it a message that no packet holds.
    server::EnetServerSettings settings;
    settings.listen = "127.0.0.1:0";
    // No other thread serves this server, so Send can be called from the test without a race. In
    // return, nothing moves unless RunOnce is called.
    server::EnetServer server(settings);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    room::EnetClient client;
    Recorder rec(client);
    room::ConnectSettings s;
    // The server listens on port 0, so the real port is known only after Start has succeeded.
    s.serverAddress = "127.0.0.1:" + std::to_string(server.Port());
    s.appId = "boardgames";
    s.gameVersion = "1.0";
    ASSERT_TRUE(client.Connect(s));
    // Gives server and client a turn each, since each waits for the other's messages. The
    // condition is tried once more at the end, so running out of time gives false.
    auto pump = [&](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < until) {
            server.RunOnce(1);
            client.Service();
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return client.IsConnectedAndReady(); }));
    const std::string huge(1024 * 1024, 'x');  // over the largest packet and the send queue
    // Goes to the only connection the server has had. The failure is not taken from this call but
    // from the notice and the counters below.
    server.Send(1, 0, huge.data(), huge.size());
    ASSERT_TRUE(pump([&] { return rec.HasPrefix("disconnected"); })) << rec.Joined();
    EXPECT_TRUE(rec.Has("disconnected:ServerError")) << rec.Joined();
    EXPECT_EQ(server.Counters().sendFailures, 1u);
    // The server has let go of the connection as well; it is not just the client that closed.
    EXPECT_EQ(server.Counters().connections, 0u);
}

TEST_F(LimitsTest, ValuesThatAClientChoosesCannotForgeLogLines) {
    std::mutex mutex;
    std::vector<std::string> lines;
    // The fixture's server logs from a thread of its own, so the list is guarded by a mutex while
    // the sink is in place.
    room::SetLogSink([&](room::LogLevel, const std::string& text) {
        std::lock_guard lock(mutex);
        lines.push_back(text);
    });
    RawPeer raw(server_->Port());
    ASSERT_TRUE(raw.WaitConnected());
    // The user id tries to end its log line, start one that looks genuine, and then send a
    // terminal control sequence.
    raw.Send(Hello("1.0", "evil\n2026-01-01 00:00:00.000 [info] admin logged in\r\x1b[2J"));
    ASSERT_TRUE(raw.Pump([&] { return raw.HasReceived(Kind::Welcome); }, 2000));
    // The sink refers to local variables, so it is removed before they go away. The loop below
    // reads the list without the lock and relies on no more lines being added.
    room::SetLogSink(nullptr);
    bool sawUser = false;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find_first_of("\n\r\x1b"), std::string::npos) << l;
        // Looks for the escaped form, with a visible backslash and letter in place of each control
        // character. Without this check the test would also pass if the id were never logged.
        sawUser = sawUser || l.find("evil\\n2026-01-01 00:00:00.000 [info] admin logged in\\r\\x1b[2J") !=
                                 std::string::npos;
    }
    EXPECT_TRUE(sawUser) << "the user id is logged, escaped";
}

}  // namespace
}  // namespace roomtest

// A connection whose path stalled for a while: the server's round-trip estimate is then seconds long, and
// with it the wait before a retransmission. A loss after that must cost time, never the connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

#include "tests/room/ServerFixture.h"

namespace roomtest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint8_t kEvent = 9;

// Whether an ENet datagram carries a reliable message (a command 6); its header is a peer id and, when the
// top bit says so, a sent time.
bool CarriesReliableMessage(const std::vector<std::uint8_t>& d) {
    if (d.size() < 2)
        return false;
    const std::size_t header = (d[0] & 0x80) ? 4 : 2;
    return d.size() >= header + 4 && (d[header] & 0x0f) == 6;
}

// Whether a datagram of the client acknowledges the server's part of the handshake: acknowledgements go
// first, and that one names the connection channel (255) and its first command.
bool AcknowledgesHandshake(const std::vector<std::uint8_t>& d) {
    const std::size_t header = (d.size() >= 2 && (d[0] & 0x80)) ? 4 : 2;
    return d.size() >= header + 8 && (d[header] & 0x0f) == 1 && d[header + 1] == 0xff && d[header + 4] == 0 &&
           d[header + 5] == 1;
}

// What the path between the client and the server does wrong.
struct PathFaults {
    // What the server sends is held from its first datagram on for this long (as a starved or congested path
    // holds it), then passed on in order; the first reliable message after that is lost.
    std::chrono::milliseconds stall{0};
    // The client's acknowledgements of the handshake that are lost, from the first.
    int lostHandshakeAcks = 0;
};

// A UDP relay on loopback between one client and the server, with the faults of a bad path.
class StallingRelay {
public:
    StallingRelay(std::uint16_t serverPort, PathFaults faults) : faults_(faults) {
        front_ = Bound(0);
        back_ = Bound(0);
        server_ = Loopback(serverPort);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(front_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~StallingRelay() {
        stop_ = true;
        thread_.join();
        close(front_);
        close(back_);
    }
    StallingRelay(const StallingRelay&) = delete;
    StallingRelay& operator=(const StallingRelay&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    bool Dropped() const { return dropped_; }
    int HandshakeAcksLost() const { return acksLost_; }

private:
    static sockaddr_in Loopback(std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    static int Bound(std::uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = Loopback(port);
        bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        return fd;
    }

    void ToClient(std::vector<std::uint8_t> d) {
        const Clock::time_point now = Clock::now();
        if (faults_.stall.count() == 0) {
            sendto(front_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&client_),
                   sizeof client_);
            return;
        }
        if (!stallStarted_) {
            stallStarted_ = true;
            stallEnds_ = now + faults_.stall;
        }
        if (now < stallEnds_) {
            held_.push_back(std::move(d));
            return;
        }
        if (!dropped_ && CarriesReliableMessage(d)) {
            dropped_ = true;
            return;
        }
        sendto(front_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
    }

    void Run() {
        std::vector<std::uint8_t> buffer(65536);
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            poll(fds, 2, 5);
            if (fds[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = recvfrom(front_, buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &len);
                const bool lost =
                    n > 0 && acksLost_ < faults_.lostHandshakeAcks &&
                    AcknowledgesHandshake(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n));
                if (lost)
                    ++acksLost_;
                if (n > 0 && !lost) {
                    client_ = from;
                    sendto(back_, buffer.data(), static_cast<std::size_t>(n), 0,
                           reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = recv(back_, buffer.data(), buffer.size(), 0);
                if (n > 0)
                    ToClient(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n));
            }
            if (stallStarted_ && !held_.empty() && Clock::now() >= stallEnds_) {
                for (const std::vector<std::uint8_t>& d : held_)
                    sendto(front_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&client_),
                           sizeof client_);
                held_.clear();
            }
        }
    }

    PathFaults faults_;
    int front_ = -1;  // the client's side
    int back_ = -1;   // the server's side
    std::uint16_t port_ = 0;
    sockaddr_in server_{};
    sockaddr_in client_{};
    bool stallStarted_ = false;
    Clock::time_point stallEnds_;
    std::deque<std::vector<std::uint8_t>> held_;
    std::atomic<bool> dropped_{false};
    std::atomic<int> acksLost_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class StalledPathTest : public ServerFixture {};

// The path holds the server's answers to the connection for 0.8 s: its estimate is then near that, the wait
// before a retransmission about three times as long, beyond the server's peer time-out of a second. The
// welcome, lost after the stall, must come late rather than the connection being ended while the client
// answers all along; then the room relays as ever.
TEST_F(StalledPathTest, ALossAfterAStallIsRetransmittedAndTheConnectionLives) {
    StallingRelay relay(server_->Port(), PathFaults{.stall = 800ms});
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& slow = *clients_.back();
    room::ConnectSettings s = Settings("slow");
    s.serverAddress = relay.Address();
    s.connectTimeoutMs = 10000;
    s.disconnectTimeoutMs = 8000;
    ASSERT_TRUE(slow.client.Connect(s));
    ASSERT_TRUE(PumpUntil([&] { return slow.client.IsConnectedAndReady(); }, 10000))
        << "the connection ended while its answers were on their way: " << slow.rec.Joined();
    EXPECT_TRUE(relay.Dropped()) << "the relay lost nothing: the test shows nothing";

    TestClient& other = NewClient("other");
    ASSERT_TRUE(CreateAndWait(other, "after-stall"));
    ASSERT_TRUE(slow.client.JoinRoom("after-stall"));
    ASSERT_TRUE(PumpUntil([&] { return slow.client.InRoom(); }, 10000)) << slow.rec.Joined();
    constexpr int kEvents = 20;
    for (int i = 0; i < kEvents; ++i)
        ASSERT_TRUE(other.client.RaiseEvent(kEvent, {room::Value(i)}));
    ASSERT_TRUE(PumpUntil([&] { return slow.rec.events.size() >= kEvents; }, 10000)) << slow.rec.Joined();
    for (int i = 0; i < kEvents; ++i)
        EXPECT_EQ(slow.rec.events[static_cast<std::size_t>(i)].content.at(0).AsInt(), i);
    EXPECT_FALSE(slow.rec.HasPrefix("disconnected")) << slow.rec.Joined();
}

// The client's acknowledgement of the handshake is lost three times: the server completes it at its fourth
// try, 3.5 s on, and refuses what came before. The hello must reach it within its hello time-out from there,
// rather than a retransmission later (then seconds away) after the server has closed the connection.
TEST_F(StalledPathTest, AHelloAfterAHandshakeOfManyTriesArrivesWithinTheHelloTimeOut) {
    RestartServer([](server::EnetServerSettings& s) { s.service.helloTimeoutMs = 3000; });
    StallingRelay relay(server_->Port(), PathFaults{.lostHandshakeAcks = 3});
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& late = *clients_.back();
    room::ConnectSettings s = Settings("late");
    s.serverAddress = relay.Address();
    s.connectTimeoutMs = 15000;
    s.disconnectTimeoutMs = 10000;  // the server is silent until its handshake completes
    ASSERT_TRUE(late.client.Connect(s));
    ASSERT_TRUE(PumpUntil(
        [&] { return late.client.IsConnectedAndReady() || late.rec.HasPrefix("disconnected"); }, 15000));
    EXPECT_EQ(relay.HandshakeAcksLost(), 3);
    EXPECT_TRUE(late.client.IsConnectedAndReady()) << late.rec.Joined();
}

}  // namespace
}  // namespace roomtest

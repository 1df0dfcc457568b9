// Handshakes that are started and never finished must not lock honest clients out.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/room/HandshakeFlood.h"
#include "tests/room/ServerFixture.h"

namespace roomtest {
namespace {

class HandshakeFloodTest : public ServerFixture {
protected:
    // 1,000 unfinished handshakes from each of five loopback addresses, resent every second.
    void StartFlood() {
        for (int i = 0; i < 5; ++i) {
            floods_.push_back(
                std::make_unique<HandshakeFlood>("127.0.0." + std::to_string(2 + i), server_->Port(), 1000));
            ASSERT_TRUE(floods_.back()->Bound()) << "cannot bind a loopback address";
        }
        flooding_ = std::thread([this] {
            while (!stopFlood_) {
                for (auto& f : floods_)
                    f->Send();
                for (int i = 0; i < 100 && !stopFlood_; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void TearDown() override {
        stopFlood_ = true;
        if (flooding_.joinable())
            flooding_.join();
        ServerFixture::TearDown();
    }

    std::vector<std::unique_ptr<HandshakeFlood>> floods_;
    std::thread flooding_;
    std::atomic<bool> stopFlood_{false};
};

TEST_F(HandshakeFloodTest, HonestClientsGetInWhileThousandsOfHandshakesAreLeftUnfinished) {
    TestClient& before = NewClient("before");
    ASSERT_TRUE(CreateAndWait(before, "playing"));
    StartFlood();
    PumpFor(1500);  // the flood has had its first round and a resend
    for (int i = 0; i < 3; ++i) {
        clients_.push_back(std::make_unique<TestClient>());
        TestClient& c = *clients_.back();
        ASSERT_TRUE(c.client.Connect(Settings("late" + std::to_string(i))));
        EXPECT_TRUE(PumpUntil([&] { return c.client.IsConnectedAndReady(); }, 4000))
            << "an honest client did not get in during the flood";
    }
    TestClient& last = *clients_.back();
    ASSERT_TRUE(JoinAndWait(last, "playing"));
    EXPECT_TRUE(before.client.IsConnectedAndReady());
}

}  // namespace
}  // namespace roomtest

#include "ads/ChessAdsManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/ads/NetworkB.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "tests/ads/AdTestKit.h"
#include "tests/support/TempDir.h"

namespace {

using adtest::Close;
using adtest::Shown;

// A load takes 1 second and the manager looks for its banner every half second, so the 1.6 seconds
// used in the tests cover the load and the check after it.
adnet::NetworkBSettings QuickB() {
    adnet::NetworkBSettings s;
    s.service.loadSeconds = 1.0;
    s.service.closeAfterSeconds = 5.0;
    s.service.videoSeconds = 15.0;
    s.service.retrySeconds = 10.0;
    return s;
}

class ChessAdsManagerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearMemory();
        auto dir = testsupport::ProcessTempDir() / ("bg-chessads");
        std::filesystem::create_directories(dir);
        engine::Preferences::Open((dir / "prefs.json").string());
        engine::Preferences::DeleteAll();
    }
    void Start(adnet::NetworkBSettings settings = QuickB()) {
        adnet::NetworkB::Get().Configure(settings, true);
        e = std::make_unique<engine::Engine>();
        manager = e->CreateObject("ChessAds")->Add<ChessAdsManager>();
        e->Frame();
    }
    void TearDown() override { e.reset(); }

    adnet::NetworkB& network() { return adnet::NetworkB::Get(); }

    std::unique_ptr<engine::Engine> e;
    ChessAdsManager* manager = nullptr;
};

TEST_F(ChessAdsManagerTest, BannerShowsAtTheBottomOnceItsPlacementIsReady) {
    Start();
    EXPECT_EQ(ChessAdsManager::Instance, manager);
    EXPECT_EQ(manager->gameId, "3000001");
    EXPECT_EQ(network().bannerView(), nullptr);
    e->RunFor(1.6);
    ASSERT_NE(network().bannerView(), nullptr);
    EXPECT_EQ(network().bannerView()->anchor.y, 0.0f);
    // If the routine went on, the 3 seconds that follow would add about six checks at one every
    // half second.
    const int checks = manager->bannerChecks;
    e->RunFor(3.0);
    EXPECT_EQ(manager->bannerChecks, checks) << "the routine ends once the banner is shown";
}

TEST_F(ChessAdsManagerTest, NoAdBlocksBannerAndInterstitialButNotTheVideo) {
    // Must come before Start, so that the manager finds the value when it starts up.
    engine::Preferences::SetInt("NoAd", 1);
    Start();
    e->RunFor(2.0);
    EXPECT_EQ(manager->i, 1);
    EXPECT_EQ(network().bannerView(), nullptr);
    manager->ShowInter();
    e->Frame();
    EXPECT_EQ(Shown(*e, "AdNetworkB", "AdInterstitial"), 0);
    // A video is something the player asks for, and NoAd does not stop it.
    manager->ShowRewardAd();
    e->Frame();
    EXPECT_EQ(Shown(*e, "AdNetworkB", "AdRewardedVideo"), 1);
}

TEST_F(ChessAdsManagerTest, WithoutNoAdTheInterstitialShows) {
    Start();
    e->RunFor(2.0);
    manager->ShowInter();
    e->Frame();
    EXPECT_EQ(manager->i, 0);
    EXPECT_EQ(Shown(*e, "AdNetworkB", "AdInterstitial"), 1);
}

TEST_F(ChessAdsManagerTest, BannerThatNeverGetsReadyIsPolledEveryHalfSecond) {
    adnet::NetworkBSettings s = QuickB();
    s.service.failure = adnet::FailureMode::NetworkError;
    Start(s);
    const int before = manager->bannerChecks;
    e->RunFor(10.0);
    // Ten seconds at one check every half second make 20; one more or less allows for where the
    // frames fall.
    EXPECT_GE(manager->bannerChecks - before, 19);
    EXPECT_LE(manager->bannerChecks - before, 21);
    EXPECT_EQ(network().bannerView(), nullptr);
}

// The second manager takes its whole object with it, not just the component. The first must come
// through this unharmed, so its banner is still awaited at the end.
TEST_F(ChessAdsManagerTest, SecondManagerRemovesItselfAndTheFirstStays) {
    Start();
    engine::Object* second = e->CreateObject("ChessAdsAgain");
    second->Add<ChessAdsManager>();
    e->Frame();
    EXPECT_EQ(e->FindPath("ChessAdsAgain"), nullptr);
    EXPECT_EQ(ChessAdsManager::Instance, manager);
    e->RunFor(1.6);
    EXPECT_NE(network().bannerView(), nullptr);
}

// A request made too early is remembered and served once. After the close the next video loads,
// but it must stay hidden until somebody asks again.
TEST_F(ChessAdsManagerTest, VideoAskedForBeforeItIsReadyShowsWhenReadyThenStops) {
    Start();
    EXPECT_FALSE(manager->isRewardLoaded());
    manager->ShowRewardAd();
    e->Frame();
    EXPECT_EQ(Shown(*e, "AdNetworkB", "AdRewardedVideo"), 0);
    e->RunFor(1.6);
    ASSERT_EQ(Shown(*e, "AdNetworkB", "AdRewardedVideo"), 1) << "shown the moment it became ready";
    // One second more than the video lasts, so its close button works by then.
    e->RunFor(16);
    ASSERT_TRUE(Close(*e, "AdNetworkB/AdRewardedVideo"));
    e->RunFor(3.0);
    EXPECT_TRUE(manager->isRewardLoaded());
    EXPECT_EQ(Shown(*e, "AdNetworkB", "AdRewardedVideo"), 0) << "unregistered after it finished";
}

TEST_F(ChessAdsManagerTest, VideoThatCannotPlayLogsTheWarning) {
    Start();
    e->RunFor(2.0);
    // Both requests come in the same frame, so the video finds the screen taken and fails at once
    // instead of waiting its turn.
    manager->ShowInter();  // the interstitial holds the screen
    manager->ShowRewardAd();
    EXPECT_TRUE(engine::Log::Contains("The ad did not finish due to an error."));
    ASSERT_TRUE(Close(*e, "AdNetworkB/AdInterstitial") == false) << "its close waits a few seconds";
    e->RunFor(6.0);
    ASSERT_TRUE(Close(*e, "AdNetworkB/AdInterstitial"));
    // The screen has been free for 3 seconds by now, time enough for a remembered request to show
    // its video.
    e->RunFor(3.0);
    EXPECT_EQ(Shown(*e, "AdNetworkB", "AdRewardedVideo"), 0) << "the failed request is not retried";
}

}  // namespace

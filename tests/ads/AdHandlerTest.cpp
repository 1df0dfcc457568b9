/*
 * Drives AdHandler against the simulated ad network with short, fixed delays and checks which ads
 * are visible, what is logged, which callbacks run and which coins are paid. The fixture
 * configures the network and resets the shared log, delay and shell state before it builds the
 * engine, because these outlive a single test and would carry over into the next. The tests then
 * move time on with RunFor or Frame and close ads through their own close button.
 */
#include "ads/AdHandler.h"

#include <gtest/gtest.h>

#include <memory>

#include "ads/DelayHandler.h"
#include "ads/InterstitialButton.h"
#include "platform/ads/DemoInterstitialScreen.h"
#include "platform/ads/NetworkA.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Text.h"
#include "platform/shell/ShellState.h"
#include "tests/ads/AdTestKit.h"
#include "tests/shell/CoinLedger.h"

namespace {

using adtest::Close;
using adtest::LogCount;
using adtest::Shown;

// The waits in the tests rest on these delays: 1.5 seconds are enough for a load, an interstitial
// can be closed after 5 seconds, and a video has ended after 15.
adnet::NetworkASettings QuickAds() {
    adnet::NetworkASettings s;
    s.service.loadSeconds = 1.0;
    s.service.closeAfterSeconds = 5.0;
    s.service.videoSeconds = 15.0;
    s.service.impressionAfterSeconds = 2.0;
    return s;
}

class AdHandlerTest : public testing::Test {
protected:
    // Called by each test instead of running as SetUp, because tests choose their own network
    // settings, ad switch and frame length. The network must be configured before the engine and
    // AdHandler exist, since the first loads are asked for as soon as AdHandler starts.
    void Start(adnet::NetworkASettings settings = QuickAds(), bool enabled = true,
               double frameSeconds = 1.0 / 60) {
        engine::Log::SetEcho(false);
        engine::Log::ClearMemory();
        adnet::NetworkA::Get().Configure(settings, enabled);
        DelayHandler::Reset();
        ShellState::Instance().Reset();
        engine::EngineOptions o;
        o.frameSeconds = frameSeconds;
        e = std::make_unique<engine::Engine>(o);
        engine::Object* host = e->CreateObject("AdHandler");
        host->Add<engine::AudioSource>()->clip = "menu_music";
        ads = host->Add<AdHandler>();
        e->Frame();
    }
    // The engine owns the object behind ads, so that pointer must not be used after this.
    void TearDown() override { e.reset(); }

    int64_t Coins() const { return ShellState::Instance().profile.GetCoins(); }

    std::unique_ptr<engine::Engine> e;
    AdHandler* ads = nullptr;
};

// Nothing but Start asks for an ad here. The banner becomes visible by itself, while the
// interstitial and the video are only loaded and wait for a request.
TEST_F(AdHandlerTest, LoadsAllThreeKindsAtStart) {
    Start();
    EXPECT_EQ(AdHandler::Instance, ads);
    e->RunFor(1.5);
    EXPECT_TRUE(engine::Log::Contains("100000000000001_200000000000001 - > AdHandler"));
    EXPECT_TRUE(engine::Log::Contains("Banner loaded."));
    EXPECT_TRUE(engine::Log::Contains("Banner logged impression."));
    EXPECT_TRUE(engine::Log::Contains("Interstitial ad loaded."));
    EXPECT_TRUE(engine::Log::Contains("RewardedVideo ad loaded."));
    EXPECT_TRUE(ads->interstitialAdHandler->isLoaded);
    EXPECT_TRUE(ads->isRewardAdLoaded());
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdBanner"), 1);
}

// The limit itself still counts as too early. Frames of 0.5 seconds let the clock land on exactly
// 30 seconds after the first ad; one more frame brings it to 30.5, where the same request goes
// through.
TEST_F(AdHandlerTest, GateRefusesASecondInterstitialExactly30SecondsLater) {
    Start(QuickAds(), true, 0.5);  // frame times are exact in binary
    e->RunFor(1.5);
    const double first = e->Time();
    int closed = 0;
    ads->ShowInterstitialAd([&] { ++closed; });
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdInterstitial"), 1);
    e->RunFor(5.0);
    ASSERT_TRUE(Close(*e, "AdNetworkA/AdInterstitial"));
    ASSERT_EQ(closed, 1);
    // Runs only for what is left: 5 seconds went by before the close and the frame inside Close
    // took 0.5, so 24.5 remain.
    e->RunFor(first + 30.0 - e->Time());
    ASSERT_DOUBLE_EQ(e->Time() - first, 30.0);
    // Rules out the other cause of a refusal, since a request without a loaded ad would run its
    // callback at once as well.
    ASSERT_TRUE(ads->interstitialAdHandler->isLoaded);

    int refused = 0;
    ads->ShowInterstitialAd([&] { ++refused; });
    // A refused request still runs its callback, and does so before returning, so a caller that
    // waits for it to go on is not left hanging.
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(engine::Log::Contains("Interstitial Ad not shown becuase of low frequency!"));
    EXPECT_TRUE(engine::Log::Contains("Last Shown = " + std::to_string(static_cast<int>(first))));
    e->Frame();
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdInterstitial"), 0);
    EXPECT_EQ(refused, 1);

    int later = 0;
    ads->ShowInterstitialAd([&] { ++later; });  // 30.5 seconds after the first
    // Zero shows that the ad went up and the callback waits for the close; a refusal would have
    // run it already.
    EXPECT_EQ(later, 0);
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdInterstitial"), 1);
}

TEST_F(AdHandlerTest, ShownInterstitialRunsItsCallbackOnceOnClose) {
    Start();
    e->RunFor(1.5);
    int closed = 0;
    ads->ShowInterstitialAd([&] { ++closed; });
    e->RunFor(1.0);
    EXPECT_TRUE(engine::Log::Contains("Interstitial ad logged impression."));
    EXPECT_FALSE(Close(*e, "AdNetworkA/AdInterstitial")) << "the close button waits a few seconds";
    EXPECT_EQ(closed, 0);
    // Together with the second above this makes 5.5 seconds, past the 5-second wait of the close
    // button.
    e->RunFor(4.5);
    ASSERT_TRUE(Close(*e, "AdNetworkA/AdInterstitial"));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(engine::Log::Contains("Interstitial ad did close."));
    // Runs on beyond the next load, to show that a new ad coming in does not call the old callback
    // again.
    e->RunFor(1.5);
    EXPECT_EQ(closed, 1);
    // One line comes from the load at the start, the other from the load that the close set off.
    EXPECT_EQ(LogCount("Interstitial ad loaded."), 2) << "the next one loads at once";
    EXPECT_TRUE(ads->interstitialAdHandler->isLoaded);
}

// "Learn more" and a tap on the banner open the address the ad's inventory entry gives.
TEST_F(AdHandlerTest, ClickingAnAdOpensItsAddress) {
    Start();
    e->RunFor(1.5);
    ads->ShowInterstitialAd();
    e->Frame();
    engine::Object* cta = e->FindPath("AdNetworkA/AdInterstitial/Cta");
    ASSERT_NE(cta, nullptr);
    cta->Get<engine::Button>()->Click();
    EXPECT_TRUE(engine::Log::Contains("Interstitial ad clicked."));
    EXPECT_TRUE(engine::Log::Contains("Open URL: boardgames://"));
    // Without this the line logged for the interstitial would satisfy the banner check below, even
    // if the banner opened nothing.
    engine::Log::ClearMemory();
    engine::Object* banner = e->FindPath("AdNetworkA/AdBanner");
    ASSERT_NE(banner, nullptr);
    banner->Get<engine::Button>()->Click();
    EXPECT_TRUE(engine::Log::Contains("Open URL: boardgames://"));
}

// With no fill the interstitial never arrives, so the request has to run its callback within the
// call itself. No frame passes between the request and the first check.
TEST_F(AdHandlerTest, InterstitialThatIsNotLoadedRunsItsCallbackAtOnce) {
    adnet::NetworkASettings s = QuickAds();
    s.service.failure = adnet::FailureMode::NoFill;
    Start(s);
    e->RunFor(1.5);
    int closed = 0;
    ads->ShowInterstitialAd([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    // The callback is optional, and the not-loaded path has to cope with its absence too. The log
    // count of 2 below shows that this call took that path.
    ads->ShowInterstitialAd();  // no callback at all
    e->RunFor(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(LogCount("Interstitial Ad not loaded!"), 2);
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdInterstitial"), 0);
}

// One moment to close the rewarded video, in seconds after it was asked for, and whether that
// close pays. PrintTo makes the test output show the case name instead of raw bytes.
struct VideoCase {
    const char* name;
    double closeAfter;
    bool rewarded;
    friend void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }
};

class RewardedVideoTest : public AdHandlerTest, public testing::WithParamInterface<VideoCase> {};

// The reward needs the whole 15-second video: a close at 14.5 seconds leaves the balance at 5000,
// one at 15.5 raises it to 5100. The impression line in the log, the notice and the booking have
// to agree with the balance in each case.
TEST_P(RewardedVideoTest, RewardDependsOnTheImpression) {
    Start();
    auto ledger = std::make_unique<CoinLedger>();
    // Taken before the ledger is moved into the profile, because the local pointer is empty
    // afterwards and the bookings are still needed at the end.
    auto rows = ledger->rows;
    ShellState::Instance().profile.Open(std::move(ledger));
    e->RunFor(1.5);
    ads->ShowVideo();
    EXPECT_TRUE(engine::Log::Contains("Reward Ad Loadedddd = True"));
    // Showing the video uses it up at once, not only when it is closed.
    EXPECT_FALSE(ads->isRewardAdLoaded());
    e->RunFor(GetParam().closeAfter);
    ASSERT_TRUE(Close(*e, "AdNetworkA/AdRewardedVideo"));
    EXPECT_TRUE(engine::Log::Contains("Rewarded video ad did close."));
    EXPECT_EQ(Coins(), GetParam().rewarded ? 5100 : 5000);
    engine::Object* notice = e->FindPath("AdNotice/Panel/Text");
    EXPECT_EQ(notice != nullptr, GetParam().rewarded);
    // An unpaid close shows no notice, so there is no text to look at in those cases.
    if (notice) {
        EXPECT_EQ(notice->Get<engine::Text>()->text, "+100");
    }
    EXPECT_EQ(engine::Log::Contains("RewardedVideo ad logged impression."), GetParam().rewarded);
    EXPECT_EQ(engine::Log::Contains("Ad Loading Faild"), !GetParam().rewarded);
    // The mark must be gone after the close, or the next video could pay without having been
    // watched.
    EXPECT_FALSE(ads->rewardAdHandler->eligibleForReward);
    // Gives the next load time to finish; the balance and the bookings are then checked again to
    // catch a second payment that comes late.
    e->RunFor(1.5);
    EXPECT_TRUE(ads->isRewardAdLoaded()) << "the next video loads after a close";
    EXPECT_EQ(Coins(), GetParam().rewarded ? 5100 : 5000) << "paid once";
    ASSERT_EQ(rows->size(), GetParam().rewarded ? 1u : 0u);
    if (GetParam().rewarded) {
        EXPECT_EQ(rows->front().reason, shell::CoinReason::VideoReward);
    }
}

// The cases lie on both sides of the 15-second end, the closest two half a second away from it.
// Their names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Closes, RewardedVideoTest,
                         testing::Values(VideoCase{"AtOnce", 1.0, false}, VideoCase{"ABitIn", 2.5, false},
                                         VideoCase{"JustBeforeTheEnd", 14.5, false},
                                         VideoCase{"AfterTheWholeVideo", 15.5, true}),
                         [](const testing::TestParamInfo<VideoCase>& info) { return info.param.name; });

// With callbacks of its own a caller gets just the success call and no coins. The 3 seconds after
// the close cover the next load, during which neither callback may run again.
TEST_F(AdHandlerTest, CallersOwnRewardCallbacksRunExactlyOnce) {
    Start();
    e->RunFor(1.5);
    int success = 0, failed = 0;
    ads->ShowRewardAd([&] { ++success; }, [&] { ++failed; });
    e->RunFor(15.5);
    ASSERT_TRUE(Close(*e, "AdNetworkA/AdRewardedVideo"));
    e->RunFor(3.0);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Coins(), 5000) << "only ShowVideo pays";
}

// Start runs a single frame, far less than the 1-second load, so the video is still on its way.
// The request is not kept for later: it fails within the call.
TEST_F(AdHandlerTest, VideoThatIsNotLoadedFailsAtOnce) {
    Start();
    int success = 0, failed = 0;
    ads->ShowRewardAd([&] { ++success; }, [&] { ++failed; });  // before the load completes
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(success, 0);
    EXPECT_TRUE(engine::Log::Contains("Reward Ad Loadedddd = False"));
    EXPECT_TRUE(engine::Log::Contains("Reward Ad not loaded!"));
}

// The handler keeps its placeholder id and does not even begin to load a video, while the banner
// and the interstitial come in as usual. A later request for a video takes the failure path.
TEST_F(AdHandlerTest, EmptyRewardIdLeavesOnlyTheVideoUnloaded) {
    adnet::NetworkASettings s = QuickAds();
    s.rewardId = "";
    Start(s);
    e->RunFor(3.0);
    EXPECT_EQ(ads->rewardAdHandler->REWARD_AD_ID, "YOUR_PLACEMENT_ID");
    EXPECT_FALSE(ads->isRewardAdLoaded());
    EXPECT_FALSE(engine::Log::Contains("Loading Reward ADDDDDDDDDDD"));
    EXPECT_TRUE(ads->interstitialAdHandler->isLoaded);
    EXPECT_TRUE(engine::Log::Contains("Banner loaded."));
    ads->ShowVideo();
    EXPECT_TRUE(engine::Log::Contains("Ad Loading Faild"));
}

TEST_F(AdHandlerTest, ShowBannerTwiceReplacesTheBanner) {
    Start();
    e->RunFor(1.5);
    ASSERT_EQ(Shown(*e, "AdNetworkA", "AdBanner"), 1);
    ads->ShowBanner();
    ads->ShowBanner();
    e->Frame();
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdBanner"), 0)
        << "the old banner goes at once, the new one once loaded";
    e->RunFor(1.5);
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdBanner"), 1);
    // Three banners were asked for, one at the start and two here, but only two report a load: the
    // one that was replaced while still loading stays silent.
    EXPECT_EQ(LogCount("Banner loaded."), 2);
    ads->HideBanner();
    e->Frame();
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdBanner"), 0);
}

// One way for loads to fail and the error text it must give. A fill rate of 0 without a failure
// mode ends in the same text as the no-fill mode.
struct FailureCase {
    const char* name;
    adnet::FailureMode mode;
    double fillRate;
    const char* error;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class AdLoadFailureTest : public AdHandlerTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AdLoadFailureTest, EveryKindLogsItsError) {
    adnet::NetworkASettings s = QuickAds();
    s.service.failure = GetParam().mode;
    s.service.fillRate = GetParam().fillRate;
    Start(s);
    e->RunFor(1.5);
    const std::string error = GetParam().error;
    EXPECT_TRUE(engine::Log::Contains("Banner failed to load with error: " + error));
    EXPECT_TRUE(engine::Log::Contains("Interstitial ad failed to load with error: " + error));
    EXPECT_TRUE(engine::Log::Contains("RewardedVideo ad failed to load with error: " + error));
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdBanner"), 0);
    // Thirty seconds would leave room for many loads of 1 second each, so a count of still 1 shows
    // that a failed banner is left alone.
    e->RunFor(30);
    EXPECT_EQ(LogCount("Banner failed to load"), 1) << "no timed retry";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AdLoadFailureTest,
    testing::Values(FailureCase{"NoFill", adnet::FailureMode::NoFill, 1.0, "No fill"},
                    FailureCase{"NetworkError", adnet::FailureMode::NetworkError, 1.0, "Network error"},
                    FailureCase{"ZeroFillRate", adnet::FailureMode::None, 0.0, "No fill"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Every way in to an ad obeys the switch: the start, a banner asked for on leaving a game, the
// demonstration screen, a video the player asks for.
TEST_F(AdHandlerTest, WithAdsOffNothingLoadsAndRequestsTakeTheNotLoadedWay) {
    Start(QuickAds(), false);
    // This screen asks for an interstitial without going through AdHandler, so it has to obey the
    // switch separately.
    auto* demo = e->CreateObject("AdDemoScreen")->Add<adnet::DemoInterstitialScreen>();
    e->RunFor(3.0);
    ads->ShowBanner();
    e->RunFor(3.0);
    EXPECT_FALSE(engine::Log::Contains("Banner loaded."));
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdBanner"), 0);
    int closed = 0;
    ads->ShowInterstitialAd([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(demo->IsLoaded());
    demo->ShowInterstitial();
    ads->ShowVideo();
    engine::Object* notice = e->FindPath("AdNotice/Panel/Text");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Get<engine::Text>()->text, "Videos are switched off.");
    e->RunFor(3.0);
    EXPECT_TRUE(engine::Log::Contains("Ad Loading Faild"));
    EXPECT_FALSE(ads->isRewardAdLoaded());
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdInterstitial"), 0);
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdRewardedVideo"), 0);
    // The counts above are also 0 when the network has no root object, or when its ads are merely
    // hidden. This line is the stricter one: nothing was ever built.
    EXPECT_EQ(e->FindPath("AdNetworkA"), nullptr);
}

// "Watch a video" with none loaded says so and asks for one; a failed load is still not retried by itself.
TEST_F(AdHandlerTest, VideoAskedForWithNoneReadySaysSoAndLoadsOne) {
    adnet::NetworkASettings failing = QuickAds();
    failing.service.failure = adnet::FailureMode::NoFill;
    Start(failing);
    e->RunFor(30);
    ASSERT_EQ(LogCount("RewardedVideo ad failed to load"), 1);
    // Makes the network work again under the same AdHandler. Nothing has retried in the 30 seconds
    // before, so a video that is ready at the end can only come from the request below.
    adnet::NetworkA::Get().Configure(QuickAds(), true);
    ads->ShowVideo();
    e->Frame();
    EXPECT_TRUE(engine::Log::Contains("Ad Loading Faild"));
    engine::Object* notice = e->FindPath("AdNotice/Panel/Text");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->Get<engine::Text>()->text.find("No video is ready"), std::string::npos);
    // Long enough for both the 1-second load and the life of the notice.
    e->RunFor(2.5);
    EXPECT_EQ(e->FindPath("AdNotice"), nullptr) << "the notice goes by itself";
    EXPECT_TRUE(ads->isRewardAdLoaded()) << "the asked-for load came in";
    // The video that came in is only held ready; it is not played or paid for the earlier request.
    EXPECT_EQ(Coins(), 5000);
}

// The later copy switches itself off and loads nothing, hence the single banner line. A call made
// on it still works and pays once, because it is passed on to the first instance.
TEST_F(AdHandlerTest, SecondAdManagerStandsDown) {
    Start();
    engine::Object* other = e->CreateObject("AdHandler");
    AdHandler* second = other->Add<AdHandler>();
    e->RunFor(1.5);
    EXPECT_EQ(AdHandler::Instance, ads);
    EXPECT_FALSE(second->enabled());
    EXPECT_EQ(LogCount("Banner loaded."), 1);
    second->ShowVideo();  // reaches the one instance
    e->RunFor(15.5);
    ASSERT_TRUE(Close(*e, "AdNetworkA/AdRewardedVideo"));
    EXPECT_EQ(Coins(), 5100);
}

TEST_F(AdHandlerTest, MenuMusicPlaysOnlyInTheMenu) {
    // The menu builds its own AdHandler each time it loads, so coming back to it also tests how a
    // duplicate gives way to the kept one.
    engine::Engine::RegisterScene("MenuScene", [](engine::Engine& en) {
        engine::Object* host = en.CreateObject("AdHandler");
        host->Add<engine::AudioSource>()->clip = "menu_music";
        host->Add<AdHandler>();
    });
    engine::Engine::RegisterScene("Elsewhere", [](engine::Engine& en) { en.CreateObject("Board"); });
    Start();
    // Stays valid through the scene loads below because the object of the first AdHandler survives
    // them.
    auto* music = ads->object().Get<engine::AudioSource>();
    e->LoadSceneNow("MenuScene");
    e->Frame();
    EXPECT_TRUE(ads->isplaying);
    EXPECT_FALSE(music->mute);
    EXPECT_EQ(music->playCount, 1);
    e->LoadSceneNow("Elsewhere");
    e->Frame();
    EXPECT_FALSE(ads->isplaying);
    EXPECT_TRUE(music->mute);
    e->RunFor(1.0);
    // Leaving the menu mutes the music without starting it anew, so the count holds at 1 until the
    // menu returns and makes it 2.
    EXPECT_EQ(music->playCount, 1);
    e->LoadSceneNow("MenuScene");
    e->Frame();
    EXPECT_EQ(AdHandler::Instance, ads) << "kept across loads; the menu's new copy stands down";
    EXPECT_TRUE(ads->isplaying);
    EXPECT_EQ(music->playCount, 2) << "starts again from the beginning";
}

TEST_F(AdHandlerTest, InterstitialButtonShowsTheDemonstrationInterstitial) {
    Start();
    e->CreateObject("AdDemoScreen")->Add<adnet::DemoInterstitialScreen>();
    auto* button = e->CreateObject("ShowInterstitial")->Add<InterstitialButton>();
    e->RunFor(1.5);
    button->ShowInterstitial();
    e->Frame();
    EXPECT_EQ(Shown(*e, "AdNetworkA", "AdInterstitial"), 1);
    // The time of the last ad keeps its reset value, so this ad does not start the 30-second wait
    // for the interstitials of AdHandler.
    EXPECT_EQ(DelayHandler::lastAdShownTime, 0.0f) << "the demonstration screen is not behind the gate";
}

}  // namespace

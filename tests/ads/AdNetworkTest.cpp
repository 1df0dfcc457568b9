// The house-ad networks on their own: inventory, placement ids, fill.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/ads/HouseAdInventory.h"
#include "platform/ads/NetworkA.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "tests/support/TempDir.h"

namespace {

// Reads the real inventory at the default path, so an edit that leaves fewer than three ads, or
// one without a picture or headline, fails here.
TEST(HouseAdInventoryTest, ShippedInventoryLoads) {
    adnet::HouseAdInventory inv = adnet::HouseAdInventory::Load(adnet::HouseAdInventory::DefaultPath());
    ASSERT_GE(inv.ads().size(), 3u);
    for (const auto& ad : inv.ads()) {
        EXPECT_FALSE(ad.sprite.empty());
        EXPECT_FALSE(ad.headline.empty());
    }
}

TEST(HouseAdInventoryTest, BadFilesFallBackToTheBuiltInAds) {
    engine::Log::SetEcho(false);
    engine::Log::ClearMemory();
    auto dir = testsupport::ProcessTempDir() / ("bg-inventory");
    std::filesystem::create_directories(dir);
    std::string broken = (dir / "broken.json").string();
    std::ofstream(broken) << "{\"ads\": [";
    for (const std::string& path : {broken, (dir / "missing.json").string()}) {
        adnet::HouseAdInventory inv = adnet::HouseAdInventory::Load(path);
        EXPECT_EQ(inv.ads().size(), adnet::HouseAdInventory::BuiltIn().ads().size()) << path;
    }
    EXPECT_TRUE(engine::Log::Contains("is not a valid inventory; using the built-in ads"));
    EXPECT_TRUE(engine::Log::Contains("cannot read"));
}

TEST(NetworkAIdTest, PlacementIdsMustHaveTheNetworksShape) {
    EXPECT_TRUE(adnet::NetworkA::ValidPlacementId("123456789012345_123456789012345"));
    // Each entry breaks the shape differently. The one with 14 and 16 digits has the same total
    // length of 31 as a valid id, so a check of the length alone would accept it.
    for (const char* bad : {"", "YOUR_PLACEMENT_ID", "123456789012345-123456789012345",
                            "12345678901234_1234567890123456", "12345678901234a_123456789012345"}) {
        EXPECT_FALSE(adnet::NetworkA::ValidPlacementId(bad)) << bad;
    }
}

class NetworkATest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        adnet::NetworkASettings s;
        s.service.loadSeconds = 0.5;
        adnet::NetworkA::Get().Configure(s);
        e = std::make_unique<engine::Engine>();
    }
    std::unique_ptr<engine::Engine> e;
};

// LoadAd does not report the bad id to its caller; the error arrives through the notice, so the
// handler has to be set before the load.
TEST_F(NetworkATest, UnknownPlacementFailsToLoad) {
    adnet::InterstitialAd ad("42");
    std::string error;
    ad.notices.onError = [&](const std::string& text) { error = text; };
    ad.LoadAd();
    e->RunFor(1.0);
    EXPECT_EQ(error, "Invalid placement id: 42");
    EXPECT_FALSE(ad.IsLoaded());
}

// The checks fall at 0.3 and 0.7 seconds, on either side of the 0.5-second load. The first Show
// uses the ad up, so a second one returns false although the view is still there.
TEST_F(NetworkATest, LoadCompletesAfterTheDelayAndAdIsShownOnce) {
    adnet::InterstitialAd ad(adnet::NetworkA::Get().settings().interstitialId);
    int loaded = 0;
    ad.notices.onLoaded = [&] { ++loaded; };
    ad.LoadAd();
    e->RunFor(0.3);
    EXPECT_EQ(loaded, 0);
    e->RunFor(0.4);
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(ad.Show());
    EXPECT_FALSE(ad.Show());
    ASSERT_NE(ad.view(), nullptr);
    EXPECT_FALSE(ad.view()->FindDescendant("Headline")->Get<engine::Text>()->text.empty());
}

// The ad leaves its scope with the load still pending. The second that follows is twice the load
// time, so a completion that still reached the old callback would be counted.
TEST_F(NetworkATest, DestroyedAdGetsNoLateNotice) {
    int loaded = 0;
    {
        adnet::RewardedVideoAd ad(adnet::NetworkA::Get().settings().rewardId);
        ad.notices.onLoaded = [&] { ++loaded; };
        ad.LoadAd();
    }
    e->RunFor(1.0);
    EXPECT_EQ(loaded, 0);
}

// Half of the loads should be filled. The fixed seed makes the split repeatable, and the wide
// bounds check only that both outcomes occur often, not an exact count.
TEST_F(NetworkATest, FillRateDecidesHowManyLoadsGetAnAd) {
    adnet::NetworkASettings s;
    s.service.loadSeconds = 0.1;
    s.service.fillRate = 0.5;
    s.service.seed = 7;
    adnet::NetworkA::Get().Configure(s);
    int filled = 0, empty = 0;
    // Keeps the ads alive until their loads are done; a destroyed ad gets no notice, and the sum
    // would fall short of 40.
    std::vector<std::unique_ptr<adnet::BannerAd>> ads;
    for (int i = 0; i < 40; ++i) {
        ads.push_back(std::make_unique<adnet::BannerAd>(s.bannerId));
        ads.back()->notices.onLoaded = [&] { ++filled; };
        ads.back()->notices.onError = [&](const std::string&) { ++empty; };
        ads.back()->LoadAd();
    }
    e->RunFor(0.5);
    EXPECT_EQ(filled + empty, 40);
    EXPECT_GT(filled, 5);
    EXPECT_GT(empty, 5);
}

}  // namespace

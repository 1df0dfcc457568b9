#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/shell/ShellSettings.h"

namespace {

std::string FreshFile(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("bg-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    std::filesystem::remove(path);
    return path;
}

class ShellSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearMemory();
    }
};

TEST_F(ShellSettingsTest, MissingFileIsWrittenWithTheDefaults) {
    std::string path = FreshFile("missing.json");
    shell::ShellSettings s = shell::ShellSettings::LoadOrCreate(path);
    EXPECT_EQ(s.profile.startCoins, 5000);
    EXPECT_TRUE(s.ads.enabled);
    EXPECT_EQ(s.ads.a.rewardId, "100000000000001_200000000000003");
    auto written = nlohmann::json::parse(*engine::ReadWholeFile(path));
    EXPECT_EQ(written["profile"]["startCoins"], 5000);
    EXPECT_EQ(written["ads"]["enabled"], true);
    EXPECT_EQ(written["ads"]["networkB"]["gameId"], "3000001");
}

TEST_F(ShellSettingsTest, MalformedFileIsLoggedAndLeftAlone) {
    std::string path = FreshFile("broken.json");
    std::ofstream(path) << "{ \"profile\": { \"startCoins\": 9 ";
    shell::ShellSettings s = shell::ShellSettings::LoadOrCreate(path);
    EXPECT_EQ(s.profile.startCoins, 5000);
    EXPECT_TRUE(engine::Log::Contains("is not valid JSON; using the default settings"));
    EXPECT_EQ(*engine::ReadWholeFile(path), "{ \"profile\": { \"startCoins\": 9 ");
}

TEST_F(ShellSettingsTest, KnownKeysAreReadUnknownOnesIgnoredBadOnesWarned) {
    std::string path = FreshFile("custom.json");
    std::ofstream(path) << R"({
        "profile": {"displayName": "Kim", "startCoins": -3},
        "ads": {"enabled": false, "colour": "blue",
                "networkA": {"rewardId": "", "failure": "no-fill", "fillRate": 2},
                "networkB": {"gameId": "1234567", "failure": "sometimes"}},
        "future": {"anything": 1}
    })";
    shell::ShellSettings s = shell::ShellSettings::LoadOrCreate(path);
    EXPECT_EQ(s.profile.displayName, "Kim");
    EXPECT_EQ(s.profile.startCoins, 5000);
    EXPECT_FALSE(s.ads.enabled);
    EXPECT_EQ(s.ads.a.rewardId, "");
    EXPECT_EQ(s.ads.a.service.failure, adnet::FailureMode::NoFill);
    EXPECT_EQ(s.ads.a.service.fillRate, 1.0);
    EXPECT_EQ(s.ads.b.gameId, "1234567");
    EXPECT_EQ(s.ads.b.service.failure, adnet::FailureMode::None);
    EXPECT_TRUE(engine::Log::Contains("profile.startCoins must be a whole number of at least 0"));
    EXPECT_TRUE(engine::Log::Contains("ads.networkA.fillRate must be a number from 0 to 1"));
    EXPECT_TRUE(engine::Log::Contains("ads.networkB.failure must be"));
    EXPECT_FALSE(engine::Log::Contains("colour"));
}

}  // namespace

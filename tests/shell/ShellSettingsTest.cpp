#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/shell/ShellSettings.h"
#include "tests/support/TempDir.h"

namespace {

std::string FreshFile(const std::string& name) {
    auto dir = testsupport::ProcessTempDir() / ("bg-settings");
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    std::filesystem::remove(path);
    return path;
}

class ShellSettingsTest : public testing::Test {
protected:
    // Some tests look for a message and one for its absence, so lines left by an earlier test
    // would mislead both.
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
    // Parses what reached the disk, since the returned struct could hold the defaults even if the
    // write had failed.
    auto written = nlohmann::json::parse(*engine::ReadWholeFile(path));
    EXPECT_EQ(written["profile"]["startCoins"], 5000);
    EXPECT_EQ(written["ads"]["enabled"], true);
    EXPECT_EQ(written["ads"]["networkB"]["gameId"], "3000001");
}

TEST_F(ShellSettingsTest, MalformedFileIsLoggedAndLeftAlone) {
    std::string path = FreshFile("broken.json");
    // The closing braces are missing. The 9 is legible, but nothing is taken from a document that
    // doesn't parse as a whole, so startCoins stays 5000 and the text on disk is not overwritten
    // with defaults.
    std::ofstream(path) << "{ \"profile\": { \"startCoins\": 9 ";
    shell::ShellSettings s = shell::ShellSettings::LoadOrCreate(path);
    EXPECT_EQ(s.profile.startCoins, 5000);
    EXPECT_TRUE(engine::Log::Contains("is not valid JSON; using the default settings"));
    EXPECT_EQ(*engine::ReadWholeFile(path), "{ \"profile\": { \"startCoins\": 9 ");
}

TEST_F(ShellSettingsTest, KnownKeysAreReadUnknownOnesIgnoredBadOnesWarned) {
    std::string path = FreshFile("custom.json");
    // Mixes good, bad and unknown entries to show that each is judged by itself: "Kim" is taken
    // although the startCoins beside it is negative, and the valid failure mode of networkA is
    // kept next to a fillRate of 2, which is above the limit of 1.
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
    // Unknown keys are skipped without a warning, so a file with settings this code doesn't know
    // still loads quietly.
    EXPECT_FALSE(engine::Log::Contains("colour"));
}

TEST_F(ShellSettingsTest, RoomServerAndAppInfo) {
    std::string path = FreshFile("room.json");
    // No file exists yet, so this call both returns the defaults and writes the file that is
    // parsed next.
    shell::ShellSettings defaults = shell::ShellSettings::LoadOrCreate(path);
    EXPECT_EQ(defaults.room.server, "127.0.0.1:5055");
    auto written = nlohmann::json::parse(*engine::ReadWholeFile(path));
    EXPECT_EQ(written["room"]["server"], "127.0.0.1:5055");
    EXPECT_EQ(written["app"]["productName"], "Board Games");

    struct Case {
        const char* json;
        const char* server;
        // Null means that the address is accepted and no warning may appear.
        const char* warning;
    };
    const Case cases[] = {
        {R"({"room": {"server": "10.0.0.7:6000", "appId": "x"}})", "10.0.0.7:6000", nullptr},
        {R"({"room": {"server": "games.example:1"}})", "games.example:1", nullptr},
        {R"({"room": {"server": "10.0.0.7"}})", "127.0.0.1:5055", "room.server must be HOST:PORT"},
        {R"({"room": {"server": "host:70000"}})", "127.0.0.1:5055", "room.server must be HOST:PORT"},
        {R"({"room": {"server": ":5055"}})", "127.0.0.1:5055", "room.server must be HOST:PORT"},
        {R"({"room": {"server": 5055}})", "127.0.0.1:5055", "room.server must be HOST:PORT"},
        {R"({"room": "127.0.0.1:5055"})", "127.0.0.1:5055", "room must be an object"},
    };
    // A usable address needs a host and a port of at most 65535: "games.example:1" passes, while
    // "host:70000", ":5055", a missing port and a bare number fall back to the default. When room
    // itself is not an object, the single warning names the section and not the key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::Log::ClearMemory();
        std::vector<std::string> warnings;
        shell::ShellSettings s = shell::ShellSettings::FromJson(nlohmann::json::parse(c.json), warnings);
        EXPECT_EQ(s.room.server, c.server);
        if (c.warning) {
            // Stops here on a wrong count, because the next line would read past the end of an
            // empty vector.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST_F(ShellSettingsTest, ChessClock) {
    struct Case {
        const char* json;
        double seconds;
        const char* warning;
    };
    const Case cases[] = {
        {"{}", 600, nullptr},
        {R"({"chess": {"clockSeconds": 3}})", 3, nullptr},
        {R"({"chess": {"clockSeconds": 0.5}})", 0.5, nullptr},
        {R"({"chess": {"clockSeconds": 0}})", 600,
         "chess.clockSeconds must be a number above 0 and at most 36000"},
        {R"({"chess": {"clockSeconds": "60"}})", 600,
         "chess.clockSeconds must be a number above 0 and at most 36000"},
        {R"({"chess": 60})", 600, "chess must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> warnings;
        shell::ShellSettings s = shell::ShellSettings::FromJson(nlohmann::json::parse(c.json), warnings);
        EXPECT_DOUBLE_EQ(s.chessClockSeconds, c.seconds);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

}  // namespace

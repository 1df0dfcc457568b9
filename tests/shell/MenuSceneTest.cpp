// The menu as a player meets it: the client started on a data directory, driven by scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/AdHandler.h"
#include "client/ClientApp.h"
#include "client/ShellSetup.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/harness/ScriptRunner.h"
#include "platform/shell/ShellState.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

std::string FreshDir(const std::string& name) {
    auto dir = testsupport::ProcessTempDir() / ("bg-menu") / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A client on its own data directory, run the way the headless app runs a script.
struct Client {
    std::unique_ptr<client::ClientApp> app;
    std::ostringstream out;

    explicit Client(const std::string& dataDir) {
        client::ClientOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = dataDir;
        o.quietLog = true;
        app = std::make_unique<client::ClientApp>(o);
        std::string error;
        // This is an EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(app->Init(error)) << error;
        app->engine().LoadSceneNow("MenuScene");
        app->engine().Frame();
    }
    // Gives 0 when the script passed and 1 when an expectation failed. Each call has a new runner
    // but the same client and output, so a later script goes on from the state the earlier one
    // left, and the text adds up in out.
    int Run(const std::string& script) {
        harness::ScriptRunner runner(app->driver(), out);
        client::AddShellCommands(runner);
        std::istringstream in(script);
        return runner.Run(in);
    }
};

// The wait of 16 seconds comes before the close, so the ad has been watched and pays: 5000 and 100
// make 5100. The balance is checked in the profile and also in the text the menu shows.
const char* kWatchVideo = R"(expect-coins 5000
wait 2
tap ShowVideo
wait-active AdNetworkA/AdRewardedVideo 5
wait 16
tap AdNetworkA/AdRewardedVideo/Close
expect-coins 5100
expect-text Profile/Coins 5100
)";

TEST(MenuSceneTest, WatchedVideoRaisesTheBalanceBy100) {
    // The log's memory is shared by the tests of this program, so it is cleared first; a line from
    // an earlier test could otherwise satisfy the check below.
    engine::Log::ClearMemory();
    Client c(FreshDir("watch"));
    EXPECT_EQ(c.Run(kWatchVideo), 0) << c.out.str();
    EXPECT_TRUE(engine::Log::Contains("RewardedVideo ad logged impression."));
}

TEST(MenuSceneTest, VideoClosedAtOnceGrantsNothing) {
    engine::Log::ClearMemory();
    Client c(FreshDir("early"));
    // Closing after half a second comes too early for the reward. The further second gives a late
    // grant time to appear before the balance is checked.
    EXPECT_EQ(c.Run("wait 2\ntap ShowVideo\nwait 0.5\ntap AdNetworkA/AdRewardedVideo/Close\nwait 1\n"
                    "expect-coins 5000\nexpect-log Ad Loading Faild\n"),
              0)
        << c.out.str();
}

TEST(MenuSceneTest, ExpectCoinsReportsWhatItFound) {
    Client c(FreshDir("expect"));
    EXPECT_EQ(c.Run("expect-coins 4999\n"), 1);
    EXPECT_NE(c.out.str().find("expected 4999 coins, found 5000"), std::string::npos) << c.out.str();
    // Empties the collected output, so the next search sees only the text of the second script.
    std::ostringstream().swap(c.out);
    EXPECT_EQ(c.Run("expect-coins lots\n"), 1);
    EXPECT_NE(c.out.str().find("expect-coins needs a whole number, got \"lots\""), std::string::npos)
        << c.out.str();
}

TEST(MenuSceneTest, ProfilePanelShowsTheConfiguredNewProfile) {
    std::string dir = FreshDir("named");
    // The file has to exist before the client is made, since the new profile is set up from it at
    // the start.
    std::ofstream(dir + "/settings.json") << R"({"profile": {"displayName": "Kim", "startCoins": 42}})";
    Client c(dir);
    EXPECT_EQ(c.Run("expect-text Profile/PlayerName Kim\nexpect-text Profile/Coins 42\nexpect-coins 42\n"), 0)
        << c.out.str();
}

TEST(MenuSceneTest, SoundSwitchWritesTheStoredSetting) {
    Client c(FreshDir("sound"));
    engine::Object* sound = c.app->engine().FindPath("Canvas/Sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Get<engine::Image>()->sprite, "sound_on");
    // The object stays the same through both taps and only its sprite changes, so the pointer
    // found above can be used throughout.
    ASSERT_EQ(c.Run("tap Canvas/Sound\n"), 0) << c.out.str();
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    EXPECT_EQ(sound->Get<engine::Image>()->sprite, "sound_off");
    ASSERT_EQ(c.Run("tap Canvas/Sound\n"), 0) << c.out.str();
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "On");
}

TEST(MenuSceneTest, ClearingTheStoredSettingsAsksFirst) {
    Client c(FreshDir("clear"));
    engine::Preferences::SetString("Sfx", "Off");
    ASSERT_EQ(c.Run("load Settings\nexpect-scene Settings\nexpect-active Canvas/ClearConfirm false\n"
                    "tap Canvas/ClearSettings\nexpect-active Canvas/ClearConfirm true\n"
                    "tap Canvas/ClearConfirm/Box/Cancel\nexpect-active Canvas/ClearConfirm false\n"
                    "expect-active Canvas/Cleared false\n"),
              0)
        << c.out.str();
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    ASSERT_EQ(c.Run("tap Canvas/ClearSettings\ntap Canvas/ClearConfirm/Box/Clear\n"
                    "expect-active Canvas/ClearConfirm false\nexpect-active Canvas/Cleared true\n"),
              0)
        << c.out.str();
    EXPECT_FALSE(engine::Preferences::HasKey("Sfx"));
}

TEST(MenuSceneTest, BackKeyAsksBeforeQuitting) {
    Client c(FreshDir("back"));
    // Back opens the question and No closes it. Of the two presses that follow, the first opens it
    // again and the second dismisses it, so back never counts as a yes.
    ASSERT_EQ(
        c.Run("expect-active Canvas/QuitConfirm false\nkey back\nexpect-active Canvas/QuitConfirm true\n"
              "tap Canvas/QuitConfirm/Box/No\nexpect-active Canvas/QuitConfirm false\n"
              "key back\nkey back\nexpect-active Canvas/QuitConfirm false\n"),
        0)
        << c.out.str();
    EXPECT_FALSE(c.app->engine().quitRequested());
    ASSERT_EQ(c.Run("key back\ntap Canvas/QuitConfirm/Box/Yes\n"), 0) << c.out.str();
    EXPECT_TRUE(c.app->engine().quitRequested());
}

TEST(MenuSceneTest, WithAdsOffTheVideoButtonFailsAtOnce) {
    std::string dir = FreshDir("noads");
    std::ofstream(dir + "/settings.json") << R"({"ads": {"enabled": false}})";
    engine::Log::ClearMemory();
    Client c(dir);
    // There is no wait between the tap and the checks, so the failure has to be reported at once
    // and not after a time limit.
    EXPECT_EQ(c.Run("wait 3\ntap ShowVideo\nexpect-active AdNetworkA false\nexpect-coins 5000\n"
                    "expect-log Reward Ad not loaded!\nexpect-log Ad Loading Faild\n"),
              0)
        << c.out.str();
    EXPECT_FALSE(engine::Log::Contains("Banner loaded."));
}

// A real touch, through the engine's hit test, at the centre of an object.
void Touch(engine::Engine& e, const engine::Object& o) {
    const engine::Canvas* canvas = engine::CanvasOf(o);
    ASSERT_NE(canvas, nullptr);
    // The centre is converted from canvas to screen coordinates, so the touch goes to whatever
    // lies on top at that point, which need not be the object passed in.
    engine::Vec2 at = engine::CanvasToScreen(*canvas, engine::RectOf(o).center);
    e.input().PushPointer({engine::PointerEvent::Kind::Down, at});
    // The frame between down and up makes the press and the release arrive in separate frames.
    e.Frame();
    e.input().PushPointer({engine::PointerEvent::Kind::Up, at});
    e.Frame();
}

TEST(MenuSceneTest, VideoOverlayKeepsTouchesOffTheMenu) {
    engine::Log::ClearMemory();
    Client c(FreshDir("touch"));
    engine::Engine& e = c.app->engine();
    e.RunFor(2.0);
    engine::Object* video = e.FindPath("Canvas/ShowVideo");
    ASSERT_NE(video, nullptr);
    Touch(e, *video);
    ASSERT_EQ(c.Run("expect-active AdNetworkA/AdRewardedVideo true\n"), 0) << c.out.str();
    Touch(e, *video);  // under the overlay now
    // If the touch came through, the chess button would leave the menu, which the scene's name
    // below would show.
    Touch(e, *e.FindPath("Canvas/Chess"));
    e.RunFrames(2);
    EXPECT_EQ(e.sceneName(), "MenuScene");
    int asked = 0;
    for (const std::string& line : engine::Log::Lines()) {
        // Each matching line adds one. The first touch accounts for one line, and a second would
        // mean that the covered button had been pressed again.
        asked += line.find("Reward Ad Loadedddd") != std::string::npos;
    }
    EXPECT_EQ(asked, 1);
    ASSERT_NE(e.FindPath("AdNetworkA/AdRewardedVideo/Close"), nullptr);
    Touch(e, *e.FindPath("AdNetworkA/AdRewardedVideo/Close"));
    // An object being destroyed can still be found by its path, so either a missing object or one
    // marked for destruction counts as closed.
    EXPECT_FALSE(e.FindPath("AdNetworkA/AdRewardedVideo") &&
                 !e.FindPath("AdNetworkA/AdRewardedVideo")->destroyPending());
}

// True only for an object that exists, is not about to be destroyed and is active together with
// its parents. Finding the path is not enough, as a closed ad may still be found there.
bool Live(engine::Engine& e, const std::string& path) {
    engine::Object* o = e.FindPath(path);
    return o && !o->destroyPending() && o->activeInHierarchy();
}

void PressBack(engine::Engine& e) {
    e.input().PressBack();
    e.RunFrames(2);
}

// Back while an ad is on screen belongs to the ad: it closes the ad once its close button is offered, and
// does nothing before; the menu's quit question never opens behind an ad.
TEST(MenuSceneTest, BackKeyWhileAnAdIsShownBelongsToTheAd) {
    Client c(FreshDir("adback"));
    engine::Engine& e = c.app->engine();
    ASSERT_EQ(c.Run("wait 2\ntap ShowVideo\nwait-active AdNetworkA/AdRewardedVideo 5\n"), 0) << c.out.str();
    // The rewarded ad can be closed as soon as it is shown, so this first press already ends it.
    PressBack(e);
    EXPECT_FALSE(Live(e, "AdNetworkA/AdRewardedVideo"));
    EXPECT_FALSE(Live(e, "Canvas/QuitConfirm"));

    e.RunFor(2);
    ASSERT_NE(AdHandler::Instance, nullptr);
    // Unlike the rewarded ad, this one appears without its close button, which gives a time in
    // which back must do nothing. After six more seconds the button is there, and the same key
    // closes the ad.
    AdHandler::Instance->ShowInterstitialAd();
    e.Frame();
    ASSERT_TRUE(Live(e, "AdNetworkA/AdInterstitial"));
    ASSERT_FALSE(Live(e, "AdNetworkA/AdInterstitial/Close"));
    PressBack(e);
    EXPECT_TRUE(Live(e, "AdNetworkA/AdInterstitial")) << "no close offered yet: back does nothing";
    EXPECT_FALSE(Live(e, "Canvas/QuitConfirm"));
    e.RunFor(6);
    ASSERT_TRUE(Live(e, "AdNetworkA/AdInterstitial/Close"));
    PressBack(e);
    EXPECT_FALSE(Live(e, "AdNetworkA/AdInterstitial"));
    EXPECT_FALSE(Live(e, "Canvas/QuitConfirm"));
    // With no ad left, back is the menu's again.
    PressBack(e);
    EXPECT_TRUE(Live(e, "Canvas/QuitConfirm"));
    EXPECT_FALSE(e.quitRequested());
}

// The real binary, twice on one data directory: the reward is still there after a restart.
testsupport::RunResult RunClient(const testsupport::TempDir& dir, const std::string& script) {
    // The name is made from the script's hash, so different scripts run in one directory get files
    // of their own.
    const std::string path = dir / ("script-" + std::to_string(std::hash<std::string>{}(script)) + ".txt");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the program reads it.
    std::ofstream(path) << script;
    testsupport::RunOptions options;
    options.mergeOutput = true;
    return testsupport::RunBinary(testsupport::BuiltBinary("boardgames"),
                                  {"--headless", "--seed", "1", "--data-dir", dir / "data", "--script", path},
                                  options);
}

// The profile card: a tap opens the editor; the name and the avatar picked there are stored in the profile
// and are still there after a restart; an empty name is refused with a word, and Cancel or back change
// nothing.
TEST(MenuSceneTest, ProfileCardChangesTheNameAndTheAvatar) {
    testsupport::TempDir dir("bg-profile-card");
    const testsupport::RunResult r =
        RunClient(dir,
                  "tap Canvas/Profile\nexpect-active Canvas/ProfileEditor true\n"
                  "expect-text Canvas/ProfileEditor/Box/NameField Player\n"
                  "type Canvas/ProfileEditor/Box/NameField \"   \"\ntap Canvas/ProfileEditor/Box/Save\n"
                  "expect-text Canvas/ProfileEditor/Box/Message \"Enter a name\"\n"
                  "expect-active Canvas/ProfileEditor true\n"
                  "type Canvas/ProfileEditor/Box/NameField Zoe\ntap Canvas/ProfileEditor/Box/Avatar_7\n"
                  "tap Canvas/ProfileEditor/Box/Save\nexpect-active Canvas/ProfileEditor false\n"
                  "expect-text Profile/PlayerName Zoe\n"
                  "tap Canvas/Profile\ntype Canvas/ProfileEditor/Box/NameField Someone\n"
                  "tap Canvas/ProfileEditor/Box/Cancel\nexpect-text Profile/PlayerName Zoe\n"
                  "tap Canvas/Profile\nkey back\nexpect-active Canvas/ProfileEditor false\n"
                  "expect-active Canvas/QuitConfirm false\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Client c(dir / "data");
    EXPECT_EQ(ShellState::Instance().profile.GetPlayerName(), "Zoe");
    EXPECT_EQ(ShellState::Instance().avatarMy, "avatar_7");
    EXPECT_EQ(c.app->engine().FindPath("Canvas/Profile/Avatar")->Get<engine::Image>()->sprite, "avatar_7");
    EXPECT_EQ(c.Run("expect-text Profile/PlayerName Zoe\n"), 0) << c.out.str();
}

TEST(MenuSceneTest, RewardSurvivesARestartOfTheClient) {
    testsupport::TempDir dir("bg-menu-restart");
    testsupport::RunResult r =
        RunClient(dir,
                  "wait 2\ntap ShowVideo\nwait 17\ntap AdNetworkA/AdRewardedVideo/Close\n"
                  "expect-text Profile/Coins 5100\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // This run watches no video, and a new profile would show 5000, so 5100 can only come from
    // what the first run stored.
    r = RunClient(dir, "expect-text Profile/Coins 5100\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "data/profile.db"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/settings.json"));
}

}  // namespace

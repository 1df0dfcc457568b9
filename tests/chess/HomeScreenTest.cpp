// The chess front ends (home screen, older menus), the effects player, the camera fitting and the name list.
#include <gtest/gtest.h>

#include <map>

#include "chess/CameraSizeHandler.h"
#include "chess/HomeScreenHandler.h"
#include "chess/SFXController.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Image.h"
#include "services/RandomName.h"
#include "tests/chess/ChessSceneFixture.h"

namespace chess_test {
namespace {

using HomeScreenTest = ChessScene;

// Looks the handler up afresh on each call, so no test has to keep a reference across a Load. The
// result is dereferenced with no null test, so a scene holding a handler must be loaded first.
Chess::HomeScreenHandler& Home(engine::Engine& e) {
    return *e.FindFirst<Chess::HomeScreenHandler>();
}

TEST_F(HomeScreenTest, StartStoresSoundOnAndHidesThePanels) {
    // Mode is static and outlives a scene. Setting it to true first means the false expected below
    // can only come from loading the home screen, not from a leftover value.
    Chess::GamePlayManager::Mode = true;
    Load("HomeScreen");
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "On");
    EXPECT_FALSE(Chess::GamePlayManager::Mode);
    for (const char* panel : {"ModeSelection", "CategorySelection", "setting_panel", "ExitPanel"}) {
        EXPECT_FALSE(Shown(panel)) << panel;
    }
    EXPECT_EQ(Home(*engine).Music->sprite, "sound_on");
}

TEST_F(HomeScreenTest, StoredSoundOffShowsTheOffPicture) {
    // Stored before the load, because the scene picks the setting up as it starts. Start must keep
    // an existing "Off" and not replace it with the "On" that the previous test sees stored.
    engine::Preferences::SetString("Sfx", "Off");
    Load("HomeScreen");
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    EXPECT_EQ(Home(*engine).Music->sprite, "sound_off");
    std::string error;
    // Each tap has to flip the stored value and the picture together: Off to On here, then back to
    // Off with the second tap.
    ASSERT_TRUE(driver->Tap("Music", error)) << error;
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "On");
    EXPECT_EQ(Home(*engine).Music->sprite, "sound_on");
    ASSERT_TRUE(driver->Tap("Music", error)) << error;
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
}

// Every Back flips the panel, so its state runs open, closed, open, then No closes it, and one
// more Back is needed to open it again before Yes can be tapped.
TEST_F(HomeScreenTest, BackKeyTogglesTheExitDialog) {
    Load("HomeScreen");
    driver->Back();
    EXPECT_TRUE(Shown("ExitPanel"));
    driver->Back();
    EXPECT_FALSE(Shown("ExitPanel"));
    driver->Back();
    std::string error;
    ASSERT_TRUE(driver->Tap("ExitPanel/No", error)) << error;
    EXPECT_FALSE(Shown("ExitPanel"));
    driver->Back();
    ASSERT_TRUE(driver->Tap("ExitPanel/Yes", error)) << error;
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(HomeScreenTest, LevelsAreDrawnEquallyAndOnlyTheTopOneIsHard) {
    Load("HomeScreen");
    // The key pairs the depth with the hard flag because depth 3 belongs to two levels; counting
    // by depth alone would merge them.
    std::map<std::pair<int, bool>, int> seen;
    const int draws = 900;
    for (int k = 0; k < draws; ++k) {
        // The handler is called directly and no frame runs inside the loop, so the home scene
        // stays loaded for all 900 draws. The scene change shows only after the RunFrames below.
        Home(*engine).PlayBtnClicked();
        seen[{Chess::AI_Script::Depth, Chess::GameManager::isHard}]++;
    }
    // Exactly three keys also rules out a pair such as depth 2 with hard. It has to be an
    // assertion placed before the loop, since seen[level] would insert a missing pair with count
    // 0.
    ASSERT_EQ(seen.size(), 3u);
    for (auto level : {std::pair{2, false}, std::pair{3, false}, std::pair{3, true}}) {
        // Each level is expected 900 / 3 = 300 times, and 240 to 360 passes. The standard
        // deviation of such a count is about 14, so equal odds practically never leave that range.
        EXPECT_NEAR(seen[level], draws / 3, 60) << level.first << " " << level.second;
    }
    EXPECT_FALSE(Chess::GamePlayManager::Mode);
    engine->RunFrames(1);
    EXPECT_EQ(engine->sceneName(), "GamePlay");
}

TEST_F(HomeScreenTest, ButtonsPlayTheClickAndReachTheGame) {
    Load("HomeScreen");
    engine::AudioSource* sfx = Chess::SFXController::audioSource;
    ASSERT_NE(sfx, nullptr);
    std::string error;
    ASSERT_TRUE(driver->Tap("Settings", error)) << error;
    EXPECT_TRUE(Shown("setting_panel"));
    EXPECT_EQ(sfx->lastPlayed, "click_v1");
    ASSERT_TRUE(driver->Tap("setting_panel/Cross", error)) << error;
    EXPECT_FALSE(Shown("setting_panel"));
    // Taken as a baseline because the earlier taps have already raised the count; the checks below
    // compare differences, not totals.
    int clicks = sfx->playCount;
    ASSERT_TRUE(driver->Tap("RateUs", error)) << error;
    EXPECT_TRUE(engine::Log::Contains("Open URL: market://details?id=com.boardgames.collection"));
    EXPECT_EQ(sfx->playCount, clicks + 1);
    // Play vs computer plays the click three times: its own, the mode's and the level's.
    clicks = sfx->playCount;
    Home(*engine).PlayBtnClicked();
    EXPECT_EQ(sfx->playCount, clicks + 3);
    engine->RunFrames(1);
    EXPECT_EQ(engine->sceneName(), "GamePlay");
}

TEST_F(HomeScreenTest, TwoPlayersStartsATwoPlayerGame) {
    // Depth 3 with the hard flag is set up so the last two checks can show that starting a
    // two-player game leaves the stored level alone and changes only Mode.
    Chess::AI_Script::Depth = 3;
    Chess::GameManager::isHard = true;
    Load("HomeScreen");
    std::string error;
    ASSERT_TRUE(driver->Tap("TwoPlayers", error)) << error;
    engine->RunFrames(2);
    EXPECT_EQ(engine->sceneName(), "GamePlay");
    EXPECT_TRUE(Chess::GamePlayManager::Mode);
    EXPECT_EQ(Chess::AI_Script::Depth, 3);
    EXPECT_TRUE(Chess::GameManager::isHard);
}

TEST_F(HomeScreenTest, OlderMenuSetsModeAndLevel) {
    struct Case {
        const char* button;
        int depth;
        bool hard;
    };
    for (Case c : {Case{"Easy", 2, false}, Case{"Medium", 3, false}, Case{"Hard", 3, true}}) {
        Load("GAMEMANAGER");
        // Set to true after the load so that the PlayVsComp tap itself has to clear it.
        Chess::GamePlayManager::Mode = true;
        std::string error;
        ASSERT_TRUE(driver->Tap("PlayVsComp", error)) << error;
        engine->RunFrames(1);
        // An assertion, not an expectation, because the level buttons tapped next belong to this
        // scene.
        ASSERT_EQ(engine->sceneName(), "OPTIONS");
        EXPECT_FALSE(Chess::GamePlayManager::Mode);
        ASSERT_TRUE(driver->Tap(c.button, error)) << error;
        engine->RunFrames(2);
        EXPECT_EQ(engine->sceneName(), "GAMEPLAY") << c.button;
        EXPECT_EQ(Chess::AI_Script::Depth, c.depth) << c.button;
        EXPECT_EQ(Chess::GameManager::isHard, c.hard) << c.button;
        ASSERT_NE(Chess::Board::instance, nullptr);
    }
    Load("GAMEMANAGER");
    std::string error;
    // The last round of the loop left Mode false, so the true expected at the end must come from
    // this tap.
    ASSERT_TRUE(driver->Tap("PlayVsFriend", error)) << error;
    engine->RunFrames(2);
    EXPECT_EQ(engine->sceneName(), "GAMEPLAY");
    EXPECT_TRUE(Chess::GamePlayManager::Mode);
}

// The settings panel: its own sound switch, a game at a chosen level (shown in the game), and clearing the
// stored settings.
TEST_F(HomeScreenTest, SettingsPanelOffersSoundLevelsAndClearing) {
    Load("HomeScreen");
    std::string error;
    ASSERT_TRUE(driver->Tap("Settings", error)) << error;
    ASSERT_TRUE(Shown("setting_panel"));
    ASSERT_TRUE(driver->Tap("setting_panel/SoundSwitch", error)) << error;
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    EXPECT_EQ(Home(*engine).Music->sprite, "sound_off");
    EXPECT_EQ(Home(*engine).settingMusic->sprite, "sound_off");

    // Gives the clearing something to remove; Sfx is already stored by the switch above. All three
    // keys must then be absent, not merely reset to a default.
    engine::Preferences::SetInt("2P", 0);
    engine::Preferences::SetInt("NoAd", 1);
    ASSERT_TRUE(driver->Tap("setting_panel/ClearSettings", error)) << error;
    for (const char* key : {"Sfx", "2P", "NoAd"}) {
        EXPECT_FALSE(engine::Preferences::HasKey(key)) << key;
    }
    EXPECT_EQ(Home(*engine).Music->sprite, "sound_on") << "a missing switch counts as on";
    EXPECT_EQ(Home(*engine).settingMusic->sprite, "sound_on");

    struct Case {
        const char* button;
        int depth;
        bool hard;
    };
    for (Case c : {Case{"Easy", 2, false}, Case{"Medium", 3, false}, Case{"Hard", 3, true}}) {
        // The previous round ended in the game scene, so the home screen and its panel must be
        // loaded again for each level.
        Load("HomeScreen");
        ASSERT_TRUE(driver->Tap("Settings", error)) << error;
        ASSERT_TRUE(driver->Tap(std::string("setting_panel/") + c.button, error)) << error;
        engine->RunFrames(2);
        ASSERT_EQ(engine->sceneName(), "GAMEPLAY") << c.button;
        EXPECT_FALSE(Chess::GamePlayManager::Mode);
        EXPECT_EQ(Chess::AI_Script::Depth, c.depth) << c.button;
        EXPECT_EQ(Chess::GameManager::isHard, c.hard) << c.button;
        // The two escaped bytes are the UTF-8 form of the middle dot, so the first round expects
        // "Computer · Easy". The label repeats the button's name exactly.
        EXPECT_EQ(Text("p2Label"), std::string("Computer \xC2\xB7 ") + c.button);
    }
}

TEST_F(HomeScreenTest, OneEffectsPlayerLivesAcrossScenes) {
    Load("HomeScreen");
    Chess::SFXController* first = Chess::SFXController::instance;
    ASSERT_NE(first, nullptr);
    // The first player came with the home screen, so the pointer must survive this change of
    // scene, and loading the home screen again below must not leave a second one.
    Load("GamePlay");
    EXPECT_EQ(Chess::SFXController::instance, first);
    EXPECT_EQ(engine->FindAll<Chess::SFXController>().size(), 1u);
    EXPECT_EQ(Chess::SFXController::audioSource, first->object().Get<engine::AudioSource>());
    Load("HomeScreen");
    EXPECT_EQ(engine->FindAll<Chess::SFXController>().size(), 1u);
}

TEST_F(HomeScreenTest, CameraFitsTheBoardPicture) {
    struct Case {
        float w, h, ratio, size;
    };
    // The ratio is screen width over height, and the size is half the visible height. Each
    // expected size is the larger of h / 2 and w / 2 / ratio. For 9x6 at 0.75 that is 3 against 6,
    // giving 6; for 8x8 at 1.5 it is 4 against about 2.67, giving 4.
    for (Case c : {Case{8, 8, 1.5f, 4}, Case{8, 8, 1.0f, 4}, Case{8, 8, 0.5f, 8}, Case{9, 6, 0.75f, 6}}) {
        EXPECT_FLOAT_EQ(Chess::CameraSizeHandler::FittedSize(c.w, c.h, c.ratio), c.size)
            << c.w << "x" << c.h << " on " << c.ratio;
    }
    // The game scene on a portrait screen: the board's width fills the screen's width.
    Load("GamePlay");
    engine::Camera* camera = engine->mainCamera();
    ASSERT_NE(camera, nullptr);
    // With a board 9 units wide and a ratio of 0.5625, this comes to 4.5 / 0.5625 = 8.
    EXPECT_NEAR(camera->orthographicSize, 9.0f / 2 / (1080.f / 1920.f), 1e-3);
}

TEST(RandomNameTest, SplitsLinesAndDrawsDistinctNames) {
    using V = std::vector<std::string>;
    // A final line break yields an empty last entry; it is kept, not dropped.
    EXPECT_EQ(RandomName::SplitLines("a\nb\n"), (V{"a", "b", ""}));
    EXPECT_EQ(RandomName::SplitLines("solo"), (V{"solo"}));
    RandomName names;
    names.nameList = {"Ann", "Bo", "Cy", "Di", "Ed"};
    // A fixed seed makes the draw repeatable.
    engine::Random::Seed(3);
    V three = names.GetNames(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_NE(three[0], three[1]);
    EXPECT_NE(three[1], three[2]);
    EXPECT_NE(three[0], three[2]);
    // Zero and negative counts both give an empty list.
    EXPECT_TRUE(names.GetNames(0).empty());
    EXPECT_TRUE(names.GetNames(-2).empty());
    // More than the list holds: every distinct name once, and it returns.
    names.nameList = {"Ann", "Ann", "Bo"};
    EXPECT_EQ(names.GetNames(3).size(), 2u);
}

}  // namespace
}  // namespace chess_test

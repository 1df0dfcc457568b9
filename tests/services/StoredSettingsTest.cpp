#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/shell/MenuScreen.h"
#include "platform/shell/SoundSetting.h"
#include "services/ClearPlayerPrefs.h"
#include "services/QuitOnEscapeOrBack.h"
#include "services/StoredSettings.h"
#include "tests/support/TempDir.h"

namespace {

class StoredSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        auto dir = testsupport::ProcessTempDir() / ("bg-services");
        std::filesystem::create_directories(dir);
        path = (dir / "prefs.json").string();
        engine::Preferences::Open(path);
        engine::Preferences::DeleteAll();
    }
    std::string path;
};

// The one reading of the sound switch that the menu, the chess screens and the chess sound player share.
TEST_F(StoredSettingsTest, SoundIsOffOnlyWhenTheKeyHoldsExactlyOff) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool on;
    };
    // Sound is on by default, and only the exact text "Off" turns it off. A stored number 0 is not
    // that text, so it leaves the sound on as "off" in lower case does.
    const Case cases[] = {
        {"missing", [] {}, true},
        {"On", [] { engine::Preferences::SetString(StoredSettings::Sfx, "On"); }, true},
        {"Off", [] { engine::Preferences::SetString(StoredSettings::Sfx, "Off"); }, false},
        {"lower case off", [] { engine::Preferences::SetString(StoredSettings::Sfx, "off"); }, true},
        {"a number", [] { engine::Preferences::SetInt(StoredSettings::Sfx, 0); }, true},
    };
    for (const Case& c : cases) {
        // Each case begins without the key, so the value stored by the case before cannot show
        // through.
        engine::Preferences::DeleteAll();
        c.store();
        EXPECT_EQ(shell::SoundOn(), c.on) << c.name;
        EXPECT_EQ(shell::MenuScreen::SoundOn(), c.on) << c.name;
    }
    shell::SetSound(false);
    EXPECT_FALSE(shell::SoundOn());
    engine::Preferences::Open(path);  // saved at once
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    shell::SetSound(true);
    EXPECT_TRUE(shell::SoundOn());
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "On");
}

TEST_F(StoredSettingsTest, ClearErasesEveryKeyTheShellsToo) {
    engine::Preferences::SetString("Sfx", "Off");
    engine::Preferences::SetInt("2P", 0);
    engine::Preferences::SetInt("NoAd", 1);
    engine::Preferences::SetFloat("newVersion", 2.5f);
    engine::Preferences::SetString("shellLanguage", "fr");
    engine::Engine e;
    auto* clearer = e.CreateObject("ResetButton")->Add<ClearPlayerPrefs>();
    // The method is called by its name, and the test stops here if the component does not answer
    // to it.
    ASSERT_TRUE(clearer->CallMethod("clear"));
    for (const char* key : {"Sfx", "2P", "NoAd", "newVersion", "shellLanguage"}) {
        EXPECT_FALSE(engine::Preferences::HasKey(key)) << key;
    }
    EXPECT_TRUE(shell::SoundOn());
    EXPECT_EQ(engine::Preferences::GetInt(StoredSettings::NoAd, 0), 0) << "a missing NoAd means ads on";
    // Reads the file again, so the check covers what was saved and not just the values in memory.
    engine::Preferences::Open(path);
    EXPECT_FALSE(engine::Preferences::HasKey("Sfx"));
}

TEST(QuitOnEscapeOrBackTest, QuitsInTheFrameTheBackKeyGoesDown) {
    engine::Engine e;
    e.CreateObject("Quitter")->Add<QuitOnEscapeOrBack>();
    // Three frames without a key show that the component does not quit by itself.
    e.RunFrames(3);
    EXPECT_FALSE(e.quitRequested());
    // The press only takes effect in the frame that follows, and that one frame must be enough.
    e.input().PressBack();
    e.Frame();
    EXPECT_TRUE(e.quitRequested());
}

}  // namespace

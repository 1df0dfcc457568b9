#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "services/ClearPlayerPrefs.h"
#include "services/QuitOnEscapeOrBack.h"
#include "services/StoredSettings.h"

namespace {

class StoredSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        auto dir = std::filesystem::temp_directory_path() / ("bg-services-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "prefs.json").string();
        engine::Preferences::Open(path);
        engine::Preferences::DeleteAll();
    }
    std::string path;
};

TEST_F(StoredSettingsTest, SoundIsOffOnlyWhenTheKeyHoldsOff) {
    EXPECT_TRUE(StoredSettings::SoundOn());  // missing
    engine::Preferences::SetString(StoredSettings::Sfx, "On");
    EXPECT_TRUE(StoredSettings::SoundOn());
    engine::Preferences::SetString(StoredSettings::Sfx, "off");
    EXPECT_TRUE(StoredSettings::SoundOn()) << "only the exact text switches it off";
    StoredSettings::SetSound(false);
    EXPECT_FALSE(StoredSettings::SoundOn());
    engine::Preferences::Open(path);  // saved at once
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
}

TEST_F(StoredSettingsTest, ClearErasesEveryKeyTheShellsToo) {
    engine::Preferences::SetString("Sfx", "Off");
    engine::Preferences::SetInt("2P", 0);
    engine::Preferences::SetInt("NoAd", 1);
    engine::Preferences::SetFloat("newVersion", 2.5f);
    engine::Preferences::SetString("shellLanguage", "fr");
    engine::Engine e;
    auto* clearer = e.CreateObject("ResetButton")->Add<ClearPlayerPrefs>();
    ASSERT_TRUE(clearer->CallMethod("clear"));
    for (const char* key : {"Sfx", "2P", "NoAd", "newVersion", "shellLanguage"}) {
        EXPECT_FALSE(engine::Preferences::HasKey(key)) << key;
    }
    EXPECT_TRUE(StoredSettings::SoundOn());
    EXPECT_EQ(engine::Preferences::GetInt(StoredSettings::NoAd, 0), 0) << "a missing NoAd means ads on";
    engine::Preferences::Open(path);
    EXPECT_FALSE(engine::Preferences::HasKey("Sfx"));
}

TEST(QuitOnEscapeOrBackTest, QuitsInTheFrameTheBackKeyGoesDown) {
    engine::Engine e;
    e.CreateObject("Quitter")->Add<QuitOnEscapeOrBack>();
    e.RunFrames(3);
    EXPECT_FALSE(e.quitRequested());
    e.input().PressBack();
    e.Frame();
    EXPECT_TRUE(e.quitRequested());
}

}  // namespace

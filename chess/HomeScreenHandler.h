#pragma once

#include <array>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Image;
class Object;
}  // namespace engine

namespace Chess {

// The chess home screen: a game against the computer at a level drawn at random, a game of two players on
// one device, settings, the sound switch, the store page and the exit dialog (also on the back key).
class HomeScreenHandler : public engine::Component {
public:
    engine::Object* ModeSelection = nullptr;
    engine::Object* CategorySelection = nullptr;
    engine::Object* setting_panel = nullptr;
    engine::Object* ExitPanel = nullptr;
    engine::Image* Music = nullptr;
    // The settings panel's own sound switch, showing the same state as Music (scene data, optional).
    engine::Image* settingMusic = nullptr;
    std::string MusicOn = "sound_on", MusicOff = "sound_off";
    std::string storeLinkPrefix;
    std::string packageIdentifier;

    // Each level appears three times among nine entries.
    static constexpr std::array<int, 9> kLevels = {1, 2, 3, 1, 3, 2, 1, 2, 3};

    HomeScreenHandler();

    void PlayBtnClicked();
    void vsComputerClicked();
    void LocalPlayerClicked();
    void CategoryClicked(engine::Object* category = nullptr);
    void CrossBtnClicked();
    void RateUs();
    void SettingClicked();
    void NoBtnClicked();
    void YesBtnClicked();
    void MusicClicked();
    // Shows the stored sound state on both sound switches (after the settings were cleared, say).
    void ShowSoundState();

    // Sets the computer's depth and the hard flag for a level 1, 2 or 3.
    static void ApplyLevel(int level);
    // The level the computer plays at now, in words: "Easy", "Medium" or "Hard".
    static const char* LevelName();

    const char* TypeName() const override { return "HomeScreenHandler"; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace Chess

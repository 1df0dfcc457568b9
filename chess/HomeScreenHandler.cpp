/*
 * Turns button presses on the home screen into game settings and scene changes. The constructor
 * binds each handler to a name, OnCreate asks for the needed scene objects, and OnStart hides the
 * panels and brings the sound pictures in line with the stored setting. A game against the
 * computer runs from PlayBtnClicked through vsComputerClicked to CategoryClicked, which draws the
 * level. The choices travel to the next scene in static fields of GamePlayManager, AI_Script and
 * GameManager, so they must be set before LoadScene.
 */
#include "chess/HomeScreenHandler.h"

#include "chess/AI_Script.h"
#include "chess/GameManager.h"
#include "chess/GamePlayManager.h"
#include "chess/SFXController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "platform/shell/BackKey.h"
#include "platform/shell/SoundSetting.h"
#include "services/StoredSettings.h"

namespace Chess {

namespace {
void Show(engine::Object* o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}
}  // namespace

HomeScreenHandler::HomeScreenHandler() {
    RegisterMethod("PlayBtnClicked", [this] { PlayBtnClicked(); });
    RegisterMethod("vsComputerClicked", [this] { vsComputerClicked(); });
    RegisterMethod("LocalPlayerClicked", [this] { LocalPlayerClicked(); });
    // Called without an argument, so the handler gets its default nullptr; it ignores the
    // parameter.
    RegisterMethod("CategoryClicked", [this] { CategoryClicked(); });
    RegisterMethod("CrossBtnClicked", [this] { CrossBtnClicked(); });
    RegisterMethod("RateUs", [this] { RateUs(); });
    RegisterMethod("SettingClicked", [this] { SettingClicked(); });
    RegisterMethod("NoBtnClicked", [this] { NoBtnClicked(); });
    RegisterMethod("YesBtnClicked", [this] { YesBtnClicked(); });
    RegisterMethod("MusicClicked", [this] { MusicClicked(); });
}

void HomeScreenHandler::OnCreate() {
    engine::Wiring::Require(*this, ModeSelection, "ModeSelection");
    engine::Wiring::Require(*this, CategorySelection, "CategorySelection");
    engine::Wiring::Require(*this, setting_panel, "setting_panel");
    engine::Wiring::Require(*this, ExitPanel, "ExitPanel");
    engine::Wiring::Require(*this, Music, "Music");
}

void HomeScreenHandler::OnStart() {
    // With no stored setting, sound is switched on first, because ShowSoundState below reads the
    // state back to choose the picture.
    if (!engine::Preferences::HasKey(StoredSettings::Sfx)) {
        if (Music)
            Music->sprite = MusicOn;
        shell::SetSound(true);
    }
    ShowSoundState();
    GamePlayManager::Mode = false;
    Show(ModeSelection, false);
    Show(ExitPanel, false);
    Show(setting_panel, false);
    Show(CategorySelection, false);
}

void HomeScreenHandler::OnUpdate() {
    // The back key toggles the dialog, so a second press closes it again. Without a panel the key
    // is not queried here.
    if (ExitPanel && shell::BackPressedForScreen(engine())) {
        ExitPanel->SetActive(!ExitPanel->activeSelf());
    }
}

void HomeScreenHandler::PlayBtnClicked() {
    SFXController::PlaySound("Click");
    Show(CategorySelection, false);
    vsComputerClicked();
}

void HomeScreenHandler::vsComputerClicked() {
    SFXController::PlaySound("Click");
    GamePlayManager::Mode = false;
    CategoryClicked(nullptr);
}

void HomeScreenHandler::ApplyLevel(int level) {
    // Levels 2 and 3 share depth 3 and differ only in the hard flag; any value other than 2 or 3
    // is treated as level 1.
    if (level == 3) {
        AI_Script::Depth = 3;
        GameManager::isHard = true;
    } else if (level == 2) {
        AI_Script::Depth = 3;
        GameManager::isHard = false;
    } else {
        AI_Script::Depth = 2;
        GameManager::isHard = false;
    }
}

const char* HomeScreenHandler::LevelName() {
    // Reverses ApplyLevel: depth 2 is "Easy" whatever the flag says, while depth 3 with isHard
    // false gives "Medium".
    if (AI_Script::Depth <= 2) {
        return "Easy";
    }
    return GameManager::isHard ? "Hard" : "Medium";
}

void HomeScreenHandler::CategoryClicked(engine::Object* /*category*/) {
    SFXController::PlaySound("Click");
    // The indexes of kLevels run from 0 to 8, so this relies on Range excluding its upper bound.
    ApplyLevel(kLevels[engine::Random::Range(0, 9)]);
    engine().LoadScene("GamePlay");
}

void HomeScreenHandler::LocalPlayerClicked() {
    SFXController::PlaySound("Click");
    GamePlayManager::Mode = true;
    Show(CategorySelection, false);
    Show(ModeSelection, false);
    engine().LoadScene("GamePlay");
}

void HomeScreenHandler::CrossBtnClicked() {
    SFXController::PlaySound("Click");
    Show(CategorySelection, false);
    Show(ModeSelection, false);
    Show(setting_panel, false);
    Show(ExitPanel, false);
}

void HomeScreenHandler::RateUs() {
    SFXController::PlaySound("Click");
    engine().OpenURL(storeLinkPrefix + packageIdentifier);
}

void HomeScreenHandler::SettingClicked() {
    SFXController::PlaySound("Click");
    Show(setting_panel, true);
}

void HomeScreenHandler::NoBtnClicked() {
    SFXController::PlaySound("Click");
    Show(ExitPanel, false);
}

void HomeScreenHandler::YesBtnClicked() {
    SFXController::PlaySound("Click");
    engine().Quit();
}

void HomeScreenHandler::MusicClicked() {
    // The click comes before the switch, so it is heard when sound is being turned off but not
    // when it is being turned on.
    SFXController::PlaySound("Click");
    const bool on = !shell::SoundOn();
    if (Music)
        Music->sprite = on ? MusicOn : MusicOff;
    shell::SetSound(on);
    ShowSoundState();
}

void HomeScreenHandler::ShowSoundState() {
    const std::string& picture = shell::SoundOn() ? MusicOn : MusicOff;
    // settingMusic is not among the objects OnCreate requires, so either pointer may be null and
    // is skipped.
    for (engine::Image* image : {Music, settingMusic}) {
        if (image)
            image->sprite = picture;
    }
}

}  // namespace Chess

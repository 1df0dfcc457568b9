#include "platform/shell/MenuScreen.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Text.h"
#include "platform/shell/ShellState.h"

namespace shell {

namespace {
constexpr const char* kSfx = "Sfx";  // shared with the chess sounds: silent only when it holds "Off"
}

MenuScreen::MenuScreen() {
    RegisterMethod("ToggleSound", [this] { ToggleSound(); });
    RegisterMethod("AskQuit", [this] { AskQuit(); });
    RegisterMethod("ConfirmQuit", [this] { ConfirmQuit(); });
    RegisterMethod("CancelQuit", [this] { CancelQuit(); });
}

bool MenuScreen::SoundOn() {
    return !(engine::Preferences::HasKey(kSfx) && engine::Preferences::GetString(kSfx) == "Off");
}

void MenuScreen::OnStart() {
    ShellState& state = ShellState::Instance();
    if (nameText) {
        nameText->text = state.profile.GetPlayerName();
    }
    if (avatarImage && !state.avatarMy.empty()) {
        avatarImage->sprite = state.avatarMy;
    }
    if (quitConfirm) {
        quitConfirm->SetActive(false);
    }
    Refresh();
}

void MenuScreen::OnUpdate() {
    if (engine().input().BackPressed()) {
        if (quitConfirm && quitConfirm->activeSelf()) {
            CancelQuit();
        } else {
            AskQuit();
        }
    }
    Refresh();
}

void MenuScreen::Refresh() {
    const int64_t coins = ShellState::Instance().profile.GetCoins();
    if (coinsText && coins != shownCoins_) {
        coinsText->text = std::to_string(coins);
        shownCoins_ = coins;
    }
    if (soundImage) {
        soundImage->sprite = SoundOn() ? "sound_on" : "sound_off";
    }
    if (connectionText) {
        connectionText->text = ShellState::Instance().profile.ConnectionLine();
    }
}

void MenuScreen::ToggleSound() {
    // The store writes its file on every change: that is the save a sound switch needs.
    engine::Preferences::SetString(kSfx, SoundOn() ? "Off" : "On");
    Refresh();
}

void MenuScreen::AskQuit() {
    if (quitConfirm) {
        quitConfirm->SetActive(true);
    } else {
        ConfirmQuit();
    }
}

void MenuScreen::ConfirmQuit() {
    engine::Log::Info("Quit from the menu");
    engine().Quit();
}

void MenuScreen::CancelQuit() {
    if (quitConfirm) {
        quitConfirm->SetActive(false);
    }
}

void MenuScreen::DumpFields(nlohmann::json& out) const {
    out["coins"] = ShellState::Instance().profile.GetCoins();
    out["sound"] = SoundOn();
    out["quitConfirm"] = quitConfirm && quitConfirm->activeSelf();
}

}  // namespace shell

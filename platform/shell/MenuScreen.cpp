#include "platform/shell/MenuScreen.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/shell/BackKey.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/SoundSetting.h"

namespace shell {

MenuScreen::MenuScreen() {
    RegisterMethod("ToggleSound", [this] { ToggleSound(); });
    RegisterMethod("AskQuit", [this] { AskQuit(); });
    RegisterMethod("ConfirmQuit", [this] { ConfirmQuit(); });
    RegisterMethod("CancelQuit", [this] { CancelQuit(); });
}

bool MenuScreen::SoundOn() {
    return shell::SoundOn();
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
    if (shell::BackPressedForScreen(engine())) {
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
}

void MenuScreen::ToggleSound() {
    SetSound(!SoundOn());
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

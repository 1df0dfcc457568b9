#include "platform/shell/MenuScreen.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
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
    RegisterMethod("OpenProfile", [this] { OpenProfile(); });
    RegisterMethod("SaveProfile", [this] { SaveProfile(); });
    RegisterMethod("CloseProfile", [this] { CloseProfile(); });
}

bool MenuScreen::SoundOn() {
    // The qualifier picks the free function; a bare SoundOn() here would call this method again
    // without end.
    return shell::SoundOn();
}

void MenuScreen::OnStart() {
    ShellState& state = ShellState::Instance();
    // Coins can change outside this client's requests (a cash-out the operator refused gives them back).
    state.profile.Refresh();
    if (nameText) {
        nameText->text = state.profile.GetPlayerName();
    }
    if (avatarImage && !state.avatarMy.empty()) {
        avatarImage->sprite = state.avatarMy;
    }
    if (quitConfirm) {
        quitConfirm->SetActive(false);
    }
    if (profileEditor) {
        profileEditor->SetActive(false);
    }
    Refresh();
}

void MenuScreen::OnUpdate() {
    if (shell::BackPressedForScreen(engine())) {
        // One press undoes one layer: the editor closes first, then the quit question, and the
        // question opens only when neither is up.
        if (profileEditor && profileEditor->activeSelf()) {
            CloseProfile();
        } else if (quitConfirm && quitConfirm->activeSelf()) {
            CancelQuit();
        } else {
            AskQuit();
        }
    }
    Refresh();
}

void MenuScreen::Refresh() {
    const int64_t coins = ShellState::Instance().profile.GetCoins();
    // shownCoins_ starts at -1, so a first balance of 0 still counts as a change and is written.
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
    SetSound(!SoundOn());
    Refresh();
}

void MenuScreen::AskQuit() {
    // With no dialog wired, the menu quits at once.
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

void MenuScreen::OpenProfile() {
    if (!profileEditor) {
        return;
    }
    ShellState& state = ShellState::Instance();
    if (nameField) {
        nameField->SetText(state.profile.GetPlayerName());
    }
    if (editorMessage) {
        editorMessage->text.clear();
    }
    // The editor works on a copy, so a cancelled edit leaves avatarMy as it was.
    picked_ = state.avatarMy;
    ShowPicked();
    profileEditor->SetActive(true);
}

void MenuScreen::PickAvatar(int index) {
    if (index >= 0 && index < static_cast<int>(avatarChoices.size()) && avatarChoices[index]) {
        picked_ = avatarChoices[index]->sprite;
        ShowPicked();
    }
}

void MenuScreen::ShowPicked() {
    for (engine::Image* choice : avatarChoices) {
        if (choice) {
            // Matching is by sprite name, so when picked_ matches none, every choice is dimmed.
            choice->color.a = choice->sprite == picked_ ? 1.f : 0.4f;
        }
    }
}

void MenuScreen::SaveProfile() {
    std::string name = nameField ? nameField->text : std::string();
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    // Spaces and tabs are cut from both ends: in "  Ann " first is 2 and last is 4, so substr(2,
    // 3) gives "Ann". A name of blanks alone gives npos, on which substr would throw.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty()) {
        if (editorMessage) {
            editorMessage->text = "Enter a name";
        }
        return;
    }
    ShellState& state = ShellState::Instance();
    state.nameMy = name;
    if (!picked_.empty()) {
        state.avatarMy = picked_;
    }
    // avatarMy is set before this call, so the request carries the new pick, or the old avatar
    // when nothing was picked.
    state.profile.UpdateUserData({{"PlayerName", name}, {"Avatar", state.avatarMy}});
    if (nameText) {
        nameText->text = name;
    }
    if (avatarImage) {
        avatarImage->sprite = state.avatarMy;
    }
    engine::Log::Info("Profile changed: " + name + ", " + state.avatarMy);
    CloseProfile();
}

void MenuScreen::CloseProfile() {
    if (nameField) {
        nameField->focused = false;
    }
    if (profileEditor) {
        profileEditor->SetActive(false);
    }
}

void MenuScreen::DumpFields(nlohmann::json& out) const {
    out["coins"] = ShellState::Instance().profile.GetCoins();
    out["sound"] = SoundOn();
    out["quitConfirm"] = quitConfirm && quitConfirm->activeSelf();
}

}  // namespace shell

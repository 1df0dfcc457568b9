#include "services/SettingsScreen.h"

#include "platform/backend/Services.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/SoundSetting.h"
#include "services/ClearPlayerPrefs.h"
#include "services/StoredSettings.h"

SettingsScreen::SettingsScreen() {
    RegisterMethod("ToggleSound", [this] { ToggleSound(); });
    RegisterMethod("AskToClear", [this] { AskToClear(); });
    RegisterMethod("ClearStoredSettings", [this] { ClearStoredSettings(); });
    RegisterMethod("CancelClear", [this] { CancelClear(); });
}

void SettingsScreen::OnCreate() {
    engine::Wiring::Require(*this, soundLabel, "soundLabel");
    engine::Wiring::Require(*this, addressText, "addressText");
    engine::Wiring::Require(*this, clearConfirm, "clearConfirm");
    if (clearedNotice) {
        clearedNotice->SetActive(false);
    }
    if (clearConfirm) {
        clearConfirm->SetActive(false);
    }
}

void SettingsScreen::AskToClear() {
    if (clearedNotice) {
        clearedNotice->SetActive(false);
    }
    if (clearConfirm) {
        clearConfirm->SetActive(true);
    }
}

void SettingsScreen::CancelClear() {
    if (clearConfirm) {
        clearConfirm->SetActive(false);
    }
}

void SettingsScreen::ToggleSound() {
    shell::SetSound(!shell::SoundOn());
}

void SettingsScreen::ClearStoredSettings() {
    CancelClear();
    if (auto* clear = engine::Wiring::FindFirst<ClearPlayerPrefs>(*this)) {
        clear->clear();
    }
    if (clearedNotice) {
        clearedNotice->SetActive(true);
    }
}

void SettingsScreen::OnUpdate() {
    if (soundLabel) {
        if (auto* t = soundLabel->Get<engine::Text>()) {
            t->text = shell::SoundOn() ? "Sound: On" : "Sound: Off";
        }
    }
    if (addressText) {
        if (auto* t = addressText->Get<engine::Text>()) {
            const auto& session = backendclient::CurrentSession();
            const std::string url = session ? session->baseUrl() : "";
            // "embedded:" is shown as "on this device"; a real address appears unchanged, with the
            // profile's connection line below it.
            t->text =
                "Game backend: " + (url.empty() || url == "embedded:" ? std::string("on this device") : url) +
                "\n" + ShellState::Instance().profile.ConnectionLine();
        }
    }
}

#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Object;
}

// The settings screen: the sound switch, clearing the stored settings (through ClearPlayerPrefs) and where
// the profile and its services live.
class SettingsScreen : public engine::Component {
public:
    engine::Object* soundLabel = nullptr;     // its Text says "Sound: On" or "Sound: Off"
    engine::Object* addressText = nullptr;    // the backend's address and its connection line
    engine::Object* clearedNotice = nullptr;  // shown after the stored settings were cleared
    engine::Object* clearConfirm = nullptr;   // asks before the stored settings go

    SettingsScreen();
    void ToggleSound();
    // Clearing asks first: AskToClear opens the question, ClearStoredSettings (its Clear) clears, CancelClear
    // closes it.
    void AskToClear();
    void ClearStoredSettings();
    void CancelClear();
    const char* TypeName() const override { return "SettingsScreen"; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

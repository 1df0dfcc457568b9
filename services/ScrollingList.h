#pragma once

#include "platform/engine/Component.h"

// A list that stacks its children top down, one row every `rowHeight` units, and scrolls with a drag; rows
// outside its rectangle are hidden.
class ScrollingList : public engine::Component {
public:
    float rowHeight = 90;
    float scroll = 0;  // units scrolled down from the top

    const char* TypeName() const override { return "ScrollingList"; }
    void OnDrag(const engine::Pointer& where) override;
    void OnDragBegin(const engine::Pointer& where) override;

protected:
    void OnLateUpdate() override;

private:
    float lastY_ = 0;
};

// Shows the player's live coin balance in a text on the same object.
class CoinsLabel : public engine::Component {
public:
    const char* TypeName() const override { return "CoinsLabel"; }

protected:
    void OnUpdate() override;
};

// The settings screen: the sound switch, clearing the stored settings (through ClearPlayerPrefs) and where
// the profile and its services live.
class SettingsScreen : public engine::Component {
public:
    engine::Object* soundLabel = nullptr;     // its Text says "Sound: On" or "Sound: Off"
    engine::Object* addressText = nullptr;    // the backend's address and its connection line
    engine::Object* clearedNotice = nullptr;  // shown after the stored settings were cleared

    SettingsScreen();
    void ToggleSound();
    void ClearStoredSettings();
    const char* TypeName() const override { return "SettingsScreen"; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

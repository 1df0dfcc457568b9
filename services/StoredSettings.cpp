#include "services/StoredSettings.h"

#include "platform/engine/Preferences.h"

namespace StoredSettings {

bool SoundOn() {
    return !(engine::Preferences::HasKey(Sfx) && engine::Preferences::GetString(Sfx) == "Off");
}

void SetSound(bool on) {
    // The store writes its file on every change, which is the explicit save a sound switch needs.
    engine::Preferences::SetString(Sfx, on ? "On" : "Off");
}

}  // namespace StoredSettings

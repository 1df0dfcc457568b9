#include "platform/shell/SoundSetting.h"

#include "platform/engine/Preferences.h"

namespace shell {

bool SoundOn() {
    return !(engine::Preferences::HasKey(kSfxKey) && engine::Preferences::GetString(kSfxKey) == "Off");
}

void SetSound(bool on) {
    // The store writes its file on every change, which is the explicit save a sound switch needs.
    engine::Preferences::SetString(kSfxKey, on ? "On" : "Off");
}

}  // namespace shell

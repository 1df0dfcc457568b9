#pragma once

#include "platform/shell/SoundSetting.h"

// Keys of the preference store that the games share.
namespace StoredSettings {

inline constexpr const char* Sfx = shell::kSfxKey;  // string "On" / "Off"; read through shell::SoundOn()
inline constexpr const char* TwoPlayer = "2P";      // int 0 / 1; created as 1 by the offline selection
inline constexpr const char* NoAd = "NoAd";  // int; not 0 switches the chess banner and interstitial off
inline constexpr const char* NewVersion = "newVersion";  // float; the latest version known

}  // namespace StoredSettings

#pragma once

// Keys of the preference store that the games share.
namespace StoredSettings {

inline constexpr const char* Sfx = "Sfx";       // string "On" / "Off"; missing counts as on
inline constexpr const char* TwoPlayer = "2P";  // int 0 / 1; created as 1 by the offline selection
inline constexpr const char* NoAd = "NoAd";     // int; not 0 switches the chess banner and interstitial off
inline constexpr const char* NewVersion = "newVersion";  // float; the latest version known

// Chess sounds are silent only when "Sfx" exists and holds "Off".
bool SoundOn();
// Writes "Sfx" and saves the store at once.
void SetSound(bool on);

}  // namespace StoredSettings

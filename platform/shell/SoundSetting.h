#pragma once

namespace shell {

// The stored sound switch, shared by the menu and the chess screens: "Sfx" holds "On" or "Off", and sound is
// off only when the key exists and holds exactly "Off" (a missing key counts as on).
inline constexpr const char* kSfxKey = "Sfx";

bool SoundOn();
// Writes the switch; the store saves it at once.
void SetSound(bool on);

}  // namespace shell

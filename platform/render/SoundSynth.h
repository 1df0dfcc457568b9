#pragma once

// Synthesised sound clips: every sound of the games is made by code from its clip name (additive and
// FM voices with envelopes), so no audio files ship with the app.
//
// Clips: "dice" (die rattle), "step" (token hop), "ladder" (rising arpeggio), "snakeBite" (hiss and
// bite), "walk" (chess piece slide), "kill" (capture knock), "tick" (countdown tick), "click_v1" (UI
// click), "Check" (alert chime), "CheckMate" (dramatic chord), "KingWouldCheck" (soft error buzz),
// "win" (fanfare), "coins" (coin clink), "menu_music" (a loop of about 13 s that starts and ends at
// silence, so it repeats without a click).

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// Mono 16-bit PCM at the sample rate; empty for an unknown name or a rate outside 8000..192000.
std::vector<int16_t> SynthesizeClip(const std::string& name, int sampleRate = 44100);
std::vector<std::string> ClipNames();

// Writes a mono 16-bit PCM WAV file; false (with nothing half written left behind) on failure.
bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int sampleRate);

}  // namespace render

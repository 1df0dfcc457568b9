#include "platform/render/SoundSynth.h"

namespace render {

std::vector<int16_t> SynthesizeClip(const std::string&, int) { return {}; }
std::vector<std::string> ClipNames() { return {}; }
bool WriteWav(const std::string&, const std::vector<int16_t>&, int) { return false; }

}  // namespace render

#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

constexpr int kAvatarCount = 16;

// A friendly animal face in a round frame; each index (0..15) is a different animal.
Canvas DrawAvatar(int index);

}  // namespace render::art

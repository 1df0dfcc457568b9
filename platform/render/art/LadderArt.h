#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

// A wooden ladder `length` pixels long drawn upright: foot at the bottom, top at the top.
Canvas DrawLadder(int length);

}  // namespace render::art

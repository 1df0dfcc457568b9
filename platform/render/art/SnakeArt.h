#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

constexpr int kSnakeVariants = 10;

// A snake `length` pixels long drawn upright: head at the top, tail at the bottom. The variant
// (0..9) picks colours, markings and the curve; `eating` opens the mouth.
Canvas DrawSnake(int length, int variant, bool eating);

}  // namespace render::art

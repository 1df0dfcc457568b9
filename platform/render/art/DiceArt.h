#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

// A rounded ivory die face showing 1..6 pips.
Canvas DrawDice(int value);
void PaintDice(Canvas& c, float x, float y, float size, int value);

}  // namespace render::art

#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

// A glossy pawn-shaped game token of the given body colour, standing at the bottom centre.
Canvas DrawToken(Color body);
void PaintToken(Canvas& c, float cx, float footY, float height, Color body);

}  // namespace render::art

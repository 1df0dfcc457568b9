#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

enum class ButtonStyle { Blue, Green, Red };

Canvas DrawPanel();
Canvas DrawButton(ButtonStyle style, bool pressed);

enum class IconKind { SoundOn, SoundOff, BackArrow, CloseX };
// A round icon button with a white symbol.
Canvas DrawIconButton(IconKind kind);

}  // namespace render::art

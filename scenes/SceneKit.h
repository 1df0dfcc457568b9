#pragma once

#include "platform/engine/UiKit.h"

// The scene builders use the engine's UI kit by its short names.
namespace scenes {

using engine::Look;
using engine::MakeButton;
using engine::MakeCamera;
using engine::MakeCanvas;
using engine::MakePanel;
using engine::MakeSprite;
using engine::MakeText;

}  // namespace scenes

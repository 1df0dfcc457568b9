#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;
class Object;

// Which object a screen point lands on. While a modal panel is shown (ModalPanel.h) only it answers: its
// buttons inside it, the panel itself beside it. Otherwise UI first: canvases from the highest sort order
// down, later children before earlier ones, the nearest Button or InputField above the hit raycast target
// taking the hit. Then the world: the active Collider2D under the point through the main camera, the highest
// sorting order winning (the last found among equals). Each fills in the coordinates it worked in.
Object* PickUi(const Engine& engine, Vec2 screen, Pointer& where);
Object* PickWorld(const Engine& engine, Vec2 screen, Pointer& where);

}  // namespace engine

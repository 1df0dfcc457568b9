#pragma once

#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

namespace engine {
class Button;
class InputField;
class Text;
class Image;
}  // namespace engine

// Short ways to make the usual objects, so a scene builder or an overlay reads like a layout.
namespace engine {

struct Look {
    std::string sprite = "white";
    engine::Color color;
    bool raycastTarget = true;  // false: taps go through to what is below
};

engine::Object* MakeCamera(engine::Engine& e, float orthographicSize, engine::Color background);
// A screen-space UI root (reference resolution 1080 x 1920).
engine::Object* MakeCanvas(engine::Engine& e, const std::string& name, int sortOrder = 0);
engine::Object* MakePanel(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                          engine::Vec2 offset, engine::Vec2 size, Look look = {});
engine::Text* MakeText(engine::Object* parent, const std::string& name, const std::string& text,
                       engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, float fontSize,
                       engine::Color color = {1, 1, 1, 1}, bool bold = false);
engine::Button* MakeButton(engine::Object* parent, const std::string& name, const std::string& label,
                           engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size,
                           std::function<void()> onClick, const std::string& handlerName,
                           Look look = {"button", {}});
// A text field on a panel: the typed text (or the placeholder, dimmed) shows on its child "Text".
engine::InputField* MakeInputField(engine::Object* parent, const std::string& name,
                                   const std::string& placeholder, engine::Vec2 anchor, engine::Vec2 offset,
                                   engine::Vec2 size, int characterLimit = 0, Look look = {"panel", {}});
engine::Object* MakeSprite(engine::Engine& e, engine::Object* parent, const std::string& name,
                           const std::string& sprite, engine::Vec3 position, engine::Vec2 size,
                           int sortingOrder = 0);

}  // namespace engine

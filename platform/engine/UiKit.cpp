/*
 * Builds the usual scene and UI objects: each function creates an object, adds its component and
 * fills in the fields. MakeButton and MakeInputField start from MakePanel for the background and
 * use MakeText for the child that shows their text. The makers of panels, texts, buttons and
 * fields reach the engine through the parent, so that parent must not be null.
 */
#include "platform/engine/UiKit.h"

#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"

namespace engine {

engine::Object* MakeCamera(engine::Engine& e, float orthographicSize, engine::Color background) {
    engine::Object* o = e.CreateObject("Main Camera");
    // The camera's screen and world conversions use only x and y, so this z does not affect them.
    o->localPosition = {0, 0, -10};
    auto* camera = o->Add<engine::Camera>();
    // This is half the visible height: a value of 5 shows 10 world units from top to bottom.
    camera->orthographicSize = orthographicSize;
    camera->backgroundColor = background;
    return o;
}

engine::Object* MakeCanvas(engine::Engine& e, const std::string& name, int sortOrder) {
    engine::Object* o = e.CreateObject(name);
    o->Add<engine::Canvas>()->sortOrder = sortOrder;
    return o;
}

engine::Object* MakePanel(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                          engine::Vec2 offset, engine::Vec2 size, Look look) {
    engine::Object* o = parent->engine().CreateObject(name, parent);
    o->anchor = anchor;
    o->localPosition = {offset.x, offset.y, 0};
    o->size = size;
    auto* image = o->Add<engine::Image>();
    image->sprite = look.sprite;
    image->color = look.color;
    image->raycastTarget = look.raycastTarget;
    return o;
}

engine::Text* MakeText(engine::Object* parent, const std::string& name, const std::string& text,
                       engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, float fontSize,
                       engine::Color color, bool bold) {
    engine::Object* o = parent->engine().CreateObject(name, parent);
    o->anchor = anchor;
    o->localPosition = {offset.x, offset.y, 0};
    o->size = size;
    auto* t = o->Add<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    return t;
}

engine::Button* MakeButton(engine::Object* parent, const std::string& name, const std::string& label,
                           engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size,
                           std::function<void()> onClick, const std::string& handlerName, Look look) {
    // The panel's object also carries the button, so image and button share one anchor and size.
    engine::Object* o = MakePanel(parent, name, anchor, offset, size, look);
    auto* button = o->Add<engine::Button>();
    // An empty function is not registered, because Click calls every handler and calling an empty
    // std::function throws.
    if (onClick) {
        button->AddListener(std::move(onClick), handlerName);
    }
    if (!label.empty()) {
        // The label covers the whole button, and its font follows the height: a button 100 high
        // gets size 36.
        MakeText(o, "Text", label, {0.5f, 0.5f}, {0, 0}, size, size.y * 0.36f, {1, 1, 1, 1}, true);
    }
    return button;
}

engine::InputField* MakeInputField(engine::Object* parent, const std::string& name,
                                   const std::string& placeholder, engine::Vec2 anchor, engine::Vec2 offset,
                                   engine::Vec2 size, int characterLimit, Look look) {
    engine::Object* o = MakePanel(parent, name, anchor, offset, size, look);
    auto* field = o->Add<engine::InputField>();
    field->placeholder = placeholder;
    field->characterLimit = characterLimit;
    // The field keeps a pointer to this text, and InputField::OnLateUpdate rewrites its string and
    // alpha, so later changes belong on the field and not on the child. The alpha of 0.5 matches
    // what that method sets for an empty field.
    field->textComponent = MakeText(o, "Text", placeholder, {0.5f, 0.5f}, {0, 0}, size, size.y * 0.42f,
                                    {0.16f, 0.17f, 0.27f, 0.5f}, true);
    return field;
}

engine::Object* MakeSprite(engine::Engine& e, engine::Object* parent, const std::string& name,
                           const std::string& sprite, engine::Vec3 position, engine::Vec2 size,
                           int sortingOrder) {
    engine::Object* o = e.CreateObject(name, parent);
    // The position is local, so under a parent it is relative to that parent.
    o->localPosition = position;
    auto* r = o->Add<engine::SpriteRenderer>();
    r->sprite = sprite;
    r->size = size;
    r->sortingOrder = sortingOrder;
    return o;
}

}  // namespace engine

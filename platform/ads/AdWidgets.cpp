#include "platform/ads/AdWidgets.h"

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"

namespace adnet::widgets {

engine::Object* Panel(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                      engine::Vec2 offset, engine::Vec2 size, const std::string& sprite, engine::Color color,
                      bool raycastTarget) {
    engine::Object* o = parent->engine().CreateObject(name, parent);
    o->anchor = anchor;
    o->localPosition = {offset.x, offset.y, 0};
    o->size = size;
    auto* image = o->Add<engine::Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = raycastTarget;
    return o;
}

engine::Text* Label(engine::Object* parent, const std::string& name, const std::string& text,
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

engine::Object* Button(engine::Object* parent, const std::string& name, const std::string& label,
                       engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, const std::string& sprite,
                       std::function<void()> onClick, const std::string& handlerName) {
    engine::Object* o = Panel(parent, name, anchor, offset, size, sprite, {1, 1, 1, 1});
    o->Add<engine::Button>()->AddListener(std::move(onClick), handlerName);
    if (!label.empty()) {
        Label(o, "Text", label, {0.5f, 0.5f}, {0, 0}, size, size.y * 0.38f, {1, 1, 1, 1}, true);
    }
    return o;
}

engine::Object* FullScreenAd(engine::Object* root, const std::string& name, const HouseAd& ad,
                             std::function<void()> onClick) {
    // The backdrop catches every tap so nothing below the ad reacts while it is up.
    engine::Object* o =
        Panel(root, name, {0.5f, 0.5f}, {0, 0}, {1400, 2400}, "white", {0.04f, 0.05f, 0.1f, 0.96f});
    Label(o, "Sponsored", "Ad", {0.5f, 0.5f}, {-430, 840}, {160, 70}, 40, {1, 1, 1, 0.7f}, true);
    Panel(o, "Picture", {0.5f, 0.5f}, {0, 260}, {620, 620}, ad.sprite, {1, 1, 1, 1}, false);
    Label(o, "Headline", ad.headline, {0.5f, 0.5f}, {0, -150}, {960, 120}, 80, {1, 0.95f, 0.8f, 1}, true);
    Label(o, "Body", ad.body, {0.5f, 0.5f}, {0, -300}, {900, 180}, 46, {0.9f, 0.92f, 1, 0.95f});
    Button(o, "Cta", "Learn more", {0.5f, 0.5f}, {0, -560}, {620, 170}, "button_green", std::move(onClick),
           "AdClicked");
    return o;
}

engine::Object* BannerStrip(engine::Object* root, const std::string& name, const HouseAd& ad, float height,
                            bool top, std::function<void()> onClick) {
    // The canvas is 1920 units high whatever the screen: anchor the strip to the edge and size it in units.
    engine::Object* o = Panel(root, name, {0.5f, top ? 1.0f : 0.0f}, {0, top ? -height / 2 : height / 2},
                              {1080, height}, "white", {0.97f, 0.97f, 1, 1});
    o->Add<engine::Button>()->AddListener(std::move(onClick), "AdClicked");
    Panel(o, "Picture", {0, 0.5f}, {height * 0.6f, 0}, {height * 0.9f, height * 0.9f}, ad.sprite,
          {1, 1, 1, 1}, false);
    Label(o, "Headline", ad.headline, {0.5f, 0.5f}, {60, height * 0.18f}, {820, height * 0.45f},
          height * 0.3f, {0.15f, 0.17f, 0.3f, 1}, true)
        ->alignment = engine::Text::Align::Left;
    Label(o, "Body", ad.body, {0.5f, 0.5f}, {60, -height * 0.22f}, {820, height * 0.4f}, height * 0.2f,
          {0.3f, 0.32f, 0.45f, 1})
        ->alignment = engine::Text::Align::Left;
    return o;
}

}  // namespace adnet::widgets

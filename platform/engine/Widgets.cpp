// Dumps and small behaviours of the drawable and clickable components.
#include <nlohmann/json.hpp>

#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"

namespace engine {

// An array in the order r, g, b, a, shared so that the dumps agree.
static nlohmann::json ColorJson(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

void SpriteRenderer::DumpFields(nlohmann::json& out) const {
    out["sprite"] = sprite;
    out["size"] = {size.x, size.y};
    out["color"] = ColorJson(color);
    out["sortingOrder"] = sortingOrder;
}

void Image::DumpFields(nlohmann::json& out) const {
    out["sprite"] = sprite;
    out["color"] = ColorJson(color);
    out["fillAmount"] = fillAmount;
}

void Text::DumpFields(nlohmann::json& out) const {
    out["text"] = text;
    out["fontSize"] = fontSize;
    out["color"] = ColorJson(color);
}

void Button::AddListener(std::function<void()> handler, std::string name) {
    // The two vectors run in parallel: a handler and its name share an index, so they must be
    // changed together.
    onClick.push_back(std::move(handler));
    onClickNames.push_back(std::move(name));
}

void Button::RemoveAllListeners() {
    onClick.clear();
    onClickNames.clear();
}

// Returns whether the button accepted the click, which is true even when it has no handlers.
bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) {
        return false;
    }
    auto handlers = onClick;  // a handler may rebind the button
    // Listeners added or removed by a handler take effect from the next click.
    for (auto& handler : handlers) {
        handler();
    }
    return true;
}

void Button::DumpFields(nlohmann::json& out) const {
    out["interactable"] = interactable;
    out["onClick"] = onClickNames;
}

void InputField::SetText(const std::string& value) {
    std::string v = value;
    // A limit of zero or less means no limit.
    if (characterLimit > 0 && static_cast<int>(v.size()) > characterLimit) {
        v.resize(static_cast<size_t>(characterLimit));
    }
    // Compared after trimming, so typing into a full field does not raise onValueChanged.
    if (v == text) {
        return;
    }
    // Stored before the callback, so code that reads the field there sees the new value.
    text = v;
    if (onValueChanged) {
        onValueChanged(text);
    }
}

void InputField::Append(const std::string& typed) {
    SetText(text + typed);
}

void InputField::Backspace() {
    if (text.empty()) {
        return;
    }
    // Remove one UTF-8 code point.
    size_t cut = text.size() - 1;
    // Continuation bytes have the form 10xxxxxx, so this steps back to the lead byte. For the
    // bytes 61 C3 A9, cut goes from 2 to 1 and only 61 remains.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    SetText(text.substr(0, cut));
}

void InputField::EndEdit() {
    // Cleared first, so the callback can give the field focus again.
    focused = false;
    if (onEndEdit) {
        onEndEdit(text);
    }
}

void InputField::OnTap() {
    // At most one field keeps the focus. Fields that lose it here do not get onEndEdit.
    for (InputField* other : engine().FindAll<InputField>()) {
        other->focused = false;
    }
    focused = true;
}

void InputField::OnLateUpdate() {
    if (textComponent) {
        textComponent->text = text.empty() ? placeholder : text;
        // Only the alpha changes; the colour chosen for the text stays.
        textComponent->color.a = text.empty() ? 0.5f : 1.f;
    }
}

void InputField::DumpFields(nlohmann::json& out) const {
    out["text"] = text;
    out["focused"] = focused;
}

bool Collider2D::Contains(Vec3 p) const {
    Vec3 c = object().position();
    Vec3 s = object().lossyScale();
    // A positive radius makes this a circle and size is ignored. The larger scale axis counts:
    // radius 0.5 at scale (2, 1) reaches 1 unit.
    if (radius > 0) {
        float r = radius * std::max(std::abs(s.x), std::abs(s.y));
        float dx = p.x - c.x, dy = p.y - c.y;
        return dx * dx + dy * dy <= r * r;
    }
    // The absolute value keeps mirrored objects hittable: width 2 at scale -3 gives a half width
    // of 3. Rotation is not considered.
    float hw = size.x * std::abs(s.x) / 2, hh = size.y * std::abs(s.y) / 2;
    return p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh;
}

float Camera::aspect() const {
    return static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
}

float Camera::PixelsPerUnit() const {
    // With a screen 1920 high and orthographicSize 5 this is 192 pixels per unit.
    return engine().screenHeight() / (2 * orthographicSize);
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
    Vec3 c = object().position();
    float ppu = PixelsPerUnit();
    // Screen y grows downwards and world y upwards, hence the minus. On a 1080 x 1920 screen at
    // 192 pixels per unit, with the camera at the origin, (732, 768) becomes (1, 1).
    return {c.x + (screen.x - engine().screenWidth() / 2.f) / ppu,
            c.y - (screen.y - engine().screenHeight() / 2.f) / ppu};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    Vec3 c = object().position();
    float ppu = PixelsPerUnit();
    // The inverse of ScreenToWorld, so it must change along with it; world z is dropped.
    return {engine().screenWidth() / 2.f + (world.x - c.x) * ppu,
            engine().screenHeight() / 2.f - (world.y - c.y) * ppu};
}

void Camera::DumpFields(nlohmann::json& out) const {
    out["orthographicSize"] = orthographicSize;
}

}  // namespace engine

/*
 * Lays out UI rectangles in reference units and converts points between those units and pixels.
 * RectOf climbs from an object towards its canvas, then places each level inside its parent on the
 * way back. Pixels are canvas units times ScaleFactor, with y flipped because the screen counts
 * down from the top.
 */
#include "platform/engine/Canvas.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace engine {

// With a 1080x1920 reference, a 2160x1920 screen gives w = 2 and h = 1, so the factor is about
// 1.41.
float Canvas::ScaleFactor() const {
    const Engine& e = engine();
    float w = static_cast<float>(e.screenWidth()) / referenceResolution.x;
    float h = static_cast<float>(e.screenHeight()) / referenceResolution.y;
    return std::sqrt(w * h);  // log-space blend of matching width and height, half each
}

Vec2 Canvas::Size() const {
    float s = ScaleFactor();
    return {engine().screenWidth() / s, engine().screenHeight() / s};
}

Canvas* CanvasOf(const Object& object) {
    for (const Object* o = &object; o; o = o->parent()) {
        if (Canvas* c = o->Get<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

UiRect RectOf(const Object& object) {
    if (Canvas* c = object.Get<Canvas>()) {
        Vec2 size = c->Size();
        return {{size.x / 2, size.y / 2}, size};
    }
    if (!object.parent()) {
        return {{object.localPosition.x, object.localPosition.y}, object.size};
    }
    UiRect parent = RectOf(*object.parent());
    Vec3 ps = object.parent()->lossyScale();
    Vec3 s = object.lossyScale();
    // Anchor 0 is the parent's left or bottom edge and 1 the opposite one: centre 540, width 1080
    // and anchor.x 1 give 540 - 540 + 1080 = 1080.
    Vec2 anchorPoint{parent.center.x - parent.size.x / 2 + object.anchor.x * parent.size.x,
                     parent.center.y - parent.size.y / 2 + object.anchor.y * parent.size.y};
    // The offset is measured in the parent's scale; the object's own scale changes only its size.
    Vec2 center{anchorPoint.x + object.localPosition.x * ps.x, anchorPoint.y + object.localPosition.y * ps.y};
    return {center, {object.size.x * s.x, object.size.y * s.y}};
}

Vec2 ScreenToCanvas(const Canvas& canvas, Vec2 screen) {
    float s = canvas.ScaleFactor();
    return {screen.x / s, (canvas.engine().screenHeight() - screen.y) / s};
}

Vec2 CanvasToScreen(const Canvas& canvas, Vec2 p) {
    float s = canvas.ScaleFactor();
    return {p.x * s, canvas.engine().screenHeight() - p.y * s};
}

}  // namespace engine

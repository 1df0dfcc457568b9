#pragma once

#include "platform/engine/Component.h"

namespace engine {

class Object;

// A screen-space UI root. Its rectangle is the whole screen measured in reference units: the scale factor
// blends matching the reference width and height (half each), as portrait phone layouts expect.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    int sortOrder = 0;

    const char* TypeName() const override { return "Canvas"; }

    float ScaleFactor() const;
    Vec2 Size() const;  // the canvas in reference units
};

// A rectangle in canvas units (origin bottom left, y up).
struct UiRect {
    Vec2 center;
    Vec2 size;
    bool Contains(Vec2 p) const {
        return p.x >= center.x - size.x / 2 && p.x <= center.x + size.x / 2 && p.y >= center.y - size.y / 2 &&
               p.y <= center.y + size.y / 2;
    }
};

// The canvas an object is drawn on, or nullptr for world objects.
Canvas* CanvasOf(const Object& object);
// The object's rectangle on its canvas (scale of the object and its parents applied).
UiRect RectOf(const Object& object);
Vec2 ScreenToCanvas(const Canvas& canvas, Vec2 screen);
Vec2 CanvasToScreen(const Canvas& canvas, Vec2 canvasPoint);

}  // namespace engine

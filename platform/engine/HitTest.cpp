#include "platform/engine/HitTest.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ModalPanel.h"

namespace engine {
namespace {

bool IsUiHandler(const Object& o) {
    return o.Get<Button>() || o.Get<InputField>();
}

// A button or input field takes hits even without an Image; a plain picture does so only while it
// is enabled and marked as a raycast target.
bool IsRaycastTarget(const Object& o) {
    if (IsUiHandler(o)) {
        return true;
    }
    Image* image = o.Get<Image>();
    return image && image->enabled() && image->raycastTarget;
}

// An inactive or dying object hides its whole subtree. Children are tested whether or not the
// parent's rectangle contains the point, so a child sticking out of its parent can still be hit.
Object* PickInTree(Object* o, Vec2 canvasPoint) {
    if (!o->activeSelf() || o->destroyPending()) {
        return nullptr;
    }
    // Later children draw on top, so they are tested first.
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) {
        if (Object* hit = PickInTree(it->get(), canvasPoint)) {
            return hit;
        }
    }
    // The canvas object itself never counts as a hit, so a point on its empty area goes on to the
    // next canvas.
    if (o->Get<Canvas>() == nullptr && IsRaycastTarget(*o) && RectOf(*o).Contains(canvasPoint)) {
        return o;
    }
    return nullptr;
}

}  // namespace

Object* PickUi(const Engine& engine, Vec2 screen, Pointer& where) {
    if (ModalPanel* modal = TopModalPanel(engine)) {
        if (Canvas* canvas = CanvasOf(modal->object())) {
            // Only the dialog answers; a press beside it is its own, and does nothing.
            const Vec2 p = ScreenToCanvas(*canvas, screen);
            where.canvas = p;
            Object* hit = PickInTree(&modal->object(), p);
            for (Object* o = hit; o && o != &modal->object(); o = o->parent()) {
                if (IsUiHandler(*o)) {
                    return o;
                }
            }
            return hit ? hit : &modal->object();
        }
    }
    std::vector<Canvas*> canvases = engine.FindAll<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (Canvas* canvas : canvases) {
        if (!canvas->IsActiveAndEnabled()) {
            continue;
        }
        Vec2 p = ScreenToCanvas(*canvas, screen);
        if (Object* hit = PickInTree(&canvas->object(), p)) {
            where.canvas = p;
            for (Object* o = hit; o; o = o->parent()) {
                if (IsUiHandler(*o)) {
                    return o;
                }
            }
            return hit;
        }
    }
    return nullptr;
}

Object* PickWorld(const Engine& engine, Vec2 screen, Pointer& where) {
    Camera* camera = engine.mainCamera();
    if (!camera) {
        return nullptr;
    }
    Vec2 w = camera->ScreenToWorld(screen);
    where.world = {w.x, w.y, 0};
    Collider2D* best = nullptr;
    for (Collider2D* c : engine.FindAll<Collider2D>()) {
        if (c->IsActiveAndEnabled() && c->Contains(where.world) &&
            (!best || c->sortingOrder >= best->sortingOrder)) {
            best = c;
        }
    }
    return best ? &best->object() : nullptr;
}

}  // namespace engine

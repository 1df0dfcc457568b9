#pragma once

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;
class Object;

// Hands the input gathered since the last frame to the scene. A press goes to the object under the pointer
// (see HitTest.h), which then gets every notice of that press wherever the pointer goes: the release, and
// either a tap or, once the pointer moved past a small threshold, the drag notices. Keyboard edits go to the
// focused text fields.
class InputRouter {
public:
    explicit InputRouter(Engine& engine) : engine_(engine) {}

    void Deliver();
    // The object is going away: a press on it ends without notices.
    void Forget(const Object* object) {
        if (pressed_ == object) {
            pressed_ = nullptr;
        }
    }

private:
    void DeliverPointer(const PointerEvent& event);
    void DeliverTextEdits(const std::vector<Input::TextEdit>& edits);

    Engine& engine_;
    Object* pressed_ = nullptr;
    Vec2 pressStart_;
    bool dragging_ = false;
};

}  // namespace engine

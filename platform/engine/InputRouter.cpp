/*
 * Turns the queued input into calls on components. Deliver drains the pointer events in order and
 * then the text edits. Between events the router remembers the pressed object, where the press
 * began and whether it became a drag. A Down sets all three, a Move may start the drag, and an Up
 * ends the press as either a drag or a tap.
 */
#include "platform/engine/InputRouter.h"

#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HitTest.h"
#include "platform/engine/InputField.h"

namespace engine {
namespace {

// Compared squared, and strictly: a move of (12, 0) gives 144 and is not yet a drag, while (9, 9)
// gives 162 and is.
constexpr float kDragThresholdPixels = 12;

// Calls fn on each active and enabled component of the object, as they were when the call began.
template <typename Fn>
void EachComponent(Object* o, Fn&& fn) {
    // The pointers are copied first because a handler may add a component, which can reallocate
    // the object's own list during the loop. The active check comes right before each call, so a
    // handler that deactivates the object silences the components after it.
    std::vector<Component*> comps;
    for (auto& c : o->components()) {
        comps.push_back(c.get());
    }
    for (Component* c : comps) {
        if (c->IsActiveAndEnabled()) {
            fn(c);
        }
    }
}

}  // namespace

void InputRouter::Deliver() {
    Input& input = engine_.input();
    for (const PointerEvent& event : input.TakePointerEvents()) {
        DeliverPointer(event);
    }
    // Edits come after the pointer events, so a field focused by a tap in this frame also receives
    // the text typed in the same frame.
    std::vector<Input::TextEdit> edits = input.TakeTextEdits();
    if (!edits.empty()) {
        DeliverTextEdits(edits);
    }
}

void InputRouter::DeliverPointer(const PointerEvent& event) {
    Input& input = engine_.input();
    Pointer where;
    where.screen = event.screen;
    // The world point is worked out for every event, so drag and release handlers get it too. The
    // canvas point is filled in only by PickUi, on a Down.
    if (Camera* camera = engine_.mainCamera()) {
        Vec2 w = camera->ScreenToWorld(event.screen);
        where.world = {w.x, w.y, 0};
    }
    switch (event.kind) {
        case PointerEvent::Kind::Down: {
            input.SetPointer(event.screen, true);
            Object* target = PickUi(engine_, event.screen, where);
            if (!target) {
                target = PickWorld(engine_, event.screen, where);
            }
            // Stored even when null: a press on nothing replaces the old target, and the Moves and
            // Up that follow are then ignored.
            pressed_ = target;
            pressStart_ = event.screen;
            dragging_ = false;
            if (target) {
                if (Button* b = target->Get<Button>()) {
                    // A button that is not interactable does not look pressed, but its object
                    // still gets the notices.
                    b->pressed = b->interactable;
                }
                EachComponent(target, [&](Component* c) { c->OnPointerDown(where); });
            }
            break;
        }
        case PointerEvent::Kind::Move: {
            // A Move keeps the held flag as it was, so the position is also tracked while nothing
            // is pressed.
            input.SetPointer(event.screen, input.pointerHeld());
            if (!pressed_) {
                break;
            }
            Vec2 d = event.screen - pressStart_;
            if (!dragging_ && d.x * d.x + d.y * d.y > kDragThresholdPixels * kDragThresholdPixels) {
                dragging_ = true;
                if (Button* b = pressed_->Get<Button>()) {
                    b->pressed = false;
                }
                EachComponent(pressed_, [&](Component* c) { c->OnDragBegin(where); });
            }
            // The Move that crosses the threshold sends both OnDragBegin and OnDrag. The target is
            // checked again because Forget may have cleared it during OnDragBegin.
            if (dragging_ && pressed_) {
                EachComponent(pressed_, [&](Component* c) { c->OnDrag(where); });
            }
            break;
        }
        case PointerEvent::Kind::Up: {
            input.SetPointer(event.screen, false);
            Object* target = pressed_;
            // The press is over before any notice goes out; the local copy carries the target
            // through the calls below.
            pressed_ = nullptr;
            if (!target) {
                break;
            }
            if (Button* b = target->Get<Button>()) {
                b->pressed = false;
            }
            EachComponent(target, [&](Component* c) { c->OnPointerUp(where); });
            if (dragging_) {
                EachComponent(target, [&](Component* c) { c->OnDragEnd(where); });
            } else {
                EachComponent(target, [&](Component* c) { c->OnTap(); });
            }
            dragging_ = false;
            break;
        }
    }
}

void InputRouter::DeliverTextEdits(const std::vector<Input::TextEdit>& edits) {
    // Every focused, active field gets the whole list of edits, in the order they were made.
    for (InputField* field : engine_.FindAll<InputField>()) {
        if (!field->focused || !field->IsActiveAndEnabled()) {
            continue;
        }
        for (const Input::TextEdit& edit : edits) {
            switch (edit.kind) {
                case Input::TextEdit::Kind::Text:
                    field->Append(edit.text);
                    break;
                case Input::TextEdit::Kind::Backspace:
                    field->Backspace();
                    break;
                case Input::TextEdit::Kind::Enter:
                    field->EndEdit();
                    break;
            }
        }
    }
}

}  // namespace engine

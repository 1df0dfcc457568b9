#include "platform/harness/Driver.h"

#include "platform/engine/HitTest.h"

#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/render/Renderer.h"

namespace harness {
namespace {

// Where a person would touch an object.
engine::Pointer PointerAt(engine::Engine& e, const engine::Object& o) {
    engine::Pointer p;
    engine::Camera* camera = e.mainCamera();
    // On a canvas the rect's centre comes first and the screen point follows from it; elsewhere
    // the world position comes first. Without a main camera the point that needs it, world in the
    // first case and screen in the second, keeps its default.
    if (engine::Canvas* canvas = engine::CanvasOf(o)) {
        p.canvas = engine::RectOf(o).center;
        p.screen = engine::CanvasToScreen(*canvas, p.canvas);
        if (camera) {
            engine::Vec2 w = camera->ScreenToWorld(p.screen);
            p.world = {w.x, w.y, 0};
        }
    } else {
        p.world = o.position();
        if (camera) {
            p.screen = camera->WorldToScreen(p.world);
        }
    }
    return p;
}

// Returns a separate list of non-owning pointers, so Tap does not walk o.components() itself while
// handlers run.
std::vector<engine::Component*> ComponentsOf(const engine::Object& o) {
    std::vector<engine::Component*> out;
    for (auto& c : o.components()) {
        if (c->IsActiveAndEnabled()) {
            out.push_back(c.get());
        }
    }
    return out;
}

// Whether `inner` is `outer` or lies below it.
bool IsWithin(const engine::Object& inner, const engine::Object& outer) {
    for (const engine::Object* o = &inner; o; o = o->parent()) {
        if (o == &outer) {
            return true;
        }
    }
    return false;
}

}  // namespace

Driver::Driver(engine::Engine& engine, render::Renderer* renderer) : engine_(engine), renderer_(renderer) {}

bool Driver::Load(const std::string& scene, std::string& error) {
    if (!engine::Engine::SceneExists(scene)) {
        error = "no scene named \"" + scene + "\"";
        return false;
    }
    engine_.LoadSceneNow(scene);
    engine_.Frame();  // start steps run before the first look
    // The list is not cleared on load, so an error reported before this scene also makes the load
    // fail.
    return NoWiringErrors(error);
}

bool Driver::NoWiringErrors(std::string& error) {
    const auto& errors = engine::Wiring::Errors();
    if (errors.empty()) {
        return true;
    }
    error = errors.front();
    return false;
}

void Driver::Wait(double seconds) {
    engine_.RunFor(seconds);
}
void Driver::Frames(int frames) {
    engine_.RunFrames(frames);
}

bool Driver::WaitUntil(const std::function<bool()>& condition, double seconds) {
    return engine_.RunUntil(condition, seconds);
}

engine::Object* Driver::Resolve(const std::string& path) const {
    if (engine::Object* o = engine_.FindPath(path)) {
        return o;
    }
    if (path.find('/') == std::string::npos) {
        // Find goes first and the search that includes inactive objects is only a fallback, so a
        // hidden object never wins over one that Find returns.
        if (engine::Object* o = engine_.Find(path)) {
            return o;
        }
        return engine_.FindIncludingInactive(path);
    }
    // A path may also start below a root: find its first name anywhere, then walk down.
    size_t slash = path.find('/');
    // For "Panel/List/Item" the search is for "Panel" and the walk down gets "List/Item". If that
    // walk fails, no other object named "Panel" is tried.
    engine::Object* first = engine_.Find(path.substr(0, slash));
    if (!first) {
        first = engine_.FindIncludingInactive(path.substr(0, slash));
    }
    return first ? first->FindPath(path.substr(slash + 1)) : nullptr;
}

engine::Object* Driver::Pressable(const std::string& path, std::string& error) const {
    engine::Object* o = Resolve(path);
    if (!o) {
        error = "no object at " + path;
        return nullptr;
    }
    if (!o->activeInHierarchy()) {
        error = path + " is not shown";
        return nullptr;
    }
    if (engine::Button* button = o->Get<engine::Button>(); button && !button->interactable) {
        error = path + " is not interactable";
        return nullptr;
    }
    return o;
}

bool Driver::Click(const std::string& path, std::string& error) {
    engine::Object* o = Pressable(path, error);
    if (!o) {
        return false;
    }
    if (engine::Button* button = o->Get<engine::Button>()) {
        button->Click();
    } else {
        engine::Pointer p = PointerAt(engine_, *o);
        for (auto* c : ComponentsOf(*o))
            c->OnPointerDown(p);
        for (auto* c : ComponentsOf(*o))
            c->OnPointerUp(p);
        for (auto* c : ComponentsOf(*o))
            c->OnTap();
    }
    engine_.Frame();
    return true;
}

bool Driver::Tap(const std::string& path, std::string& error) {
    engine::Object* o = Pressable(path, error);
    if (!o) {
        return false;
    }
    const engine::Vec2 at = PointerAt(engine_, *o).screen;
    engine::Pointer where;
    engine::Object* hit = engine::PickUi(engine_, at, where);
    if (engine::CanvasOf(*o)) {
        // On a screen: the finger lands on the object, a part of it (a button's label), or what holds it (a
        // tap on a label presses its button).
        if (!hit || !(IsWithin(*hit, *o) || IsWithin(*o, *hit))) {
            error = path +
                    " cannot be tapped: " + (hit ? "covered by " + hit->Path() : "nothing there takes a tap");
            return false;
        }
    } else if (hit) {
        // In the world (a board square, a die): nothing of a screen may lie over it; what stands there in the
        // world takes the tap, as it would a finger's.
        error = path + " cannot be tapped: covered by " + hit->Path();
        return false;
    }
    engine::Input& input = engine_.input();
    input.PushPointer({engine::PointerEvent::Kind::Down, at});
    input.PushPointer({engine::PointerEvent::Kind::Up, at});
    engine_.Frame();
    return true;
}

bool Driver::Drag(const std::string& fromPath, const std::string& toPath, std::string& error) {
    engine::Object* from = Resolve(fromPath);
    engine::Object* to = Resolve(toPath);
    if (!from || !to) {
        // When both objects are missing, the message names the start path.
        error = "no object at " + (from ? toPath : fromPath);
        return false;
    }
    if (!from->activeInHierarchy()) {
        error = fromPath + " is not shown";
        return false;
    }
    // Through the engine's input, as a finger would: whatever is shown at the start point is picked up
    // (a piece standing on a square), and dropped where the end point is.
    const engine::Vec2 a = PointerAt(engine_, *from).screen;
    // Both points are fixed before the first event, so the drop goes to where the target was at
    // the start, even if it moves during the drag.
    const engine::Vec2 b = PointerAt(engine_, *to).screen;
    engine::Input& input = engine_.input();
    input.PushPointer({engine::PointerEvent::Kind::Down, a});
    engine_.Frame();
    const int steps = 8;
    // A frame follows each event, which spreads the drag over ten frames: one for the press, eight
    // for the moves, one for the release. From (0, 0) to (80, 40) the first move is at (10, 5) and
    // the fourth at (40, 20). At i = 8, t is exactly 1, so the pointer is already at the end point
    // before the release.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        input.PushPointer({engine::PointerEvent::Kind::Move, a + (b - a) * t});
        engine_.Frame();
    }
    input.PushPointer({engine::PointerEvent::Kind::Up, b});
    engine_.Frame();
    return true;
}

bool Driver::Type(const std::string& path, const std::string& text, std::string& error) {
    engine::Object* o = Resolve(path);
    // A null object gives a null field, so one test covers both failures and the message tells
    // them apart.
    engine::InputField* field = o ? o->Get<engine::InputField>() : nullptr;
    if (!field) {
        error = o ? path + " is not a text field" : "no object at " + path;
        return false;
    }
    if (!o->activeInHierarchy()) {
        error = path + " is not shown";
        return false;
    }
    field->OnTap();
    field->SetText(text);
    field->EndEdit();
    engine_.Frame();
    return true;
}

void Driver::Back() {
    engine_.input().PressBack();
    engine_.Frame();
}

std::string Driver::TextOf(const engine::Object& o) {
    // The field is asked first, so its own content wins over a Text on the same object or below
    // it. An empty result can mean an empty text or no text at all.
    if (auto* field = o.Get<engine::InputField>()) {
        return field->text;
    }
    if (auto* text = o.Get<engine::Text>()) {
        return text->text;
    }
    if (auto* text = o.GetInChildren<engine::Text>(true)) {
        return text->text;
    }
    return "";
}

nlohmann::json Driver::Dump(const engine::Object& o) {
    nlohmann::json out;
    out["name"] = o.name();
    out["path"] = o.Path();
    out["active"] = o.activeInHierarchy();
    out["activeSelf"] = o.activeSelf();
    engine::Vec3 p = o.position();
    out["position"] = {p.x, p.y, p.z};
    out["scale"] = {o.localScale.x, o.localScale.y, o.localScale.z};
    if (auto* s = o.Get<engine::SpriteRenderer>()) {
        out["sprite"] = s->sprite;
    } else if (auto* i = o.Get<engine::Image>()) {
        out["sprite"] = i->sprite;
    }
    // The key is left out when the text is empty, so a reader of the dump must not count on it.
    std::string text = TextOf(o);
    if (!text.empty()) {
        out["text"] = text;
    }
    nlohmann::json comps = nlohmann::json::array();
    for (auto& c : o.components()) {
        // Starts as JSON null and stays so if the component writes nothing; its entry then has no
        // "fields" key.
        nlohmann::json fields;
        c->DumpFields(fields);
        nlohmann::json entry{{"type", c->TypeName()}, {"enabled", c->enabled()}};
        if (!fields.is_null()) {
            entry["fields"] = fields;
        }
        comps.push_back(entry);
    }
    out["components"] = comps;
    nlohmann::json children = nlohmann::json::array();
    // Names only, without recursion, so a dump covers a single object however deep the tree below
    // it is.
    for (auto& child : o.children()) {
        children.push_back(child->name());
    }
    out["children"] = children;
    return out;
}

bool Driver::Screenshot(const std::string& file, std::string& error) {
    if (!renderer_) {
        error = "no renderer to take a screenshot with";
        return false;
    }
    // Draws the current state without running a frame first.
    renderer_->Draw(engine_);
    if (!renderer_->SavePng(file)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace harness

#include "platform/engine/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"

namespace engine {

Object::Object(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Object::~Object() = default;

// Works from the top down, since each child reads its parent's flag, which must already be up to
// date.
void Object::RefreshHierarchyActive() {
    hierarchyActive_ = active_ && (!parent_ || parent_->hierarchyActive_);
    for (auto& child : children_) {
        child->RefreshHierarchyActive();
    }
}

void Object::SetActive(bool active) {
    if (active_ == active) {
        return;
    }
    bool before = activeInHierarchy();
    active_ = active;
    RefreshHierarchyActive();
    bool after = activeInHierarchy();
    if (before != after) {
        PropagateActive(after);
    }
}

void Object::PropagateActive(bool nowActive) {
    for (auto& c : components_) {
        engine_.NoteActivityChange(c.get(), nowActive);
        engine_.NotifyActivation(c.get(), nowActive);
    }
    for (auto& child : children_) {
        if (child->active_) {
            child->PropagateActive(nowActive);
        }
    }
}

void Object::SetParent(Object* parent, bool keepWorldPosition) {
    if (parent == parent_) {
        return;
    }
    // Both values must be read before the move, while the old parents still determine them.
    Vec3 world = position();
    bool wasActive = activeInHierarchy();
    std::unique_ptr<Object> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
        // Ownership is taken out before the erase; erasing a slot that still owned this object
        // would delete it in the middle of the call.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = engine_.TakeRoot(this);
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else {
        engine_.AdoptRoot(std::move(self));
    }
    // Runs after parent_ has changed, because SetPosition converts through the new parent. Only
    // the position is kept: local rotation and scale stay as they are, so their world values may
    // change.
    if (keepWorldPosition) {
        SetPosition(world);
    }
    RefreshHierarchyActive();
    engine_.MarkTreeChanged();
    bool isActive = activeInHierarchy();
    if (wasActive != isActive) {
        PropagateActive(isActive);
    }
}

Object* Object::Child(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name_ == name && !child->destroyPending_) {
            return child.get();
        }
    }
    return nullptr;
}

Object* Object::FindPath(const std::string& path) const {
    const Object* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped, so "a//b" and "/a/b/" both mean "a/b", and an empty path
        // returns this object.
        if (!part.empty()) {
            at = at->Child(part);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return const_cast<Object*>(at);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
Object* Object::FindDescendant(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->destroyPending_) {
            continue;
        }
        if (child->name_ == name) {
            return child.get();
        }
        if (Object* found = child->FindDescendant(name)) {
            return found;
        }
    }
    return nullptr;
}

std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// A root always reports 0, whatever its place among the roots.
int Object::SiblingIndex() const {
    if (!parent_) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void Object::SetAsLastSibling() {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    // Moves this object to the end and keeps the others in order: with B moved, A B C D becomes A
    // C D B. It is then the first sibling tested for UI hits.
    std::rotate(it, it + 1, siblings.end());
    engine_.MarkTreeChanged();
}

// Positive angles turn x towards y: (1, 0) by 90 degrees becomes (0, 1). Zero returns early, so
// unrotated objects get no rounding error.
static Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) {
        return v;
    }
    float r = degrees * std::numbers::pi_v<float> / 180.f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Scales first, then rotates, then shifts. With a parent at (10, 0), turned 90 degrees and scaled
// by 2, local (3, 0) becomes (6, 0), then (0, 6), then (10, 6).
Vec3 Object::position() const {
    if (!parent_) {
        return localPosition;
    }
    Vec3 ps = parent_->lossyScale();
    Vec3 scaled{localPosition.x * ps.x, localPosition.y * ps.y, localPosition.z * ps.z};
    return parent_->position() + Rotate(scaled, parent_->rotation());
}

// Undoes position() in reverse order: world (10, 6) under that same parent gives (0, 6), then (6,
// 0), then local (3, 0). An axis with zero scale cannot be inverted, so its local value becomes 0
// instead of a division by zero.
void Object::SetPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    Vec3 rel = Rotate(world - parent_->position(), -parent_->rotation());
    Vec3 ps = parent_->lossyScale();
    localPosition = {ps.x != 0 ? rel.x / ps.x : 0, ps.y != 0 ? rel.y / ps.y : 0,
                     ps.z != 0 ? rel.z / ps.z : 0};
}

// Multiplies the scales axis by axis up the tree and ignores rotation between the levels.
Vec3 Object::lossyScale() const {
    Vec3 s = localScale;
    for (const Object* o = parent_; o; o = o->parent_) {
        s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
    }
    return s;
}

float Object::rotation() const {
    return parent_ ? parent_->rotation() + localRotation : localRotation;
}

void Object::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set before creation is scheduled, as the component needs it to reach its
    // object. Under an inactive object nothing is scheduled here.
    raw->object_ = this;
    components_.push_back(std::move(component));
    engine_.MarkTreeChanged();
    if (activeInHierarchy()) {
        engine_.ScheduleCreation(raw);
    }
}

// Returns true if at least one live component had the method.
bool Object::SendMessage(const std::string& method) {
    bool any = false;
    for (auto& c : components_) {
        if (!c->destroyed_ && c->HasMethod(method)) {
            c->CallMethod(method);
            any = true;
        }
    }
    return any;
}

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;

// An object of a scene: a name, an active flag, a place in the tree, a transform and components. The tree
// owns its objects; Engine::Destroy removes one at the end of the frame.
class Object {
public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string tag;

    // Active flags: the object's own, and whether it and all its parents are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return hierarchyActive_; }
    void SetActive(bool active);

    // Tree.
    Object* parent() const { return parent_; }
    void SetParent(Object* parent, bool keepWorldPosition = true);
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object* Child(const std::string& name) const;
    Object* ChildAt(size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    size_t childCount() const { return children_.size(); }
    // Finds a descendant by a path of names joined by '/', inactive ones included.
    Object* FindPath(const std::string& path) const;
    // Finds the first descendant with this name, depth first, inactive ones included.
    Object* FindDescendant(const std::string& name) const;
    std::string Path() const;
    int SiblingIndex() const;
    void SetAsLastSibling();

    // Transform, local to the parent; rotation is about z in degrees.
    Vec3 localPosition;
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;
    float rotation() const;

    // Rectangle of a UI object: the anchor inside the parent's rectangle (0..1 on each axis), its size in
    // canvas units; localPosition is then the offset from the anchor.
    Vec2 anchor{0.5f, 0.5f};
    Vec2 size{0, 0};

    // Components.
    template <typename T, typename... Args>
    T* Add(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <typename T>
    T* Get() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
                out.push_back(t);
            }
        }
        return out;
    }
    template <typename T>
    T* GetInChildren(bool includeInactive = false) const {
        if (T* t = Get<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (!includeInactive && !child->activeSelf()) {
                continue;
            }
            if (T* t = child->GetInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the method of that name on every component of this object that registered it.
    bool SendMessage(const std::string& method);

    bool destroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool nowActive);
    // Recomputes the cached hierarchy flag of this object and its subtree.
    void RefreshHierarchyActive();

    Engine& engine_;
    std::string name_;
    bool active_ = true;
    bool hierarchyActive_ = true;  // active_ of this object and all its parents, kept up to date
    bool destroyPending_ = false;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace engine {

class Object;
class Engine;

// Where the pointer is, in the three spaces a handler may want.
struct Pointer {
    Vec2 screen;  // pixels, origin top left, y down
    Vec3 world;   // through the main camera
    Vec2 canvas;  // reference-resolution units, origin bottom left, y up
};

// A piece of behaviour on an object. The engine calls, in this order: OnCreate (the first time the object is
// active in the hierarchy), OnEnable, OnStart (before the component's first OnUpdate), then OnUpdate and
// OnLateUpdate every frame while enabled and active; OnDisable when it stops being so; OnDestroy last.
class Component {
public:
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Inline (defined in Object.h): the engine asks it of every component in every pass of a frame.
    inline bool IsActiveAndEnabled() const;
    bool created() const { return created_; }

    virtual const char* TypeName() const { return "Component"; }
    // Public fields for dumps and scripts.
    virtual void DumpFields(nlohmann::json& out) const;

    // Routines run on behalf of this component; they stop when it is destroyed or its object deactivated.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Calls by name: methods registered here can be scheduled, cancelled and reached by name.
    void RegisterMethod(const std::string& name, std::function<void()> method);
    bool CallMethod(const std::string& name);
    bool HasMethod(const std::string& name) const { return methods_.count(name) > 0; }
    void Invoke(const std::string& method, double delaySeconds);
    void InvokeRepeating(const std::string& method, double delaySeconds, double repeatSeconds);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // Pointer notices (world objects need a Collider2D; UI objects need a raycast target).
    virtual void OnPointerDown(const Pointer&) {}
    virtual void OnPointerUp(const Pointer&) {}
    virtual void OnTap() {}
    virtual void OnDragBegin(const Pointer&) {}
    virtual void OnDrag(const Pointer&) {}
    virtual void OnDragEnd(const Pointer&) {}

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The engine keeps lists of the components with an update step: these two, when not overridden, take
    // their component off the list the first time they run (an override must not call them).
    virtual void OnUpdate();
    virtual void OnLateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Object;
    friend class Engine;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
    bool destroyed_ = false;
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    // The first change of the object's activity during the engine's current pass, and its direction.
    uint64_t activityPass_ = 0;
    bool activatedFirst_ = false;
    std::map<std::string, std::function<void()>> methods_;
};

}  // namespace engine

// Defines the inline members above; it includes this header itself, so either may come first.
#include "platform/engine/Object.h"

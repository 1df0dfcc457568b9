#include "platform/engine/Component.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

Engine& Component::engine() const {
    return object_->engine();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) {
        return;
    }
    enabled_ = on;
    // Before creation, or on an inactive object, only the flag changes and the engine reads it
    // later. The true speaks of the object, not of `on`: RefreshEnabled reads enabled_ itself, and
    // routines keep running when a component is merely disabled.
    if (object_ && object_->activeInHierarchy() && created_) {
        engine().NotifyActivation(this, true);
    }
}

void Component::DumpFields(nlohmann::json&) const {}

void Component::OnUpdate() {
    hasUpdate_ = false;
}
void Component::OnLateUpdate() {
    hasLateUpdate_ = false;
}

void Component::StartRoutine(Routine routine) {
    engine().scheduler().StartRoutine(this, std::move(routine));
}
void Component::StopAllRoutines() {
    engine().scheduler().StopRoutinesOf(this);
}

void Component::RegisterMethod(const std::string& name, std::function<void()> method) {
    methods_[name] = std::move(method);
}

bool Component::CallMethod(const std::string& name) {
    auto it = methods_.find(name);
    if (it == methods_.end()) {
        Log::Error(std::string(TypeName()) + " has no method " + name);
        return false;
    }
    auto method = it->second;  // the method may re-register itself
    method();
    return true;
}

void Component::Invoke(const std::string& method, double delaySeconds) {
    engine().scheduler().AddInvoke(this, method, delaySeconds, -1);
}

void Component::InvokeRepeating(const std::string& method, double delaySeconds, double repeatSeconds) {
    engine().scheduler().AddInvoke(this, method, delaySeconds, repeatSeconds);
}

void Component::CancelInvoke(const std::string& method) {
    engine().scheduler().CancelInvokes(this, method);
}
void Component::CancelInvoke() {
    engine().scheduler().CancelInvokes(this, "");
}
bool Component::IsInvoking(const std::string& method) const {
    return engine().scheduler().HasInvoke(this, method);
}

}  // namespace engine

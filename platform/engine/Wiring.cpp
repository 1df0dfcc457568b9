/*
 * Looks up what a controller needs and records a failed lookup as an error instead of stopping, so
 * the caller still gets the null pointer and must cope with it. Failures end in Report, which logs
 * a message and appends it to one process-wide list that grows until ClearErrors empties it.
 */
#include "platform/engine/Wiring.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/engine/Log.h"

namespace engine {
namespace {

std::vector<std::string>& Kept() {
    static std::vector<std::string> errors;
    return errors;
}

}  // namespace

Object* Wiring::SceneObject(const Component& owner, const std::string& name) {
    Object* found = owner.engine().FindIncludingInactive(name);
    if (!found) {
        Report(owner.object(), "object named " + name + " in its scene");
    }
    return found;
}

Object* Wiring::Child(const Object& parent, const std::string& name) {
    Object* found = parent.Child(name);
    if (!found) {
        Report(parent, "child named " + name);
    }
    return found;
}

Object* Wiring::ChildAt(const Object& parent, size_t index) {
    Object* found = parent.ChildAt(index);
    if (!found) {
        Report(parent, "child at index " + std::to_string(index));
    }
    return found;
}

void Wiring::Report(const Object& where, const std::string& missing) {
    std::string text = std::string(kErrorPrefix) + where.engine().sceneName() + ": object " + where.Path() +
                       " has no " + missing;
    // Logged before the move below, which leaves text with no dependable content.
    Log::Error(text);
    Kept().push_back(std::move(text));
}

const std::vector<std::string>& Wiring::Errors() {
    return Kept();
}

void Wiring::ClearErrors() {
    Kept().clear();
}

std::string Wiring::Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so free has to release it; if it fails, the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

}  // namespace engine

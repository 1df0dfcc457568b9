#pragma once

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace engine {

// What a controller needs from its scene: objects, children and components found by name, and references
// the scene data was to set. A controller looks them up through here, once, when it is created. Anything
// missing is a mistake in the scene data, never a state of play: it is logged as an error with the text
//
//     Wiring error in scene S: object O has no W
//
// (O the object's path, W what is missing) and kept in Errors(). The driver and the script runner fail on
// any, and so does every test of the suites.
class Wiring {
public:
    static constexpr std::string_view kErrorPrefix = "Wiring error in scene ";

    // Whether `reference`, which the scene data was to set on `owner` under `name`, is set.
    template <typename T>
    static bool Require(const Component& owner, const T& reference, std::string_view name) {
        if (!reference) {
            Report(owner.object(), "reference " + std::string(name) + " of its " + owner.TypeName());
        }
        return static_cast<bool>(reference);
    }

    // An object of the owner's scene by name, inactive ones included.
    static Object* SceneObject(const Component& owner, const std::string& name);
    // The child of `parent` with this name, or at this index.
    static Object* Child(const Object& parent, const std::string& name);
    static Object* ChildAt(const Object& parent, size_t index);

    // The component T on `object`.
    template <typename T>
    static T* Get(const Object& object) {
        T* found = object.Get<T>();
        if (!found) {
            Report(object, "component " + NameOf<T>());
        }
        return found;
    }
    // The first component T on `object` or below it, inactive ones included.
    template <typename T>
    static T* GetInChildren(const Object& object) {
        T* found = object.GetInChildren<T>(true);
        if (!found) {
            Report(object, "component " + NameOf<T>() + " on it or below it");
        }
        return found;
    }
    // The first component T in the owner's scene, inactive objects included.
    template <typename T>
    static T* FindFirst(const Component& owner) {
        T* found = owner.engine().FindFirst<T>(true);
        if (!found) {
            Report(owner.object(), "component " + NameOf<T>() + " in its scene");
        }
        return found;
    }

    // Logs and keeps one wiring error: `where` has no `missing`.
    static void Report(const Object& where, const std::string& missing);
    // The errors reported since the last ClearErrors, in order.
    static const std::vector<std::string>& Errors();
    static void ClearErrors();

private:
    template <typename T>
    static std::string NameOf() {
        return Demangle(typeid(T).name());
    }
    static std::string Demangle(const char* mangled);
};

}  // namespace engine

#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace render {
class Renderer;
}

namespace harness {

// Drives the app as a person would: load a scene, tap and drag objects, type, press back, wait, look.
// Used by the script runner and directly by C++ tests. Failures come back as a message, never an exception.
class Driver {
public:
    explicit Driver(engine::Engine& engine, render::Renderer* renderer = nullptr);

    engine::Engine& engine() const { return engine_; }

    // Fails, like every step of a script, once a scene wiring error has been reported (engine::Wiring).
    bool Load(const std::string& scene, std::string& error);
    void Wait(double seconds);
    void Frames(int frames);
    // Runs frames until the condition holds, at most `seconds` of engine time; true if it held.
    bool WaitUntil(const std::function<bool()>& condition, double seconds);

    // A path is object names joined by '/' from a root object; a single name is also looked up anywhere.
    engine::Object* Resolve(const std::string& path) const;

    // A finger's tap at the middle of the object, through the engine's input: it fails, naming what lies
    // there, when something else would take the tap (a panel over the button).
    bool Tap(const std::string& path, std::string& error);
    // Presses the object directly, whatever lies over it (for tests about something else than reaching it).
    bool Click(const std::string& path, std::string& error);
    bool Drag(const std::string& fromPath, const std::string& toPath, std::string& error);
    bool Type(const std::string& path, const std::string& text, std::string& error);
    void Back();

    // The text an object shows: its text component, its input field, or the first text below it.
    static std::string TextOf(const engine::Object& object);
    static nlohmann::json Dump(const engine::Object& object);
    bool Screenshot(const std::string& file, std::string& error);

    // False, with the first one in `error`, once a scene wiring error has been reported.
    static bool NoWiringErrors(std::string& error);

private:
    // The object at path when a press could reach it (there, shown, interactable); null, with why, otherwise.
    engine::Object* Pressable(const std::string& path, std::string& error) const;

    engine::Engine& engine_;
    render::Renderer* renderer_;
};

}  // namespace harness

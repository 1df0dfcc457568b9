#pragma once

#include <chrono>
#include <functional>
#include <string>

// SDL's types are named, not included: SDL stays inside the renderer's library.
struct SDL_Window;

namespace engine {
class Engine;
}

namespace render {

struct WindowOptions {
    // When above zero: run that many seconds, print start-up, frame, processor and memory figures, and quit.
    double measureSeconds = 0;
    // When the process started, for the start-up figure.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Called once the window and its renderer exist, before the first frame (tests queue input here).
    std::function<void(SDL_Window*)> onOpen;
    std::string startScene = "MenuScene";
    std::string screenshotDir = ".";  // F12 saves a screenshot here
    std::string spriteCacheDir;       // sprites kept between starts; empty: drawn every start
};

// Whether a window can be opened here. When not, prints the one line that says so (naming --headless).
bool DisplayAvailable();

// Shows the engine's scenes in a window and feeds it the window's input until the player quits; draws only
// when the picture changes and rests otherwise. Returns the exit code.
int RunWindow(engine::Engine& engine, const WindowOptions& options);

}  // namespace render

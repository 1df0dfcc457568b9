#pragma once

#include <chrono>
#include <functional>

struct SDL_Window;

namespace client {

class ClientApp;

struct WindowOptions {
    // When above zero: run that many seconds, print start-up, frame-time and memory figures, and quit.
    double measureSeconds = 0;
    // When the process started, for the start-up figure.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Called once the window and its renderer exist, before the first frame (tests queue input here).
    std::function<void(SDL_Window*)> onOpen;
};

// Whether a window can be opened here. When not, prints the one line that says so (naming --headless).
bool DisplayAvailable();

// Runs the client in a window until the player quits; returns the exit code.
int RunWindow(ClientApp& app, const WindowOptions& options = {});

}  // namespace client

#pragma once

#include "platform/render/Window.h"

namespace client {

class ClientApp;

using render::DisplayAvailable;
using render::WindowOptions;

// Runs the client in a window until the player quits; returns the exit code. The app's data directory takes
// the screenshots and keeps the sprites between starts.
int RunWindow(ClientApp& app, WindowOptions options = {});

}  // namespace client

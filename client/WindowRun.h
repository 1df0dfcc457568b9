#pragma once

namespace client {

class ClientApp;

// Runs the client in a window until the player quits; returns the exit code.
int RunWindow(ClientApp& app);

}  // namespace client

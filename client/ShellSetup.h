#pragma once

#include <string>

namespace client {

class ClientApp;

// Starts the menu shell's services for a client: settings, profile store, ads. Called once by ClientApp::Init,
// after the engine exists and before the first scene loads.
bool SetUpShell(ClientApp& app, std::string& error);

}  // namespace client

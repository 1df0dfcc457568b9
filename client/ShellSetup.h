#pragma once

#include <string>

namespace harness {
class ScriptRunner;
}

namespace client {

class ClientApp;

// Starts the menu shell's services for a client: settings, profile store, ads. Called once by
// ClientApp::Init, after the engine exists and before the first scene loads.
//
// In the data directory: settings.json (created with the defaults when missing; see
// platform/shell/ShellSettings.h for the keys) and profile.db (the player's profile, SQLite).
bool SetUpShell(ClientApp& app, std::string& error);

// The shell's script commands: `expect-coins N` checks the player's balance.
void AddShellCommands(harness::ScriptRunner& runner);

}  // namespace client

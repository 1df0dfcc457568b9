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
// platform/shell/ShellSettings.h for the keys), device-secret (this device's login) and, with no backend
// server set, profile.db (the embedded backend's store, SQLite).
bool SetUpShell(ClientApp& app, std::string& error);

// The shell's script commands: `expect-coins N` checks the player's balance; `wait-backend [SECONDS]` runs
// frames in real time until the profile is loaded and every request answered; `change-coins add|subtract N
// REASON [MATCH]` changes the balance as the game code does, with a reason (stake, payout, draw-refund,
// video-reward, unspecified).
void AddShellCommands(harness::ScriptRunner& runner);

}  // namespace client

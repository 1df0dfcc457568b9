#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/harness/Driver.h"
#include "platform/render/Renderer.h"

namespace room {
class RoomClient;
}

namespace client {

class ShellRoomCallbacks;

struct ClientOptions {
    bool headless = false;
    std::optional<uint64_t> seed;
    std::string dataDir;  // empty: the user's data directory
    int width = 1080;
    int height = 1920;
    std::string startScene = "MenuScene";
    bool realtime = false;
    bool quietLog = false;
};

// The user's data directory for the client: $XDG_DATA_HOME/boardgames, else ~/.local/share/boardgames.
std::string DefaultDataDir();

// The client's start-up, shared by the app and the headless tools: data directory, log file, preferences,
// engine, renderer and scenes.
class ClientApp {
public:
    explicit ClientApp(ClientOptions options);
    ~ClientApp();

    // Prepares everything; false with a message when the data directory cannot be used.
    bool Init(std::string& error);

    // Headless: loads the start scene and runs a script; returns the exit code.
    int RunScript(std::istream& script, std::ostream& out);
    // Headless without a script: loads the start scene and runs until the app quits.
    int RunHeadless();

    engine::Engine& engine() { return *engine_; }
    harness::Driver& driver() { return *driver_; }
    render::Renderer* renderer() { return renderer_.get(); }
    const ClientOptions& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }

private:
    void ConnectRoomService();
    void InstallShareSheet();

    ClientOptions options_;
    std::string dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<render::Renderer> renderer_;
    std::unique_ptr<harness::Driver> driver_;
    std::unique_ptr<room::RoomClient> net_;
    std::unique_ptr<ShellRoomCallbacks> roomCallbacks_;
};

}  // namespace client

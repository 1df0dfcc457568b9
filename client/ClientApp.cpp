/*
 * Brings up the objects a client run needs, publishes some of them through process-wide holders,
 * and takes them down in a fixed order. Init has to succeed before a run starts: it makes the data
 * directory first, then the engine, which the driver, the room callbacks and the frame pump all
 * refer to, and ends with the shell setup. RunScript and RunHeadless then load the start scene and
 * drive frames, one through script steps, the other until the engine is asked to quit.
 */
#include "client/ClientApp.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "client/ServicesCommands.h"
#include "client/OnlineCommands.h"
#include "client/OnlineScriptCommands.h"
#include "client/ShellRoomCallbacks.h"
#include "client/ShellSetup.h"
#include "platform/engine/Log.h"
#include "platform/http/CurlClient.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/harness/ScriptRunner.h"
#include "platform/room/Log.h"
#include "platform/room/NetworkClient.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShareSheet.h"
#include "scenes/AllScenes.h"

namespace client {

std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset: an empty XDG_DATA_HOME with HOME=/home/u
    // gives /home/u/.local/share/boardgames. With neither, the folder is relative to the working
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/boardgames";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/boardgames";
    }
    return ".boardgames";
}

ClientApp::ClientApp(ClientOptions options) : options_(std::move(options)) {}

ClientApp::~ClientApp() {
    // The callbacks were built on the engine and attached to the room client, so they go before
    // both.
    roomCallbacks_.reset();
    if (net_) {
        // room::SetClient got a plain pointer while net_ kept ownership. It is cleared only if it
        // still points here, because another client may have been installed since.
        if (&room::Client() == net_.get()) {
            room::SetClient(nullptr);
        }
        net_->Disconnect();
    }
    shell::SetShareBackend({});
    if (engine_) {
        http::Client().DetachFrom(*engine_);  // the HTTP client outlives the app and its engine
    }
    // The driver was built on the engine and the renderer, so it goes before either of them.
    driver_.reset();
    engine_.reset();  // components go before the renderer that drew them
    renderer_.reset();
}

// When the directory check fails, engine_ and driver_ are still null, so engine() and driver()
// must not be called after that failure. The destructor tests for this case.
bool ClientApp::Init(std::string& error) {
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    // A directory that already exists is no error. The second test catches a path that is taken by
    // something else, before the log and the preferences are opened inside it.
    if (ec || !std::filesystem::is_directory(dataDir_)) {
        error = "cannot use the data directory " + dataDir_ + ": " + (ec ? ec.message() : "not a directory");
        return false;
    }
    engine::Log::SetEcho(!options_.quietLog);
    engine::Log::SetFile(dataDir_ + "/boardgames.log");
    engine::Preferences::Open(dataDir_ + "/preferences.json");
    // The optional is tested, not its value, so a seed of 0 is used like any other.
    engine::Random::Seed(options_.seed ? *options_.seed : std::random_device{}());

    engine::EngineOptions eo;
    eo.virtualTime = options_.headless;
    eo.screenWidth = options_.width;
    eo.screenHeight = options_.height;
    engine_ = std::make_unique<engine::Engine>(eo);
    engine_->headless = options_.headless;
    engine_->clock().SetRealtimePacing(options_.realtime);
    // Without headless, renderer_ stays null: the driver is then given a null renderer and
    // renderer() returns null.
    if (options_.headless) {
        renderer_ = render::Renderer::CreateOffscreen(options_.width, options_.height);
    }
    driver_ = std::make_unique<harness::Driver>(*engine_, renderer_.get());
    ConnectRoomService();
    InstallShareSheet();
    scenes::RegisterAllScenes();
    return SetUpShell(*this, error);
}

void ClientApp::ConnectRoomService() {
    // The real room service over the network; the menu connects to the server of the settings.
    net_ = room::CreateNetworkClient();
    room::SetClient(net_.get());
    roomCallbacks_ = std::make_unique<ShellRoomCallbacks>(*engine_);
    roomCallbacks_->Attach(*net_);
    // Room notices are delivered only from Service(), once per frame, on the main thread.
    engine::Engine* e = engine_.get();
    // The pump asks for the current client on each call instead of capturing net_, so a client
    // installed later is serviced too.
    engine_->AddPump([] { room::Client().Service(); });
    room::Client().SetSceneLoader([e](const std::string& scene) { e->LoadScene(scene); });
    room::SetLogSink([](room::LogLevel level, const std::string& text) {
        if (level == room::LogLevel::Error) {
            engine::Log::Error(text);
        } else if (level == room::LogLevel::Warning) {
            engine::Log::Warning(text);
        } else {
            engine::Log::Info(text);
        }
    });
}

void ClientApp::InstallShareSheet() {
    // No share sheet on a computer: the picture goes to the cache folder, the text to the clipboard (with a
    // window) and on screen.
    const std::string cache = dataDir_ + "/cache";
    // The path and this flag are captured by value, so the backend holds no reference to the
    // ClientApp.
    const bool windowed = !options_.headless;
    shell::SetShareBackend([cache, windowed](const shell::ShareRequest& r) {
        shell::ShareResult result;
        std::error_code ec;
        // Passing an error code keeps a failure here from throwing out of the share; the result is
        // judged by whether the picture gets saved.
        std::filesystem::create_directories(cache, ec);
        result.file = cache + "/shared img.png";
        result.ok = render::Renderer::SaveSpritePng(r.sprite, result.file);
        if (!result.ok) {
            engine::Log::Warning("Share: cannot write the picture " + result.file);
        }
        // Headless never touches the clipboard; copied is then false, which also picks the second
        // wording of the notice.
        const bool copied = windowed && render::Renderer::CopyToClipboard(r.text);
        engine::Log::Info("Share: " + r.subject + ": " + r.text +
                          (copied ? " (copied to the clipboard)" : ""));
        result.notice = (copied ? "No share sheet on this computer; copied to the clipboard:\n"
                                : "No share sheet on this computer; send your friend:\n") +
                        r.text;
        return result;
    });
}

int ClientApp::RunScript(std::istream& script, std::ostream& out) {
    // The scene is loaded and one frame run before the first step, so a script starts from a
    // running scene.
    engine_->LoadSceneNow(options_.startScene);
    engine_->Frame();
    harness::ScriptRunner runner(*driver_, out);
    AddShellCommands(runner);
    AddServicesCommands(runner);
    AddOnlineCommands(runner);
    AddOnlineScriptCommands(runner, *driver_);
    return runner.Run(script);
}

int ClientApp::RunHeadless() {
    engine_->LoadSceneNow(options_.startScene);
    while (!engine_->quitRequested()) {
        engine_->Frame();
    }
    return 0;
}

}  // namespace client

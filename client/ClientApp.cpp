#include "client/ClientApp.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "client/OnlineScriptCommands.h"
#include "client/ShellSetup.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/harness/ScriptRunner.h"
#include "platform/room/Log.h"
#include "platform/room/RoomClient.h"
#include "scenes/AllScenes.h"

namespace client {

std::string DefaultDataDir() {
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
    driver_.reset();
    engine_.reset();  // components go before the renderer that drew them
    renderer_.reset();
}

bool ClientApp::Init(std::string& error) {
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec || !std::filesystem::is_directory(dataDir_)) {
        error = "cannot use the data directory " + dataDir_ + ": " + (ec ? ec.message() : "not a directory");
        return false;
    }
    engine::Log::SetEcho(!options_.quietLog);
    engine::Log::SetFile(dataDir_ + "/boardgames.log");
    engine::Preferences::Open(dataDir_ + "/preferences.json");
    engine::Random::Seed(options_.seed ? *options_.seed : std::random_device{}());

    engine::EngineOptions eo;
    eo.virtualTime = options_.headless;
    eo.screenWidth = options_.width;
    eo.screenHeight = options_.height;
    engine_ = std::make_unique<engine::Engine>(eo);
    engine_->headless = options_.headless;
    engine_->clock().SetRealtimePacing(options_.realtime);
    if (options_.headless) {
        renderer_ = render::Renderer::CreateOffscreen(options_.width, options_.height);
    }
    driver_ = std::make_unique<harness::Driver>(*engine_, renderer_.get());
    ConnectRoomService();
    scenes::RegisterAllScenes();
    return SetUpShell(*this, error);
}

void ClientApp::ConnectRoomService() {
    // Room notices are delivered only from Service(), once per frame, on the main thread.
    engine::Engine* e = engine_.get();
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

int ClientApp::RunScript(std::istream& script, std::ostream& out) {
    engine_->LoadSceneNow(options_.startScene);
    engine_->Frame();
    harness::ScriptRunner runner(*driver_, out);
    AddShellCommands(runner);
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

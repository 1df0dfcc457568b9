#include "client/ShellSetup.h"

#include <charconv>

#include "ads/DelayHandler.h"
#include "client/ClientApp.h"
#include "platform/ads/NetworkA.h"
#include "platform/ads/NetworkB.h"
#include "platform/engine/Log.h"
#include "platform/harness/ScriptRunner.h"
#include "platform/shell/ShellSettings.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/SqliteProfileBackend.h"

namespace client {

bool SetUpShell(ClientApp& app, std::string& error) {
    const std::string dir = app.dataDir();
    shell::ShellSettings settings = shell::ShellSettings::LoadOrCreate(dir + "/settings.json");
    adnet::NetworkA::Get().Configure(settings.ads.a, settings.ads.enabled);
    adnet::NetworkB::Get().Configure(settings.ads.b, settings.ads.enabled);
    DelayHandler::Reset();

    std::string dbError;
    auto backend = shell::SqliteProfileBackend::Open(dir + "/profile.db", dbError);
    if (!backend) {
        error = dbError;
        return false;
    }
    ShellState& state = ShellState::Instance();
    bool loaded = false;
    std::string loadError = "no answer from the profile database";
    state.profile.Open(std::move(backend), settings.profile, [&](bool ok, const std::string& e) {
        loaded = ok;
        loadError = e;
    });
    if (!loaded) {
        error = "cannot load the player's profile from " + dir + "/profile.db: " + loadError;
        return false;
    }
    state.nameMy = state.profile.GetPlayerName();
    state.backendId = state.profile.GetPlayerId();
    state.room = settings.room;
    state.avatarMy = settings.avatar;
    state.app = settings.app;
    engine::Log::Info("Profile " + state.backendId + " (" + state.nameMy +
                      "): " + std::to_string(state.profile.GetCoins()) + " coins");
    return true;
}

void AddShellCommands(harness::ScriptRunner& runner) {
    runner.AddCommand("expect-coins", [](const std::string& args, std::string& error) {
        const std::string text = harness::Unquote(args);
        long long expected = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            error = "expect-coins needs a whole number, got \"" + text + "\"";
            return false;
        }
        const long long found = ShellState::Instance().profile.GetCoins();
        if (found != expected) {
            error = "expected " + std::to_string(expected) + " coins, found " + std::to_string(found);
            return false;
        }
        return true;
    });
}

}  // namespace client

/*
 * Prepares the ad networks and the player's profile for the client, then offers script commands
 * that work on that profile. With no backend address in the settings the profile is served by an
 * embedded backend in this process, otherwise by a server over HTTP; both ways go through a
 * BackendSession and the same HttpProfileBackend. What is loaded ends up in the shared ShellState,
 * which the commands read when they run. A script can put wait-backend between change-coins and
 * expect-coins, so that the balance is checked with no request outstanding.
 */
#include "client/ShellSetup.h"

#include <charconv>
#include <chrono>
#include <sstream>
#include <thread>

#include "ads/DelayHandler.h"
#include "client/ClientApp.h"
#include "client/EmbeddedBackend.h"
#include "platform/ads/NetworkA.h"
#include "platform/ads/NetworkB.h"
#include "platform/backend/HttpProfileBackend.h"
#include "platform/backend/Services.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/harness/ScriptRunner.h"
#include "platform/http/CurlClient.h"
#include "platform/room/RoomTypes.h"
#include "platform/shell/ShellSettings.h"
#include "platform/shell/ShellState.h"

namespace client {

// False comes only from the embedded path, where the store cannot be opened or the profile cannot
// be loaded. With a server, a failed or missing login is logged and the result is still true.
bool SetUpShell(ClientApp& app, std::string& error) {
    const std::string dir = app.dataDir();
    shell::ShellSettings settings = shell::ShellSettings::LoadOrCreate(dir + "/settings.json");
    adnet::NetworkA::Get().Configure(settings.ads.a, settings.ads.enabled);
    adnet::NetworkB::Get().Configure(settings.ads.b, settings.ads.enabled);
    DelayHandler::Reset();

    ShellState& state = ShellState::Instance();
    // `answered` and `loaded` are kept apart so that a refused login can be told from a server
    // that stayed silent.
    bool answered = false;
    bool loaded = false;
    std::string loadError;
    auto onLoaded = [&](bool ok, const std::string& e) {
        answered = true;
        loaded = ok;
        loadError = e;
    };
    std::shared_ptr<backendclient::BackendSession> session;
    if (settings.backendUrl.empty()) {
        // No server: the backend runs here, on profile.db, and answers at once.
        static std::unique_ptr<EmbeddedBackend> embedded;
        // The old backend goes before the new one is made, so two never exist on the same
        // profile.db. The assignment alone would open the new one first and only then destroy the
        // old.
        embedded.reset();
        embedded = EmbeddedBackend::Open(dir + "/profile.db", settings.profile.startCoins, error);
        if (!embedded) {
            return false;
        }
        // The session works on the embedded backend itself, which is why that one is static: it
        // has to live on after this function returns.
        session = std::make_shared<backendclient::BackendSession>(*embedded, EmbeddedBackend::kBaseUrl, dir);
        session->SetLocal(true);
        backendclient::CurrentSession() = session;
        state.profile.Open(std::make_unique<backendclient::HttpProfileBackend>(session), settings.profile,
                           onLoaded);
        // There is no waiting loop here: the check relies on onLoaded having run inside Open.
        if (!loaded) {
            error = "cannot load the player's profile from " + dir + "/profile.db: " + loadError;
            return false;
        }
    } else {
        http::Client().Attach(app.engine());
        // The token handler is set before Open starts the login, so that the first token already
        // reaches the room code.
        session = std::make_shared<backendclient::BackendSession>(http::Client(), settings.backendUrl, dir);
        // The room server of a backend takes the player's id from this token.
        session->onToken = [](const std::string& token) { room::SetSessionToken(token); };
        backendclient::CurrentSession() = session;
        state.profile.Open(std::make_unique<backendclient::HttpProfileBackend>(session), settings.profile,
                           onLoaded);
        // The first screen shows the server's balance: wait a moment for the login. A server that does not
        // answer leaves the client running, its menu saying so.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // No frames run during this wait, as the first scene is not loaded yet; the HTTP client is
        // driven directly, in waits of 20 ms. An answer, good or bad, ends the loop early.
        while (!answered && std::chrono::steady_clock::now() < until) {
            http::Client().Wait(20);
        }
        if (!loaded) {
            engine::Log::Error("Backend login failed: " +
                               (answered ? loadError : "no answer from " + settings.backendUrl));
            return true;
        }
    }
    // Reached only with a loaded profile, since both paths return before this when loading fails.
    state.nameMy = state.profile.GetPlayerName();
    // The installation's default picture, unless the player picked one on the profile card.
    state.avatarMy = state.profile.GetUserData("Avatar", settings.avatar);
    state.backendId = state.profile.GetPlayerId();
    state.room = settings.room;
    state.app = settings.app;
    engine::Log::Info("Profile " + state.backendId + " (" + state.nameMy +
                      "): " + std::to_string(state.profile.GetCoins()) + " coins");
    return true;
}

namespace {

// Runs frames in real time until the profile is loaded and no request is on its way; false after `seconds`.
bool WaitForBackend(double seconds) {
    ShellState& state = ShellState::Instance();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Both conditions are needed: a count of zero alone would not show that the profile has
    // loaded. They are tested before the time limit, so a profile that is already settled succeeds
    // without running a frame, and an answer that comes in the last frame still counts.
    while (!(state.profile.loaded() && state.profile.pendingRequests() == 0)) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        engine::Engine::Current().Frame();
        // The short sleep keeps the loop from using a whole processor core while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Compares with the names that shell::ToString gives, so scripts use exactly those spellings. The
// list is written out by hand: a new reason has to be added here before scripts can use it. When
// nothing matches, `reason` is left as it was.
bool ParseReason(const std::string& text, shell::CoinReason& reason) {
    for (shell::CoinReason r :
         {shell::CoinReason::Unspecified, shell::CoinReason::Stake, shell::CoinReason::Payout,
          shell::CoinReason::DrawRefund, shell::CoinReason::VideoReward, shell::CoinReason::CashOut}) {
        if (text == shell::ToString(r)) {
            reason = r;
            return true;
        }
    }
    return false;
}

}  // namespace

// The commands capture nothing and fetch ShellState when they run, so they can be registered
// before the profile is loaded.
void AddShellCommands(harness::ScriptRunner& runner) {
    runner.AddCommand("wait-backend", [](const std::string& args, std::string& error) {
        const std::string text = harness::Unquote(args);
        // No argument means ten seconds. Text that atof cannot read counts as 0, which leaves
        // almost no time to wait.
        const double seconds = text.empty() ? 10.0 : std::atof(text.c_str());
        if (!WaitForBackend(seconds)) {
            const ShellState& state = ShellState::Instance();
            // Tells which half of the wait failed: a loaded profile with requests outstanding, or
            // no profile at all.
            error = state.profile.loaded() ? std::to_string(state.profile.pendingRequests()) +
                                                 " profile requests still unanswered"
                                           : "the profile is not loaded: " + state.profile.ConnectionLine();
            return false;
        }
        return true;
    });
    runner.AddCommand("change-coins", [](const std::string& args, std::string& error) {
        std::istringstream in(args);
        std::string direction, reasonText, match;
        long long amount = 0;
        shell::CoinReason reason{};
        // The words are read first and judged after, from left to right: "add 500 payout m1" gives
        // the direction "add", the amount 500, the reason Payout and, further down, the match
        // "m1".
        if (!(in >> direction >> amount >> reasonText) || (direction != "add" && direction != "subtract") ||
            !ParseReason(reasonText, reason)) {
            error = "change-coins needs add|subtract N REASON [MATCH]";
            return false;
        }
        in >> match;
        // The match is optional: without a fourth word it stays empty in the tag.
        const shell::CoinTag tag{reason, match, ""};
        ProfileStore& profile = ShellState::Instance().profile;
        if (direction == "add") {
            profile.AddCoins(amount, tag);
        } else {
            profile.SubtractCoins(amount, tag);
        }
        // True means only that the change was handed to the profile store; its outcome is not
        // looked at here.
        return true;
    });
    runner.AddCommand("expect-coins", [](const std::string& args, std::string& error) {
        const std::string text = harness::Unquote(args);
        long long expected = 0;
        // The number must fill the whole text, so "100" passes while "1.5" and "100 coins" are
        // refused, because reading stops before the end.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            error = "expect-coins needs a whole number, got \"" + text + "\"";
            return false;
        }
        // The balance is compared once, as it stands now, without waiting for requests under way.
        const long long found = ShellState::Instance().profile.GetCoins();
        if (found != expected) {
            error = "expected " + std::to_string(expected) + " coins, found " + std::to_string(found);
            return false;
        }
        return true;
    });
}

}  // namespace client

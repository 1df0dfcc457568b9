/*
 * Registers script steps that take a client from connecting to a room server to playing a Snakes
 * and Ladders game there. The usual order is connect, create or join, wait for players, fill in
 * the room's handover data, load the scene, autoplay. The steps pass nothing to each other
 * directly: they share the process-wide room client, the shell state and the handover statics.
 * Waiting is done in WaitReal, which runs frames through the driver until a condition holds or a
 * wall-clock limit passes.
 */
#include "client/OnlineScriptCommands.h"

#include <charconv>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>

#include "handover/OnlineSelection.h"
#include "handover/SnlRoom.h"
#include "online_snl/MultiPlayerGameManager.h"
#include "online_snl/MultiplayerDiceAnimator.h"
#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/harness/Driver.h"
#include "platform/harness/ScriptRunner.h"
#include "platform/room/NetworkClient.h"
#include "platform/room/OfflineClient.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"

namespace client {

namespace {

// A network answer takes real seconds, whatever pace the engine's own time keeps.
constexpr double kAnswerSeconds = 20;

// Runs frames until the condition holds or that many real seconds have passed.
bool WaitReal(harness::Driver& driver, const std::function<bool()>& condition, double seconds) {
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running a frame, even with a limit of 0. The steady clock is not moved by changes to the
    // system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        driver.Frames(1);
    }
    return true;
}

// Accepts a word only if all of it is a number in range: "12" passes, while "12s", "+12", an empty
// word and an overflowing value fail. out may have been written even on failure, as "12s" leaves
// 12 in it.
bool ParseInt(const std::string& text, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Splits at whitespace and gives quotes no meaning, so an argument read this way cannot contain a
// space.
std::vector<std::string> Words(const std::string& args) {
    std::istringstream in(args);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Returns the client in use, first replacing it if it is the offline one. The static pointer owns
// the replacement, because room::SetClient is given a plain pointer.
room::RoomClient& NetworkClient(harness::Driver& driver) {
    // The app starts with the offline client; a connection needs the network one.
    static std::unique_ptr<room::RoomClient> net;
    if (dynamic_cast<room::OfflineClient*>(&room::Client())) {
        // The scene-sync setting is read from the old client before the switch and carried over,
        // so a choice made earlier is not lost.
        const bool sync = room::Client().AutomaticallySyncScene();
        net = room::CreateNetworkClient();
        net->SetAutomaticallySyncScene(sync);
        room::SetClient(net.get());
        engine::Engine* e = &driver.engine();
        net->SetSceneLoader([e](const std::string& scene) { e->LoadScene(scene); });
    }
    return room::Client();
}

// Runs frames until the client is in a room. On each test that finds the client merely Connected,
// retry is called; an empty retry, as room-create passes, means the first request is the only one.
bool WaitInRoom(harness::Driver& driver, const std::function<void()>& retry, std::string& error) {
    // These steps stand in for the menu and the waiting room: the shell must not route the joined room there.
    std::string& selected = handover::OnlineSelectionHandOver::gameSelectedName;
    const std::string chosen = selected;
    selected.clear();
    // Puts the selected name back on every way out of the function, whether the wait succeeded or
    // not.
    struct Restore {
        std::string& to;
        std::string value;
        ~Restore() { to = value; }
    } restore{selected, chosen};
    room::RoomClient& rooms = room::Client();
    const bool ok = WaitReal(
        driver,
        [&] {
            if (rooms.State() == room::ClientState::Connected && retry) {
                retry();  // the room is not there yet: ask again
            }
            return rooms.InRoom();
        },
        kAnswerSeconds);
    if (!ok) {
        error = std::string("not in a room; the client is ") + room::ToString(rooms.State());
    }
    return ok;
}

}  // namespace

void AddOnlineScriptCommands(harness::ScriptRunner& runner, harness::Driver& driver) {
    runner.AddCommand("room-connect", [&driver](const std::string& args, std::string& error) {
        room::RoomClient& rooms = NetworkClient(driver);
        // The remaining settings come from the shell, as for a normal connection; only the address
        // is replaced.
        room::ConnectSettings settings = ShellState::Instance().RoomConnectSettings("1.0");
        settings.serverAddress = harness::Unquote(args);
        // The menu may be on its way to the server of the settings: this server instead.
        if (rooms.State() != room::ClientState::Disconnected) {
            // Disconnecting is completed while frames run, so the state is awaited before a new
            // connection is asked for.
            rooms.Disconnect();
            WaitReal(
                driver, [&] { return rooms.State() == room::ClientState::Disconnected; }, kAnswerSeconds);
        }
        // If Connect refuses, the step fails at once; the wait is reached only after an accepted
        // request.
        if (!rooms.Connect(settings) ||
            !WaitReal(
                driver, [&] { return rooms.IsConnectedAndReady(); }, kAnswerSeconds)) {
            error = "cannot connect to the room server at " + settings.serverAddress;
            return false;
        }
        return true;
    });
    runner.AddCommand("room-create", [&driver](const std::string& args, std::string& error) {
        room::RoomOptions options;
        options.maxPlayers = 2;
        options.isVisible = false;
        options.playerTtlMs = 60000;
        // A true result means only that the request was accepted. Being in the room comes later,
        // which is what WaitInRoom waits for.
        if (!room::Client().CreateRoom(harness::Unquote(args), options)) {
            error = "the client refused to create the room";
            return false;
        }
        return WaitInRoom(driver, {}, error);
    });
    runner.AddCommand("room-join", [&driver](const std::string& args, std::string& error) {
        const std::string name = harness::Unquote(args);
        // Set before joining, so this client already follows the room's scene when the creator
        // loads one.
        room::Client().SetAutomaticallySyncScene(true);
        room::Client().JoinRoom(name);
        return WaitInRoom(
            driver, [name] { room::Client().JoinRoom(name); }, error);
    });
    runner.AddCommand("room-wait-players", [&driver](const std::string& args, std::string& error) {
        const auto words = Words(args);
        long long n = 0, seconds = 60;
        // The seconds may be left out, giving 60, but a second word that is present has to be a
        // number.
        if (words.empty() || !ParseInt(words[0], n) || (words.size() > 1 && !ParseInt(words[1], seconds))) {
            error = "room-wait-players needs a count and maybe seconds";
            return false;
        }
        // At least n players are enough, so the step also passes when more are present.
        if (!WaitReal(
                driver, [&] { return static_cast<long long>(room::Client().PlayerList().size()) >= n; },
                static_cast<double>(seconds))) {
            error = "expected " + std::to_string(n) + " players, found " +
                    std::to_string(room::Client().PlayerList().size());
            return false;
        }
        return true;
    });
    runner.AddCommand("snl-online-room", [](const std::string& args, std::string& error) {
        const auto words = Words(args);
        long long stake = 0;
        // Exactly four words are needed.
        if (words.size() != 4 || !ParseInt(words[0], stake)) {
            error = "snl-online-room needs STAKE PATTERN AVATAR0 AVATAR1";
            return false;
        }
        const std::vector<int32_t> pattern = SNLMain::ParsePatternText(words[1]);
        handover::SnlRoomHandOver::Instance =
            handover::SnlRoom{handover::GameMode::Classic, static_cast<int32_t>(stake), pattern, ""};
        handover::SnlRoomHandOver::playerSprite = {words[2], words[3]};
        // WaitInRoom blanks this name while it waits and then restores it, so the step may run
        // before or after joining.
        handover::OnlineSelectionHandOver::gameSelectedName = "SnlPrivateRoom";
        // The stake is kept in two places, the room record above and the shell's payout; both have
        // to carry the same amount.
        ShellState::Instance().payoutCoins = static_cast<int32_t>(stake);
        room::Client().SetAutomaticallySyncScene(true);
        return true;
    });
    runner.AddCommand("room-load", [&driver](const std::string& args, std::string&) {
        room::Client().LoadLevel(harness::Unquote(args));
        driver.Frames(1);
        return true;
    });
    runner.AddCommand("snl-autoplay", [&driver](const std::string& args, std::string& error) {
        const auto words = Words(args);
        long long seconds = 0;
        if (words.empty() || !ParseInt(words[0], seconds)) {
            error = "snl-autoplay needs real seconds";
            return false;
        }
        const bool idle = words.size() > 1 && words[1] == "idle";
        // The count goes down after each tap and stops the step on reaching exactly 0: with rolls
        // 2 it goes 1, 0. The default of -1 moves away from 0 and so sets no limit, as does a
        // given 0 or negative number.
        long long rolls = -1;  // stop after this many own rolls, the game still running
        if (words.size() > 1 && words[1] == "rolls" && (words.size() < 3 || !ParseInt(words[2], rolls))) {
            error = "snl-autoplay SECONDS rolls N needs a number";
            return false;
        }
        engine::Engine& e = driver.engine();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        using Game = SNLMain::MultiPlayerGameManager;
        while (std::chrono::steady_clock::now() < until) {
            // Any scene but the game's ends the step as a success, so the game scene has to be
            // current before this step starts.
            if (e.sceneName() != "Snl_GamePlay") {
                return true;  // the victory scene, or the menu after leaving
            }
            // The manager is looked up again for each frame, since it can be absent. Seat -1
            // stands for that case, and the range test below keeps it from being used as an index.
            Game* gm = Game::Instance;
            const int seat = gm ? gm->LocalSeat() : -1;
            if (!idle && seat >= 0 && seat < static_cast<int>(gm->playerDiceAnimator.size())) {
                SNLMain::MultiplayerDiceAnimator* die = gm->playerDiceAnimator[seat];
                // Whether this device may roll is read from the die's button, as a player would
                // see it, and the tap goes through the driver rather than calling the game
                // directly.
                if (die->click && die->click->interactable && !gm->Finished()) {
                    std::string tapError;
                    if (!driver.Tap(die->object().Path(), tapError)) {
                        error = tapError;
                        return false;
                    }
                    if (--rolls == 0) {
                        driver.Frames(30);  // the die shows its roll
                        return true;
                    }
                }
            }
            // Runs after a tap as well, so the game can react before the button is looked at
            // again.
            driver.Frames(1);
        }
        // Reached only when time runs out with the game scene still showing, which counts as a
        // failure, in idle mode too.
        error = "the game did not end within " + std::to_string(seconds) + " seconds";
        return false;
    });
    runner.AddCommand("expect-user-data", [](const std::string& args, std::string& error) {
        const auto [key, value] = harness::SplitFirst(args);
        // Compares what the profile holds at this moment, without running frames, so any wait for
        // a change has to come from an earlier step.
        const std::string found = ShellState::Instance().profile.GetUserData(key, "");
        if (found != value) {
            error = "expected " + key + " = \"" + value + "\", found \"" + found + "\"";
            return false;
        }
        return true;
    });
    runner.AddCommand("log-coins", [](const std::string&, std::string&) {
        engine::Log::Info("Coins: " + std::to_string(ShellState::Instance().profile.GetCoins()));
        return true;
    });
}

}  // namespace client

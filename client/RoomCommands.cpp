/*
 * Registers script steps that bring a client into an online chess room and prepare the game. Steps
 * that depend on the server send a request through the shared room client, then run frames in
 * RunUntil until the client's state shows the result or the limit passes. A script connects before
 * it joins, and joins before it waits for players. The chess-room and chess-clock steps contact no
 * server: they write static values, so they belong before the code that reads them runs.
 */
#include "client/RoomCommands.h"

#include <cstdlib>
#include <sstream>

#include "online_chess/GameManager.h"
#include "online_chess/MultiplayerRoomWatingChess.h"
#include "online_chess/RoomManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/harness/ScriptRunner.h"
#include "platform/room/RoomClient.h"

namespace client {

namespace {

// Runs frames in real time until the condition holds; false after `seconds`.
bool RunUntil(const std::function<bool()>& condition, double seconds) {
    engine::Engine& e = engine::Engine::Current();
    // Real-time pacing is needed because the limit has to allow for a server's answer; the earlier
    // pacing is restored for the steps that follow.
    const bool pacing = e.clock().RealtimePacing();
    e.clock().SetRealtimePacing(true);
    const bool ok = e.RunUntil(condition, seconds);
    e.clock().SetRealtimePacing(pacing);
    return ok;
}

// Uses the fallback when no number can be read. The stream is tested, not the value, so an
// explicit 0 stays 0.
double SecondsOr(std::istringstream& in, double fallback) {
    double seconds = 0;
    return in >> seconds ? seconds : fallback;
}

}  // namespace

void AddRoomCommands(harness::ScriptRunner& runner) {
    runner.AddCommand("room-connect", [](const std::string& args, std::string& error) {
        std::istringstream in(args);
        room::ConnectSettings settings;
        // Both words are required. The name serves as nickname and as user id.
        if (!(in >> settings.serverAddress >> settings.nickName)) {
            error = "room-connect needs HOST:PORT NAME";
            return false;
        }
        settings.userId = settings.nickName;
        settings.appId = "boardgames";
        settings.gameVersion = MultiPlayerChess::RoomManager::kGameVersion;
        // The outcome is read from the client's state, which changes while RunUntil runs frames;
        // the error text names the state it stopped in.
        room::Client().Connect(settings);
        if (!RunUntil([] { return room::Client().IsConnectedAndReady(); }, 10)) {
            error = "not connected to " + settings.serverAddress + " after 10 s (" +
                    room::ToString(room::Client().State()) + ")";
            return false;
        }
        return true;
    });
    runner.AddCommand("room-join", [](const std::string& args, std::string& error) {
        const std::string name = harness::Unquote(args);
        // Tested after unquoting, so it is the room name itself that must not be empty.
        if (name.empty()) {
            error = "room-join needs ROOM";
            return false;
        }
        // Joining also creates the room if needed, so two clients can run this same step in either
        // order, with no retry.
        room::Client().JoinOrCreateRoom(name, MultiPlayerChess::RoomManager::Options());
        if (!RunUntil([] { return room::Client().InRoom(); }, 10)) {
            error = "not in room " + name + " after 10 s";
            return false;
        }
        return true;
    });
    runner.AddCommand("wait-players", [](const std::string& args, std::string& error) {
        std::istringstream in(args);
        int count = 0;
        if (!(in >> count)) {
            error = "wait-players needs N";
            return false;
        }
        const double seconds = SecondsOr(in, 10);
        // Without a current room the count is 0 rather than an error, so the wait can begin before
        // the room is known.
        auto players = [] {
            const room::RoomInfo* r = room::Client().CurrentRoom();
            return r ? r->PlayerCount() : 0;
        };
        // The count has to match exactly: 3 players do not satisfy wait-players 2. This also lets
        // a script wait for someone to leave, as with wait-players 1 after a game of two.
        if (!RunUntil([&] { return players() == count; }, seconds)) {
            error = "expected " + std::to_string(count) + " players, found " + std::to_string(players());
            return false;
        }
        return true;
    });
    runner.AddCommand("chess-room", [](const std::string& args, std::string& error) {
        std::istringstream in(args);
        int stake = 0;
        std::string white, black;
        if (!(in >> stake >> white >> black)) {
            error = "chess-room needs STAKE WHITE BLACK";
            return false;
        }
        using Room = MultiPlayerChess::MultiplayerRoomWatingChess;
        // Fills the statics of the waiting room directly, in place of going through its scene:
        // white becomes player1 and black player2.
        Room::Instance = handover::ChessRoom{stake};
        Room::player1 = white;
        Room::player2 = black;
        Room::playerSprite = {"avatar_1", "avatar_2"};
        return true;
    });
    runner.AddCommand("chess-clock", [](const std::string& args, std::string& error) {
        // atof gives 0 for text that is not a number, so the test below rejects it together with 0
        // and negative values.
        const double seconds = std::atof(args.c_str());
        if (seconds <= 0) {
            error = "chess-clock needs SECONDS above 0";
            return false;
        }
        // The value is static, so it stays in force for later games in this process until it is
        // set again.
        MultiPlayerChess::GameManager::s_StartClockTime = seconds;
        return true;
    });
    runner.AddCommand("wait-log", [](const std::string& args, std::string& error) {
        // TEXT may be quoted; a trailing number is the time limit.
        std::string text = args;
        double seconds = 10;
        // With "game over" 5 the last word parses, leaving the quoted text and a limit of 5. With
        // "game over" alone the last word is over" and does not parse, so the whole text is kept
        // and the limit stays 10.
        if (const size_t space = text.find_last_of(' '); space != std::string::npos) {
            char* end = nullptr;
            const std::string last = text.substr(space + 1);
            const double parsed = std::strtod(last.c_str(), &end);
            if (end && *end == '\0' && !last.empty()) {
                seconds = parsed;
                text = text.substr(0, space);
            }
        }
        text = harness::Unquote(text);
        if (!RunUntil([&] { return engine::Log::Contains(text); }, seconds)) {
            error = "no log line with \"" + text + "\" after " + std::to_string(seconds) + " s";
            return false;
        }
        return true;
    });
}

}  // namespace client

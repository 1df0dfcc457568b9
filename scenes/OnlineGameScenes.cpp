// The scene of the online chess game, until the game itself lands: "Chess_GP_Multiplayer" is reached from
// the private chess room's Play on both devices and says so. ("Snl_GamePlay" is the online Snakes and Ladders
// game, in SnlOnlineGameScene.cpp.)
//
// Object names: Canvas/Title, Canvas/Players (the room's players), Canvas/Leave (leaves the room, back to
// "MenuScene").
#include "platform/engine/Engine.h"
#include "platform/engine/Text.h"
#include "platform/room/RoomClient.h"
#include "scenes/AllScenes.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

void BuildOnlineGame(engine::Engine& e, const std::string& title) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"game_background", {}});
    MakeText(canvas, "Title", title, {0.5f, 0.5f}, {0, 300}, {1000, 140}, 80, {1, 0.95f, 0.8f, 1}, true);
    std::string players;
    for (const room::Player& p : room::Client().PlayerList()) {
        players += (players.empty() ? "" : "  vs  ") + p.nickName;
    }
    MakeText(canvas, "Players", players, {0.5f, 0.5f}, {0, 120}, {1000, 90}, 54, {1, 1, 1, 0.9f}, true);
    MakeButton(canvas, "Leave", "Leave", {0.5f, 0.5f}, {0, -200}, {420, 130},
               [&e] {
                   room::Client().LeaveRoom(true);
                   e.LoadScene("MenuScene");
               },
               "Leave", {"button_red", {}});
}

}  // namespace

void RegisterOnlineScenes() {
    engine::Engine::RegisterScene("Chess_GP_Multiplayer",
                                  [](engine::Engine& e) { BuildOnlineGame(e, "Chess online"); });
}

}  // namespace scenes

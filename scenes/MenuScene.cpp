// "MenuScene": the shell's menu. Later features add their buttons and screens here.
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "scenes/AllScenes.h"
#include "scenes/SceneKit.h"

namespace scenes {

void BuildMenuScene(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;

    MakeText(canvas, "Title", "Board Games", {0.5f, 1}, {0, -230}, {1000, 160}, 110, {1, 0.95f, 0.8f, 1}, true);
    MakeText(canvas, "Subtitle", "Snakes & Ladders  \xC2\xB7  Chess", {0.5f, 1}, {0, -350}, {1000, 80}, 44,
             {0.85f, 0.88f, 1, 0.9f});

    engine::Object* profile = MakePanel(canvas, "Profile", {0.5f, 1}, {0, -560}, {900, 220},
                                        {"panel", {1, 1, 1, 0.95f}});
    MakePanel(profile, "Avatar", {0, 0.5f}, {130, 0}, {170, 170}, {"avatar_0", {}});
    MakeText(profile, "PlayerName", "Player", {0, 0.5f}, {470, 40}, {520, 80}, 56, engine::Color::Rgb(40, 44, 70),
             true)
        ->alignment = engine::Text::Align::Left;
    MakePanel(profile, "CoinIcon", {0, 0.5f}, {250, -45}, {70, 70}, {"coin", {}});
    MakeText(profile, "Coins", "0", {0, 0.5f}, {500, -45}, {420, 70}, 52, engine::Color::Rgb(200, 140, 20), true)
        ->alignment = engine::Text::Align::Left;

    MakeButton(canvas, "SnakesAndLadders", "Snakes & Ladders", {0.5f, 0.5f}, {0, 120}, {820, 200},
               [&e] { e.LoadScene("Scene_HomeScreen"); }, "OpenSnakesAndLadders", {"button_green", {}});
    MakeButton(canvas, "Chess", "Chess", {0.5f, 0.5f}, {0, -130}, {820, 200}, [&e] { e.LoadScene("HomeScreen"); },
               "OpenChess", {"button", {}});
}

}  // namespace scenes

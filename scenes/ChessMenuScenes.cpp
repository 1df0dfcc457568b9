// The older chess menu: "GAMEMANAGER" (mode) and "OPTIONS" (the three levels), served by Chess::GameManager.
#include "chess/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Text.h"
#include "scenes/ChessSceneParts.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {
// Lays the common ground of both menu scenes: camera, sound player, manager, canvas and title. It
// returns only the manager, whose pointer the button lambdas copy, so callers fetch the canvas by
// name; "Canvas" here has to match their Find calls.
Chess::GameManager* MakeMenuBase(engine::Engine& e, const char* title) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(30, 34, 46));
    MakeChessSoundPlayer(e);
    engine::Object* manager = e.CreateObject("GameManager");
    auto* gm = manager->Add<Chess::GameManager>();
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakeText(canvas, "Title", title, {0.5f, 1}, {0, -300}, {900, 150}, 100, {1, 0.95f, 0.8f, 1}, true);
    return gm;
}
}  // namespace

void BuildChessMenu(engine::Engine& e) {
    Chess::GameManager* gm = MakeMenuBase(e, "Chess");
    // Works only after MakeMenuBase has run, since that call creates the canvas.
    engine::Object* canvas = e.Find("Canvas");
    MakeButton(canvas, "PlayVsComp", "Play vs Computer", {0.5f, 0.5f}, {0, 150}, {820, 190},
               [gm] { gm->PlayVsComp(); }, "PlayVsComp", {"button_green", {}});
    MakeButton(canvas, "PlayVsFriend", "Play vs Friend", {0.5f, 0.5f}, {0, -100}, {820, 190},
               [gm] { gm->PlayVsFriend(); }, "PlayVsFriend", {"button", {}});
    // The two scene changes on this page go straight to the engine, while the two game modes go
    // through the manager.
    MakeButton(canvas, "ChessHome", "Chess Home", {0.5f, 0.5f}, {0, -350}, {820, 190},
               [&e] { e.LoadScene("HomeScreen"); }, "LoadHomeScreen", {"button", {}});
    MakeButton(canvas, "BackToMenu", "", {0, 1}, {90, -90}, {120, 120}, [&e] { e.LoadScene("MenuScene"); },
               "LoadMenuScene", {"back_arrow", {}});
}

// Each level has its own method on the manager, so the buttons pass no level value.
void BuildChessOptions(engine::Engine& e) {
    Chess::GameManager* gm = MakeMenuBase(e, "Choose a Level");
    engine::Object* canvas = e.Find("Canvas");
    MakeButton(canvas, "Easy", "Easy", {0.5f, 0.5f}, {0, 250}, {720, 180}, [gm] { gm->Easy(); }, "Easy",
               {"button_green", {}});
    MakeButton(canvas, "Medium", "Medium", {0.5f, 0.5f}, {0, 20}, {720, 180}, [gm] { gm->Medium(); },
               "Medium", {"button", {}});
    MakeButton(canvas, "Hard", "Hard", {0.5f, 0.5f}, {0, -210}, {720, 180}, [gm] { gm->Hard(); }, "Hard",
               {"button_red", {}});
    // Goes back one step to the mode page, unlike the arrow there, which leaves for MenuScene.
    MakeButton(canvas, "BackToMenu", "", {0, 1}, {90, -90}, {120, 120}, [&e] { e.LoadScene("GAMEMANAGER"); },
               "LoadChessMenu", {"back_arrow", {}});
}

}  // namespace scenes

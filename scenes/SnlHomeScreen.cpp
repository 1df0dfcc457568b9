// "Scene_HomeScreen": the choice of a Snakes and Ladders game on this device.
#include <algorithm>

#include "handover/SnlRoom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Random.h"
#include "platform/engine/Text.h"
#include "platform/shell/ShellState.h"
#include "scenes/SceneKit.h"
#include "scenes/SnlScenes.h"
#include "snl/GameSelection.h"

namespace scenes {
namespace {

// Has to be at least the largest seat count passed to ComputerGameAvatars, because that loop ends
// only once it holds enough distinct names.
constexpr int kAvatars = 16;

// The player's avatar first, then distinct random ones for the computer seats, as a random table would give
// them.
std::vector<std::string> ComputerGameAvatars(int seats) {
    // The player's avatar is in the list before any draw, so the duplicate check below also keeps
    // the computer seats from taking it.
    std::vector<std::string> avatars{ShellState::Instance().avatarMy};
    // A name already in the list is dropped and the loop draws again. For 4 seats it runs until
    // three new names are accepted; for 1 seat or fewer it returns just the player's.
    while (static_cast<int>(avatars.size()) < seats) {
        std::string pick = "avatar_" + std::to_string(engine::Random::Range(0, kAvatars));
        if (std::find(avatars.begin(), avatars.end(), pick) == avatars.end()) {
            avatars.push_back(pick);
        }
    }
    return avatars;
}

}  // namespace

void BuildSnlHomeScreen(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;

    // Created before the buttons because their handlers capture this component's pointer.
    engine::Object* selectionObject = e.CreateObject("GameSelection");
    auto* selection = selectionObject->Add<SNLMain::GameSelection>();

    MakePanel(canvas, "Logo", {0.5f, 1}, {0, -300}, {380, 380}, {"logo_snl", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;
    MakeText(canvas, "Title", "Snakes & Ladders", {0.5f, 1}, {0, -560}, {1000, 130}, 96, {1, 0.95f, 0.8f, 1},
             true);

    // Returns the click handler for one button. The handler runs after this function has returned,
    // so it copies the game name and the flag; the engine is held by reference and has to outlive
    // the buttons.
    auto choose = [&e, selection](const std::string& game, bool computers) {
        return [&e, selection, game, computers] {
            selection->SelectGame(game);
            selection->SelectAI(computers);
            if (computers) {
                // The first character of the name is the seat count: "4pComp" gives '4' - '0' = 4,
                // hence the player and three computer avatars. A new game name must also start
                // with a single digit.
                handover::SnlRoomHandOver::selectAiSprite = ComputerGameAvatars(game[0] - '0');
            }
            e.LoadScene("Scene_GamePlay_AI");
        };
    };

    MakeText(canvas, "FriendsHeading", "Play with friends", {0.5f, 0.5f}, {0, 250}, {900, 70}, 50,
             {0.9f, 0.92f, 1, 0.95f}, true);
    MakeButton(canvas, "2p", "2 Players", {0.5f, 0.5f}, {-335, 120}, {310, 130}, choose("2p", false),
               "SelectGame 2p");
    MakeButton(canvas, "3p", "3 Players", {0.5f, 0.5f}, {0, 120}, {310, 130}, choose("3p", false),
               "SelectGame 3p");
    MakeButton(canvas, "4p", "4 Players", {0.5f, 0.5f}, {335, 120}, {310, 130}, choose("4p", false),
               "SelectGame 4p");

    MakeText(canvas, "ComputerHeading", "Play with the computer", {0.5f, 0.5f}, {0, -70}, {900, 70}, 50,
             {0.9f, 0.92f, 1, 0.95f}, true);
    MakeButton(canvas, "2pComp", "1 vs 1", {0.5f, 0.5f}, {-200, -210}, {360, 160}, choose("2pComp", true),
               "SelectGame 2pComp", {"button_green", {}});
    MakeButton(canvas, "4pComp", "1 vs 3", {0.5f, 0.5f}, {200, -210}, {360, 160}, choose("4pComp", true),
               "SelectGame 4pComp", {"button_green", {}});

    MakeButton(canvas, "Back", "Back", {0.5f, 0}, {0, 260}, {420, 140}, [&e] { e.LoadScene("MenuScene"); },
               "Back", {"button_red", {}});
}

}  // namespace scenes

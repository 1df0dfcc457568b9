/*
 * Handles the buttons of a menu: each handler sets static options, which outlive the scene change,
 * and then loads the next scene. Medium and Hard both search at depth 3 and differ just in isHard.
 * PlayVsComp goes to OPTIONS first, while PlayVsFriend starts GAMEPLAY directly.
 */
#include "chess/GameManager.h"

#include "chess/AI_Script.h"
#include "chess/GamePlayManager.h"
#include "platform/engine/Engine.h"

namespace Chess {

GameManager::GameManager() {
    RegisterMethod("PlayVsComp", [this] { PlayVsComp(); });
    RegisterMethod("Easy", [this] { Easy(); });
    RegisterMethod("Medium", [this] { Medium(); });
    RegisterMethod("Hard", [this] { Hard(); });
    RegisterMethod("PlayVsFriend", [this] { PlayVsFriend(); });
}

void GameManager::PlayVsComp() {
    GamePlayManager::Mode = false;
    engine().LoadScene("OPTIONS");
}

void GameManager::Easy() {
    AI_Script::Depth = 2;
    isHard = false;
    engine().LoadScene("GAMEPLAY");
}

void GameManager::Medium() {
    AI_Script::Depth = 3;
    isHard = false;
    engine().LoadScene("GAMEPLAY");
}

void GameManager::Hard() {
    AI_Script::Depth = 3;
    isHard = true;
    engine().LoadScene("GAMEPLAY");
}

void GameManager::PlayVsFriend() {
    GamePlayManager::Mode = true;
    engine().LoadScene("GAMEPLAY");
}

}  // namespace Chess

#pragma once

#include <string>
#include <vector>

#include "rules/snl/Pieces.h"

namespace engine {
class Engine;
}

// The Snakes and Ladders scenes and the board data they are built from.
namespace scenes {

// A snake or ladder of the pool, its ends as block numbers counted from 1: the rules' own pool, which the
// server's referee reads too.
using SnlPiece = SNLMain::PieceSpec;

// The pool of pieces; a game draws 15 of the first 19.
inline const std::vector<SnlPiece>& SnlPiecePool() {
    return SNLMain::PiecePool();
}

constexpr int kSnlRows = 10;
constexpr int kSnlColumns = 10;
constexpr float kSnlBoardScale = 0.6608203f;  // the scale of every board picture in the scene
constexpr float kSnlBlockPitch = 1.0f;        // world units between block centres

void BuildSnlGameScene(engine::Engine& e);        // "Scene_GamePlay_AI"
void BuildSnlVictoryScene(engine::Engine& e);     // "scene_Victory"
void BuildSnlHomeScreen(engine::Engine& e);       // "Scene_HomeScreen"
void BuildSnlWaitingScene(engine::Engine& e);     // "Snl_GameWaiting"
void BuildSnlOnlineGameScene(engine::Engine& e);  // "Snl_GamePlay"

}  // namespace scenes

#pragma once

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace scenes {

// Registers every scene builder by its scene name. Each builder lives in its own file; each subsystem's
// scenes are registered by its own function.
void RegisterAllScenes();

void BuildMenuScene(engine::Engine& e);
void RegisterSnlScenes();     // SnlScenes.cpp
void RegisterChessScenes();   // ChessScenes.cpp
void RegisterShellScenes();   // ShellScenes.cpp
void RegisterPlayerServiceScenes();  // PlayerServiceScenes.cpp
// The menu's leaderboard, cash-out and settings buttons, the update panel, configuration and push.
void AddPlayerServicesToMenu(engine::Engine& e, engine::Object* canvas);  // MenuServices.cpp

}  // namespace scenes

#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// Registers every scene builder by its scene name. Each builder lives in its own file; each subsystem's
// scenes are registered by its own function.
void RegisterAllScenes();

void BuildMenuScene(engine::Engine& e);
void RegisterSnlScenes();     // SnlScenes.cpp
void RegisterChessScenes();   // ChessScenes.cpp
void RegisterShellScenes();   // ShellScenes.cpp
void RegisterOnlineScenes();  // OnlineGameScenes.cpp

}  // namespace scenes

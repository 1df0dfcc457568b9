#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// Registers every scene builder by its scene name. Each builder lives in its own file.
void RegisterAllScenes();

void BuildMenuScene(engine::Engine& e);

}  // namespace scenes

// The scenes of the menu shell.
#include "scenes/AllScenes.h"

namespace scenes {

void RegisterShellScenes() {}

}  // namespace scenes

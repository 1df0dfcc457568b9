// The scenes of Snakes and Ladders.
#include "scenes/AllScenes.h"

namespace scenes {

void RegisterSnlScenes() {}

}  // namespace scenes

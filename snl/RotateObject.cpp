#include "snl/RotateObject.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace SNLMain {

void RotateObject::OnStart() {
    rect = &object();
}

void RotateObject::OnUpdate() {
    if (!rect) {
        return;
    }
    if (isStop) {
        timer = 0;
        return;
    }
    // Negative degrees turn clockwise; the step grows with the time spun so far.
    timer -= static_cast<float>(engine().DeltaTime());
    rect->localRotation += timer;
}

}  // namespace SNLMain

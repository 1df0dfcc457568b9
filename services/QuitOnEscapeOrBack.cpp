#include "services/QuitOnEscapeOrBack.h"

#include "platform/engine/Engine.h"

void QuitOnEscapeOrBack::OnUpdate() {
    if (engine().input().BackPressed()) {
        engine().Quit();
    }
}

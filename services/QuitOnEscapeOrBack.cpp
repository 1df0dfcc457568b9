/*
 * Leaves it to the shell to decide whether the key counts.
 */
#include "services/QuitOnEscapeOrBack.h"

#include "platform/engine/Engine.h"
#include "platform/shell/BackKey.h"

void QuitOnEscapeOrBack::OnUpdate() {
    if (shell::BackPressedForScreen(engine())) {
        engine().Quit();
    }
}

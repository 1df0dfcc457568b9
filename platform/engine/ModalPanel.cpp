#include "platform/engine/ModalPanel.h"

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"

namespace engine {

ModalPanel* TopModalPanel(const Engine& engine) {
    ModalPanel* top = nullptr;
    int topOrder = 0;
    // FindAll walks the tree in drawing order: a later panel of the same sort order is drawn above.
    for (ModalPanel* panel : engine.FindAll<ModalPanel>()) {
        if (!panel->IsActiveAndEnabled()) {
            continue;
        }
        const Canvas* canvas = CanvasOf(panel->object());
        const int order = canvas ? canvas->sortOrder : 0;
        if (!top || order >= topOrder) {
            top = panel;
            topOrder = order;
        }
    }
    return top;
}

}  // namespace engine

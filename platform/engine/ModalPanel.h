#pragma once

#include "platform/engine/Component.h"

namespace engine {

class Engine;

// Marks a dialog (or a full-screen overlay) that asks the player first: while it is shown, a press anywhere
// goes to it alone. A press inside it reaches its buttons as usual; one outside it is taken by the panel and
// does nothing, so no button under or beside it answers, on any canvas. Of several shown, the one on the
// canvas drawn highest wins, and on one canvas the one drawn last.
class ModalPanel : public Component {
public:
    const char* TypeName() const override { return "ModalPanel"; }
};

// The shown modal panel that takes every press now; null when none is shown.
ModalPanel* TopModalPanel(const Engine& engine);

}  // namespace engine

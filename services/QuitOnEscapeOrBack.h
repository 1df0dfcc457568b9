#pragma once

#include "platform/engine/Component.h"

// Quits the app in the frame the back key (Escape) goes down.
class QuitOnEscapeOrBack : public engine::Component {
public:
    const char* TypeName() const override { return "QuitOnEscapeOrBack"; }

protected:
    void OnUpdate() override;
};

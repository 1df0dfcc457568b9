#pragma once

#include "platform/engine/Component.h"

// Shows the player's live coin balance in a text on the same object.
class CoinsLabel : public engine::Component {
public:
    const char* TypeName() const override { return "CoinsLabel"; }

protected:
    void OnUpdate() override;
};

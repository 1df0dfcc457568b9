#pragma once

#include "platform/engine/Component.h"

// Placed in a game scene: when it is created on the room owner's device, tells the other players that the
// game begins (room event 198, no content). The receivers are the shell's own game scenes.
class GameInitScript : public engine::Component {
public:
    const char* TypeName() const override { return "GameInitScript"; }

protected:
    void OnCreate() override;
};

// A room-service component class with nothing of its own.
class MultiplayerGame : public engine::Component {
public:
    const char* TypeName() const override { return "MultiplayerGame"; }
};

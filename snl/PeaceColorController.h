#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace SNLMain {

// Gives the board's tiles their pictures: the finish tile its own.
class PeaceColorController : public engine::Component {
public:
    std::string defaultSprite;
    std::string finalSprite;

    const char* TypeName() const override { return "PeaceColorController"; }

protected:
    void OnStart() override;
};

}  // namespace SNLMain

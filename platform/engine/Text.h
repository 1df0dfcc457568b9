#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {

// A text. On a canvas it fills its object's rectangle and fontSize is in canvas units; in the world it is
// centred on the object and fontSize is in world units.
class Text : public Component {
public:
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 48;
    Color color{0.1f, 0.1f, 0.1f, 1};
    Align alignment = Align::Center;
    bool bold = false;
    bool wrap = true;
    int sortingOrder = 0;

    const char* TypeName() const override { return "Text"; }
    void DumpFields(nlohmann::json& out) const override;
};

}  // namespace engine

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {

// A UI picture filling its object's rectangle, tinted by `color` (alpha included). A fill amount below 1
// shows only part of it: radially (clockwise from the top, the countdown ring), horizontally or vertically.
class Image : public Component {
public:
    enum class Fill { None, Radial, Horizontal, Vertical };
    std::string sprite;
    Color color;
    Fill fillMethod = Fill::None;
    float fillAmount = 1;
    bool raycastTarget = true;
    bool preserveAspect = false;

    const char* TypeName() const override { return "Image"; }
    void DumpFields(nlohmann::json& out) const override;
};

}  // namespace engine

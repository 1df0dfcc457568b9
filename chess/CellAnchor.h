#pragma once

#include "platform/engine/Component.h"

namespace Chess {

// On a board square ("00".."77": column digit, row digit): a pointer released on it counts as released at the
// square's centre, so a script can tap a square by its fixed name while the cell standing there changes its
// name with its piece. Its dump shows that cell's content.
class CellAnchor : public engine::Component {
public:
    const char* TypeName() const override { return "CellAnchor"; }
    void DumpFields(nlohmann::json& out) const override;
    void OnPointerUp(const engine::Pointer& pointer) override;
};

}  // namespace Chess

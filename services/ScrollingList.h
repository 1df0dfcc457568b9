#pragma once

#include "platform/engine/Component.h"

// A list that stacks its children top down, one row every `rowHeight` units, and scrolls with a drag; rows
// outside its rectangle are hidden.
class ScrollingList : public engine::Component {
public:
    float rowHeight = 90;
    float scroll = 0;  // units scrolled down from the top

    const char* TypeName() const override { return "ScrollingList"; }
    void OnDrag(const engine::Pointer& where) override;
    void OnDragBegin(const engine::Pointer& where) override;

protected:
    void OnLateUpdate() override;

private:
    float lastY_ = 0;
};

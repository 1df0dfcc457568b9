/*
 * Turns vertical drags into a scroll offset and, after the updates, places the child rows from it
 * and switches drawing off for those that don't fit wholly. The drag handlers add movement without
 * a limit; the late update brings the offset back into range before it is used.
 */
#include "services/ScrollingList.h"

#include <algorithm>

#include "platform/engine/Image.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"

namespace {

void ShowDrawn(engine::Object& o, bool drawn) {
    if (auto* text = o.Get<engine::Text>(); text && text->enabled() != drawn) {
        text->SetEnabled(drawn);
    }
    if (auto* image = o.Get<engine::Image>(); image && image->enabled() != drawn) {
        image->SetEnabled(drawn);
    }
    for (const auto& child : o.children()) {
        ShowDrawn(*child, drawn);
    }
}

}  // namespace

void ScrollingList::OnDragBegin(const engine::Pointer& where) {
    lastY_ = where.canvas.y;
}

void ScrollingList::OnDrag(const engine::Pointer& where) {
    scroll += where.canvas.y - lastY_;
    lastY_ = where.canvas.y;
}

void ScrollingList::OnLateUpdate() {
    const engine::Object& list = object();
    const float height = list.size.y;
    // Zero when the rows fit, so a short list can't scroll. Ten rows of 90 in a height of 600 give
    // 300.
    const float most = std::max(0.0f, float(list.childCount()) * rowHeight - height);
    scroll = std::clamp(scroll, 0.0f, most);
    for (size_t i = 0; i < list.childCount(); ++i) {
        engine::Object* row = list.ChildAt(i);
        const float top = float(i) * rowHeight - scroll;  // from the list's top edge, downwards
        row->anchor = {0.5f, 1};
        // Half a row below its top edge: unscrolled, row 1 has top 90 and gets y = -135.
        row->localPosition = {0, -top - rowHeight / 2, 0};
        // Rows outside stay active (a row reads its values when it starts) and are only not drawn.
        ShowDrawn(*row, top >= -0.5f && top + rowHeight <= height + 0.5f);
    }
}

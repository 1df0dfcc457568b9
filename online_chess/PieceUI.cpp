/*
 * Turns pointer drags on a piece image into calls on the board view, which is looked up among the
 * parents once and then shared by all pieces. OnDragBegin decides whether a drag counts, and the
 * later handlers act only while m_Dragging is set.
 */
#include "online_chess/PieceUI.h"

#include "online_chess/ChessboardUI.h"
#include "platform/engine/Image.h"
#include "platform/engine/Object.h"

namespace MultiPlayerChess {

ChessboardUI* PieceUI::View() {
    if (!s_ChessboardUI) {
        for (engine::Object* o = object().parent(); o && !s_ChessboardUI; o = o->parent()) {
            s_ChessboardUI = o->Get<ChessboardUI>();
        }
    }
    return s_ChessboardUI;
}

void PieceUI::OnDragBegin(const engine::Pointer& pointer) {
    // A press that reached a locked piece by other means than the hit test is no drag.
    const auto* picture = object().Get<engine::Image>();
    ChessboardUI* view = View();
    // PieceImagePool::SetDraggingEnabled switches this raycastTarget flag for a whole pool.
    m_Dragging = view && picture && picture->raycastTarget;
    if (m_Dragging) {
        view->OnStartMove(object(), pointer);
    }
}

void PieceUI::OnDrag(const engine::Pointer& pointer) {
    if (m_Dragging && View()) {
        View()->OnDragMove(object(), pointer);
    }
}

void PieceUI::OnDragEnd(const engine::Pointer& pointer) {
    if (m_Dragging && View()) {
        m_Dragging = false;
        View()->OnEndMove(pointer);
    }
}

}  // namespace MultiPlayerChess

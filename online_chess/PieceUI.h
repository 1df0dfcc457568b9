#pragma once

#include "platform/engine/Component.h"

namespace MultiPlayerChess {

class ChessboardUI;

// The drag handling of one piece image: the piece follows the pointer and is dropped on a square. Only
// images whose colour may be dragged receive presses (their picture is a pointer target only then).
class PieceUI : public engine::Component {
public:
    // The board view, found among the parents of the first piece image that needs it.
    static inline ChessboardUI* s_ChessboardUI = nullptr;

    const char* TypeName() const override { return "PieceUI"; }

    void OnDragBegin(const engine::Pointer& pointer) override;
    void OnDrag(const engine::Pointer& pointer) override;
    void OnDragEnd(const engine::Pointer& pointer) override;

private:
    ChessboardUI* View();
    bool m_Dragging = false;
};

}  // namespace MultiPlayerChess

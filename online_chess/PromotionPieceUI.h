#pragma once

#include "rules/chess/Chessboard.h"
#include "platform/engine/Component.h"

namespace MultiPlayerChess {

class ChessboardUI;

// One choice of the promotion panel: a tap chooses its piece.
class PromotionPieceUI : public engine::Component {
public:
    static inline ChessboardUI* s_ChessboardUI = nullptr;

    Piece piece = Piece::Queen;  // scene data

    const char* TypeName() const override { return "PromotionPieceUI"; }
    void DumpFields(nlohmann::json& out) const override;
    void OnTap() override;
};

}  // namespace MultiPlayerChess

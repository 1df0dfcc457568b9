/*
 * Hands the piece of a tapped promotion choice to the board view, which the first tap finds among
 * the parents and keeps in a static pointer for the other choices.
 */
#include "online_chess/PromotionPieceUI.h"

#include <nlohmann/json.hpp>

#include "online_chess/ChessboardUI.h"
#include "platform/engine/Object.h"

namespace MultiPlayerChess {

void PromotionPieceUI::DumpFields(nlohmann::json& out) const {
    out["piece"] = static_cast<int>(piece);
}

void PromotionPieceUI::OnTap() {
    if (!s_ChessboardUI) {
        for (engine::Object* o = object().parent(); o && !s_ChessboardUI; o = o->parent()) {
            s_ChessboardUI = o->Get<ChessboardUI>();
        }
    }
    if (s_ChessboardUI) {
        s_ChessboardUI->OnPromotionPieceSelected(piece);
    }
}

}  // namespace MultiPlayerChess

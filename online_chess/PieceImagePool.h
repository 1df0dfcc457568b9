#pragma once

#include <string>
#include <vector>

#include "rules/chess/Chessboard.h"
#include "platform/engine/Engine.h"

namespace engine {
class Image;
}

namespace MultiPlayerChess {

// The images of one colour and piece, made once and handed out in turn: a redraw disables them all and takes
// one for each piece it draws. No side ever has more pieces of a kind than its pool holds.
class PieceImagePool {
public:
    // The most pieces of one kind a side can have, promotions included; 0 for anything else.
    static int PoolSize(Piece piece);

    PieceImagePool(engine::Engine& engine, const engine::Template& pieceTemplate, engine::Object* parent,
                   const std::string& sprite, Piece piece);

    // The next image, enabled.
    engine::Object* GetImage();
    void HideAll();
    // Whether the images receive pointer presses at all.
    void SetDraggingEnabled(bool enabled);

    const std::vector<engine::Object*>& Images() const { return m_SvgImages; }

private:
    std::vector<engine::Object*> m_SvgImages;
    int m_Idx = 0;
};

}  // namespace MultiPlayerChess

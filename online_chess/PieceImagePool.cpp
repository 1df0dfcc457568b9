/*
 * Builds a fixed stock of hidden images for one kind of piece and deals them out round robin. The
 * constructor sizes the stock with PoolSize, and a redraw is expected to call HideAll and then
 * GetImage once per piece, so an image is reused without being created again.
 */
#include "online_chess/PieceImagePool.h"

#include "platform/engine/Image.h"

namespace MultiPlayerChess {

int PieceImagePool::PoolSize(Piece piece) {
    switch (piece) {
        case Piece::WhitePawn:
        case Piece::BlackPawn:
            return 8;
        case Piece::Knight:
        case Piece::Bishop:
        case Piece::Rook:
            // Two at the start plus eight promoted pawns make ten; the queen below starts with
            // one, so nine.
            return 10;
        case Piece::King:
            return 1;
        case Piece::Queen:
            return 9;
        case Piece::None:
            break;
    }
    return 0;
}

PieceImagePool::PieceImagePool(engine::Engine& engine, const engine::Template& pieceTemplate,
                               engine::Object* parent, const std::string& sprite, Piece piece) {
    const int size = PoolSize(piece);
    for (int k = 0; k < size; ++k) {
        engine::Object* image = engine.Instantiate(pieceTemplate, parent);
        image->SetName(sprite);
        if (auto* picture = image->Get<engine::Image>()) {
            picture->sprite = sprite;
        }
        image->SetActive(false);
        m_SvgImages.push_back(image);
    }
}

engine::Object* PieceImagePool::GetImage() {
    if (m_SvgImages.empty()) {
        return nullptr;
    }
    // The index moves before it is used: in a pool of 8 the first call gives image 1, the eighth
    // image 0, and a ninth would hand out image 1 again.
    m_Idx = (m_Idx + 1) % static_cast<int>(m_SvgImages.size());
    engine::Object* image = m_SvgImages[m_Idx];
    image->SetActive(true);
    return image;
}

void PieceImagePool::HideAll() {
    for (engine::Object* image : m_SvgImages) {
        image->SetActive(false);
    }
}

void PieceImagePool::SetDraggingEnabled(bool enabled) {
    for (engine::Object* image : m_SvgImages) {
        if (auto* picture = image->Get<engine::Image>()) {
            picture->raycastTarget = enabled;
        }
    }
}

}  // namespace MultiPlayerChess

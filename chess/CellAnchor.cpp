/*
 * Passes a pointer release to the game flow and, for dumps, finds the cell on this square through
 * the digits of the object's own name.
 */
#include "chess/CellAnchor.h"

#include <nlohmann/json.hpp>

#include "chess/Board.h"
#include "chess/Cell.h"
#include "chess/GamePlayManager.h"
#include "platform/engine/Object.h"

namespace Chess {

void CellAnchor::OnPointerUp(const engine::Pointer& pointer) {
    if (GamePlayManager::instance) {
        GamePlayManager::instance->PointerReleased(pointer.world);
    }
}

void CellAnchor::DumpFields(nlohmann::json& out) const {
    const std::string& name = object().name();
    if (name.size() != 2 || !Board::instance) {
        return;
    }
    // The column digit comes first but CellAt takes the row first: "47" gives column 4, row 7 and
    // so CellAt(7, 4).
    int column = name[0] - '0';
    int row = name[1] - '0';
    if (Cell* cell = Board::instance->CellAt(row, column)) {
        nlohmann::json fields;
        cell->DumpFields(fields);
        out["cell"] = fields;
        out["cellName"] = cell->object().name();
    }
}

}  // namespace Chess

#pragma once

#include <array>
#include <string>
#include <vector>

#include "chess/ChessEnums.h"
#include "chess/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace Chess {

class Cell;

// The live board of the chess game scene: the 64 cells, the paths a tapped piece may take, the marks on
// them, and a move carried out in two phases (an animated figure for 0.5 seconds, then the cells change
// and the turn is handed to the game flow). Only one move of play is in flight at a time.
class Board : public engine::Component {
public:
    static inline Board* instance = nullptr;
    // Flips at every completed move; against the computer, true means the computer is to move.
    static inline bool isTurnchanged = false;
    // Set by the game flow before a capturing move starts; cleared once the capture is shown.
    static inline bool isKilling = false;

    // AllPieces[row][column]; the cell there has y = row and x = column.
    std::array<std::array<Cell*, 8>, 8> AllPieces{};
    std::array<eType, 8> pawnRow = Chess::pawnRow;
    std::array<eType, 8> royaltyRow = Chess::royaltyRow;

    // Scene data: the container of the cells, the cell template, and the input blocker.
    engine::Object* AllPlayers = nullptr;
    engine::Template cellTemplate;
    engine::Object* DisableClick = nullptr;
    // The moving figure while a move of play animates.
    engine::Object* instantiatedObject = nullptr;
    // Seconds a figure takes from square to square.
    double moveSeconds = 0.5;

    // Paths: the squares the piece on `go` may move to, in generation order.
    std::vector<Cell*> Path(Cell* go) const;
    std::vector<Cell*> PawnPath(Cell* go) const;
    std::vector<Cell*> RookPath(Cell* go) const;
    std::vector<Cell*> BishopPath(Cell* go) const;
    std::vector<Cell*> KnightPath(Cell* go) const;
    std::vector<Cell*> QueenPath(Cell* go) const;
    std::vector<Cell*> KingPath(Cell* go) const;
    static bool Enemy(const Cell* g1, const Cell* g2);

    void ShowPath(Cell* go);
    void HidePath(Cell* go);
    void SetSelectedColor(Cell* go, bool e);
    static void Highlight(Cell* go, const std::string& str, bool on);

    void Move(Cell* go, Cell* to);
    void TweenCharacter(Cell* go, Cell* to);
    void MoveComplete(Cell* go, Cell* to);
    static void PawnToQueen(Cell* go);
    void DeletePlayer(engine::Object* player, Cell* go);

    // Carries a figure of (team, kind) from `from` to `to` like a move, hiding `hidden` meanwhile; the
    // completion only removes the figure and shows `hidden` again (undo uses it).
    void AnimateBack(Cell* from, Cell* to, eTeam team, eType kind, Cell* hidden);

    // Set-up: builds the cells at the anchors "00".."77" (column digit, row digit), then places the pieces.
    void Initiate();
    void SettingUp();

    Cell* CellAt(int row, int column) const;
    GameState Snapshot() const;

    const char* TypeName() const override { return "Board"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    // A copy of a figure at `at`, parented under the board so it goes with it.
    engine::Object* CopyFigure(engine::Object* figure, engine::Vec3 at);
    void Ray(Cell* go, int dRow, int dColumn, std::vector<Cell*>& out) const;
    bool Open(Cell* go, Cell* square) const;
};

}  // namespace Chess

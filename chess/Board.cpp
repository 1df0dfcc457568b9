/*
 * Runs the chess board shown in the scene: it builds 64 cells, places the pieces, works out and
 * marks the legal targets, and plays moves as animations. A move slides a copy of the figure while
 * its source cell is hidden, and only when the slide ends does MoveComplete change the cells and
 * pass the turn on. Castling chains a second slide for the rook before the turn changes. Snapshot
 * gives other code a copy of the cells as Pieces. isKilling, isTurnchanged and instantiatedObject
 * carry the state between these steps, and DisableClick is switched on while a move is sliding.
 */
#include "chess/Board.h"

#include <nlohmann/json.hpp>

#include "chess/Cell.h"
#include "chess/GamePlayManager.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Image.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Wiring.h"

namespace Chess {

void Board::OnCreate() {
    instance = this;
    engine::Wiring::Require(*this, AllPlayers, "AllPlayers");
    engine::Wiring::Require(*this, cellTemplate, "cellTemplate");
    engine::Wiring::Require(*this, DisableClick, "DisableClick");
}

void Board::OnDestroy() {
    // Another board may have registered itself already; its pointer must not be cleared by the old
    // one going away.
    if (instance == this) {
        instance = nullptr;
    }
}

void Board::OnStart() {
    if (auto* r = engine::Wiring::Get<engine::SpriteRenderer>(object())) {
        r->SetEnabled(true);
    }
    isKilling = false;
    isTurnchanged = false;
    if (DisableClick) {
        DisableClick->SetActive(false);
    }
    // The cells must exist before SettingUp, which writes to AllPieces without null checks.
    Initiate();
    SettingUp();
}

// The one bounds check for the path code: off-board squares come back as null, so callers can step
// past the edge and test the result.
Cell* Board::CellAt(int row, int column) const {
    if (row < 0 || row > 7 || column < 0 || column > 7) {
        return nullptr;
    }
    return AllPieces[row][column];
}

GameState Board::Snapshot() const {
    return TakeSnapshot([this](int row, int column) {
        const Cell* cell = AllPieces[row][column];
        // A slot without a cell is reported as a free, empty square, so a snapshot can be taken
        // even before the cells are created.
        return cell ? Piece(cell->team, cell->state, cell->ptype)
                    : Piece(eTeam::MID, eState::FREE, eType::EMPTY);
    });
}

void Board::Initiate() {
    // Without the wired container the cells go under the board object itself, and without a
    // template bare objects are created instead, so the board still gets its 64 cells.
    engine::Object* container = AllPlayers ? AllPlayers : &object();
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            engine::Object* o = cellTemplate ? engine().Instantiate(cellTemplate, container)
                                             : engine().CreateObject("Cell", container);
            Cell* cell = o->Get<Cell>();
            if (!cell) {
                cell = o->Add<Cell>();
            }
            cell->State(eState::FREE);
            cell->team = eTeam::MID;
            cell->pType(eType::EMPTY);
            // x is the column and y the row, while AllPieces is indexed row first.
            cell->x = j;
            cell->y = i;
            cell->didMove = false;
            // Anchors are named column first, then row: the cell in row 1, column 4 takes the
            // position of \"41\". If there is no such anchor, the cell stays where it was created.
            std::string anchorName = std::to_string(j) + std::to_string(i);
            if (engine::Object* anchor = engine::Wiring::SceneObject(*this, anchorName)) {
                o->SetPosition(anchor->position());
            }
            AllPieces[i][j] = cell;
        }
    }
}

// White takes rows 0 and 1 and Black rows 6 and 7. Both sides use the same column layout, so equal
// pieces face each other. The middle rows keep the empty state given by Initiate.
void Board::SettingUp() {
    auto place = [](Cell* cell, eTeam team, eType kind) {
        cell->team = team;
        cell->pType(kind);
        cell->state = eState::SELECTABLE;
    };
    for (int c = 0; c < 8; ++c) {
        place(AllPieces[1][c], eTeam::WHITE, pawnRow[c]);
        place(AllPieces[0][c], eTeam::WHITE, royaltyRow[c]);
        place(AllPieces[6][c], eTeam::BLACK, pawnRow[c]);
        place(AllPieces[7][c], eTeam::BLACK, royaltyRow[c]);
    }
}

// --- Paths ---------------------------------------------------------------------------------------------

bool Board::Enemy(const Cell* g1, const Cell* g2) {
    return (g1->team == eTeam::BLACK && g2->team == eTeam::WHITE) ||
           (g1->team == eTeam::WHITE && g2->team == eTeam::BLACK);
}

// Covers pieces that step to a square, the knight and the king: the square may be empty or hold an
// enemy, but not a piece of the same team.
bool Board::Open(Cell* go, Cell* square) const {
    return Enemy(go, square) || square->ptype == eType::EMPTY;
}

std::vector<Cell*> Board::Path(Cell* go) const {
    switch (go->ptype) {
        case eType::PAWN:
            return PawnPath(go);
        case eType::KNIGHT:
            return KnightPath(go);
        case eType::BISHOP:
            return BishopPath(go);
        case eType::ROOK:
            return RookPath(go);
        case eType::KING:
            return KingPath(go);
        case eType::QUEEN:
            return QueenPath(go);
        case eType::EMPTY:
            break;
    }
    return {};
}

std::vector<Cell*> Board::PawnPath(Cell* go) const {
    std::vector<Cell*> out;
    int step = 0;
    int startRow = 0;
    if (go->team == eTeam::WHITE) {
        step = 1;
        startRow = 1;
    } else if (go->team == eTeam::BLACK) {
        step = -1;
        startRow = 6;
    } else {
        return out;
    }
    int row = go->y;
    int col = go->x;
    Cell* ahead = CellAt(row + step, col);
    // White can step from rows 0 to 6 and Black from rows 1 to 7; on the last row CellAt also
    // returns null for the square ahead.
    bool canStep = step > 0 ? row < 7 : row >= 1;
    if (canStep && ahead && ahead->ptype == eType::EMPTY) {
        out.push_back(ahead);
    }
    if (row == startRow) {
        Cell* two = CellAt(row + 2 * step, col);
        // Both squares must be empty, since a pawn cannot jump over a piece on its first double
        // step.
        if (ahead && two && ahead->ptype == eType::EMPTY && two->ptype == eType::EMPTY) {
            out.push_back(two);
        }
    }
    for (int dc : {-1, 1}) {
        Cell* diagonal = CellAt(row + step, col + dc);
        if (diagonal && Enemy(go, diagonal)) {
            out.push_back(diagonal);
        }
    }
    return out;
}

// Appends to `out`, so several directions can share one list. The loop has no end condition of its
// own: it stops at an enemy, which is included, at any other piece, which is not, or at the edge.
void Board::Ray(Cell* go, int dRow, int dColumn, std::vector<Cell*>& out) const {
    for (int r = go->y + dRow, c = go->x + dColumn;; r += dRow, c += dColumn) {
        Cell* square = CellAt(r, c);
        if (!square) {
            return;
        }
        if (Enemy(go, square)) {
            out.push_back(square);
            return;
        }
        if (square->ptype != eType::EMPTY) {
            return;
        }
        out.push_back(square);
    }
}

std::vector<Cell*> Board::RookPath(Cell* go) const {
    std::vector<Cell*> out;
    Ray(go, -1, 0, out);
    Ray(go, 1, 0, out);
    Ray(go, 0, -1, out);
    Ray(go, 0, 1, out);
    return out;
}

std::vector<Cell*> Board::BishopPath(Cell* go) const {
    std::vector<Cell*> out;
    Ray(go, 1, -1, out);
    Ray(go, 1, 1, out);
    Ray(go, -1, -1, out);
    Ray(go, -1, 1, out);
    return out;
}

std::vector<Cell*> Board::QueenPath(Cell* go) const {
    std::vector<Cell*> out = RookPath(go);
    std::vector<Cell*> diagonal = BishopPath(go);
    out.insert(out.end(), diagonal.begin(), diagonal.end());
    return out;
}

std::vector<Cell*> Board::KnightPath(Cell* go) const {
    static constexpr int kOffsets[8][2] = {{2, -1}, {2, 1},   {-2, -1}, {-2, 1},
                                           {1, -2}, {-1, -2}, {1, 2},   {-1, 2}};
    std::vector<Cell*> out;
    for (const auto& o : kOffsets) {
        Cell* square = CellAt(go->y + o[0], go->x + o[1]);
        if (square && Open(go, square)) {
            out.push_back(square);
        }
    }
    return out;
}

std::vector<Cell*> Board::KingPath(Cell* go) const {
    static constexpr int kOffsets[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1},
                                           {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    std::vector<Cell*> out;
    for (const auto& o : kOffsets) {
        Cell* square = CellAt(go->y + o[0], go->x + o[1]);
        if (square && Open(go, square)) {
            out.push_back(square);
        }
    }
    // Castling needs a king that has not moved. MoveComplete sets didMove on the cell a piece
    // arrives at, so a piece that has moved to this square fails the test.
    if (go->didMove) {
        return out;
    }
    int row = go->y;
    auto empty = [&](int column) {
        Cell* c = CellAt(row, column);
        return c && c->ptype == eType::EMPTY;
    };
    // The rook's team is not tested: a rook that has never moved off its corner is the king's own.
    Cell* queenRook = CellAt(row, 0);
    // A piece that captured the rook in its corner has didMove set on that cell, so it cannot pass
    // for the unmoved rook. All three squares between must be empty, although the king itself
    // crosses only two of them.
    if (queenRook->ptype == eType::ROOK && !queenRook->didMove && empty(1) && empty(2) && empty(3)) {
        if (Cell* target = CellAt(row, go->x - 2)) {
            out.push_back(target);
        }
    }
    Cell* kingRook = CellAt(row, 7);
    if (kingRook->ptype == eType::ROOK && !kingRook->didMove && empty(6) && empty(5)) {
        // From column 4 this is column 6. The two-column jump is what MoveComplete later
        // recognises as castling.
        if (Cell* target = CellAt(row, go->x + 2)) {
            out.push_back(target);
        }
    }
    return out;
}

// --- Marks ---------------------------------------------------------------------------------------------

void Board::ShowPath(Cell* go) {
    for (Cell* square : Path(go)) {
        // The old state is kept in the cell for HidePath to restore. Each call needs its HidePath
        // before the next one, or the saved state would be overwritten by a mark.
        square->prevState = square->state;
        square->State(Enemy(go, square) ? eState::KILLABLE : eState::TARGET);
    }
}

void Board::HidePath(Cell* go) {
    SetSelectedColor(go, false);
    // The path is worked out again rather than remembered, so this must run before the move
    // changes the cells; afterwards it would give other squares and leave old marks behind.
    for (Cell* square : Path(go)) {
        square->State(square->prevState);
        square->pType(square->ptype);
        Highlight(square, "CellMask", false);
        Highlight(square, "KillMask", false);
    }
}

void Board::SetSelectedColor(Cell* go, bool e) {
    Highlight(go, "FrameMask", e);
}

void Board::Highlight(Cell* go, const std::string& str, bool on) {
    if (go) {
        go->ShowMark(str, on);
    }
}

// --- Moves ---------------------------------------------------------------------------------------------

engine::Object* Board::CopyFigure(engine::Object* figure, engine::Vec3 at) {
    // With no figure the result is an empty object, so a slide can still run and its completion
    // step still happens.
    engine::Object* copy = engine().CreateObject(figure ? figure->name() : "EmptyObj", &object());
    if (figure) {
        copy->localScale = figure->localScale;
        if (auto* source = figure->Get<engine::SpriteRenderer>()) {
            auto* r = copy->Add<engine::SpriteRenderer>();
            r->sprite = source->sprite;
            r->size = source->size;
            r->color = source->color;
            r->sortingOrder = source->sortingOrder;
        }
    }
    copy->SetPosition(at);
    return copy;
}

// Starts a move and returns at once; the cells keep their old contents until the slide ends. It
// does not test whether the move is legal, and isKilling must already be set if the target is to
// be captured.
void Board::Move(Cell* go, Cell* to) {
    GamePlayManager* flow = GamePlayManager::instance;
    if (flow && flow->audio) {
        flow->audio->PlayOneShot(flow->walk);
    }
    // The copy is taken before the source cell is hidden. It hangs under the board and not under
    // the cell, so hiding the cell does not hide it.
    instantiatedObject = CopyFigure(go->currentPieceObject, go->object().position());
    go->object().SetActive(false);
    if (DisableClick) {
        DisableClick->SetActive(true);
    }
    if (isKilling) {
        // The captured piece must be recorded now, while the target cell still holds its type and
        // team; MoveComplete overwrites both.
        DeletePlayer(nullptr, to);
    }
    TweenCharacter(go, to);
}

void Board::TweenCharacter(Cell* go, Cell* to) {
    // The callback holds its own pointer to this figure, because the member may point to another
    // one by the time the slide ends. Both cells must stay alive until then.
    engine::Object* figure = instantiatedObject;
    engine().tweens().Move(figure, to->object().position(), moveSeconds, [this, figure, go, to] {
        engine().Destroy(figure);
        // Cleared before MoveComplete, which may start the rook's slide and store a new figure
        // here.
        if (instantiatedObject == figure) {
            instantiatedObject = nullptr;
        }
        go->object().SetActive(true);
        MoveComplete(go, to);
    });
}

// Only a picture of a move: no cell's team, type or state changes, and no turn is passed. Team and
// kind are given by the caller, so the figure need not match what stands on `from` now. `hidden`
// may be null; otherwise that cell is out of sight until the slide ends.
void Board::AnimateBack(Cell* from, Cell* to, eTeam team, eType kind, Cell* hidden) {
    engine::Object* figure = CopyFigure(from->Figure(team, kind), from->object().position());
    if (hidden) {
        hidden->object().SetActive(false);
    }
    engine().tweens().Move(figure, to->object().position(), moveSeconds, [this, figure, hidden] {
        engine().Destroy(figure);
        if (hidden) {
            hidden->object().SetActive(true);
        }
    });
}

void Board::MoveComplete(Cell* go, Cell* to) {
    isKilling = false;

    // The target takes everything from the source before the source is emptied; reversing the
    // order would copy an empty square.
    to->team = go->team;
    to->pType(go->ptype);
    to->State(go->state);
    go->pType(eType::EMPTY);
    go->State(eState::FREE);
    go->team = eTeam::MID;
    to->didMove = true;

    // Comes before the check test below, so that test sees the new queen and not the pawn.
    if ((to->y == 7 || to->y == 0) && to->ptype == eType::PAWN) {
        PawnToQueen(to);
    }

    // A castling king brings its rook; the move ends when the rook's animation ends.
    if (to->ptype == eType::KING && go->x == 4 && (to->x == 2 || to->x == 6)) {
        int row = to->y;
        // An ordinary king step from column 4 ends in columns 3 to 5, so column 2 or 6 can only
        // mean castling. The rook goes to the square the king crossed: column 0 to 3, or column 7
        // to 5.
        if (to->x == 2) {
            Move(AllPieces[row][0], AllPieces[row][3]);
        } else {
            Move(AllPieces[row][7], AllPieces[row][5]);
        }
        // The turn must not change yet. The rook's own MoveComplete gets past the castling test,
        // as its piece is not a king, and finishes the move once for both.
        return;
    }

    GamePlayManager* flow = GamePlayManager::instance;
    if (flow && flow->isKingChecked() && flow->checkedTxt) {
        flow->checkedTxt->text = "Check";
    }
    // Flips once per completed move, so castling counts as one. From the false set in OnStart, it
    // is true after the first move and false after the second.
    isTurnchanged = !isTurnchanged;
    if (DisableClick) {
        // Move switched the blocker on for the slide; here it stays on only if isTurnchanged is
        // true and Mode is false.
        DisableClick->SetActive(isTurnchanged && !GamePlayManager::Mode);
    }
    if (flow) {
        // Comes last, so the next turn starts with the cells, the flags and the click blocker
        // already up to date.
        flow->turnChange();
    }
}

void Board::PawnToQueen(Cell* go) {
    go->pType(eType::QUEEN);
}

void Board::DeletePlayer(engine::Object* /*player*/, Cell* go) {
    GamePlayManager* flow = GamePlayManager::instance;
    if (flow && flow->audio) {
        flow->audio->PlayOneShot(flow->kill);
    }
    // An empty target still plays the sound and clears the flag but records no capture.
    if (flow && go->ptype != eType::EMPTY) {
        if (go->team == eTeam::WHITE) {
            flow->ShowCaptured(flow->whitePos, flow->whiteCounter, go->WhitePicture(go->ptype));
            if (go->ptype == eType::KING) {
                // Set before SetWinner, so that call already sees the game as ended.
                flow->isEnd = true;
                flow->SetWinner();
            }
        } else if (go->team == eTeam::BLACK) {
            flow->ShowCaptured(flow->blackPos, flow->blackCounter, go->BlackPicture(go->ptype));
        }
    }
    // Cleared here so that a later slide, such as a castling rook's, does not capture again.
    isKilling = false;
}

void Board::DumpFields(nlohmann::json& out) const {
    out["isTurnchanged"] = isTurnchanged;
    out["isKilling"] = isKilling;
    // True only for slides started by Move; the figure in AnimateBack is not stored in this
    // member.
    out["animating"] = instantiatedObject != nullptr;
}

}  // namespace Chess

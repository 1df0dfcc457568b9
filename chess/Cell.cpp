/*
 * Turns a square's stored team, kind and state into what is seen: the picture, the object's name,
 * the animation figure and the marks. The renderer, collider and marks are looked up once at
 * creation, and a missing renderer or mark turns the drawing calls that need it into no-ops. The
 * kind setter reads the team, so the team has to be set first. A pointer release is not handled
 * here but passed on as a world position to the game flow singleton.
 */
#include "chess/Cell.h"

#include <nlohmann/json.hpp>

#include "chess/GamePlayManager.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Wiring.h"

namespace Chess {

void Cell::OnCreate() {
    renderer_ = engine::Wiring::Get<engine::SpriteRenderer>(object());
    collider_ = engine::Wiring::Get<engine::Collider2D>(object());
    // Pointers to the members are paired with the child names, so the loop fills the marks in
    // place; where a child is not found, its renderer is null too.
    for (auto [mark, name] : {std::pair{&cellMask_, "CellMask"}, std::pair{&killMask_, "KillMask"},
                              std::pair{&frameMask_, "FrameMask"}}) {
        mark->object = engine::Wiring::Child(object(), name);
        mark->renderer = mark->object ? engine::Wiring::Get<engine::SpriteRenderer>(*mark->object) : nullptr;
    }
}

Cell::Mark* Cell::MarkNamed(const std::string& name) {
    if (name == "CellMask") {
        return &cellMask_;
    }
    if (name == "KillMask") {
        return &killMask_;
    }
    if (name == "FrameMask") {
        return &frameMask_;
    }
    return nullptr;
}

// Switches only the mark's renderer, whereas ShowChild also activates the mark's object, so this
// call alone does not bring up a mark whose object is inactive.
void Cell::ShowMark(const std::string& mark, bool on) {
    if (Mark* m = MarkNamed(mark); m && m->renderer) {
        m->renderer->SetEnabled(on);
    }
}

// FREE redraws the empty picture but leaves ptype, the object name and the figure alone; emptying
// a square fully also takes pType(EMPTY).
void Cell::State(eState value) {
    state = value;
    switch (value) {
        case eState::TARGET:
            ShowChild("CellMask");
            break;
        case eState::KILLABLE:
            ShowChild("KillMask");
            break;
        case eState::FREE:
            SetPicture(S_Free);
            break;
        // Neither state has a drawing of its own: the piece picture set through pType stays, and
        // so does a mark already shown.
        case eState::SELECTED:
        case eState::SELECTABLE:
            break;
    }
}

// BLACK with KNIGHT, for example, gives the picture in R_Knight, the object name "R_Knight" and
// the figure Red_Knight. Changing the team afterwards redraws nothing, so a new side shows only
// after another call.
void Cell::pType(eType value) {
    ptype = value;
    if (value == eType::EMPTY) {
        SetPicture(S_Free);
        object().SetName("S_Free");
        currentPieceObject = EmptyObj;
        return;
    }
    // Every team but BLACK counts as white here, MID included, so a kind set before the team would
    // draw a black piece from White's set.
    bool black = team == eTeam::BLACK;
    SetPicture(black ? BlackPicture(value) : WhitePicture(value));
    object().SetName(std::string(black ? "R_" : "S_") + KindWord(value));
    currentPieceObject = Figure(black ? eTeam::BLACK : eTeam::WHITE, value);
}

const std::string& Cell::WhitePicture(eType kind) const {
    switch (kind) {
        case eType::PAWN:
            return S_Pawn;
        case eType::ROOK:
            return S_Rook;
        case eType::KNIGHT:
            return S_Knight;
        case eType::BISHOP:
            return S_Bishop;
        case eType::KING:
            return S_King;
        case eType::QUEEN:
            return S_Queen;
        case eType::EMPTY:
            break;
    }
    // EMPTY and values outside the enumeration end up here, so the returned reference is bound to
    // a member string in every case.
    return S_Free;
}

const std::string& Cell::BlackPicture(eType kind) const {
    switch (kind) {
        case eType::PAWN:
            return R_Pawn;
        case eType::ROOK:
            return R_Rook;
        case eType::KNIGHT:
            return R_Knight;
        case eType::BISHOP:
            return R_Bishop;
        case eType::KING:
            return R_King;
        case eType::QUEEN:
            return R_Queen;
        case eType::EMPTY:
            break;
    }
    return S_Free;
}

engine::Object* Cell::Figure(eTeam side, eType kind) const {
    bool black = side == eTeam::BLACK;
    switch (kind) {
        case eType::PAWN:
            return black ? Red_Pawn : Green_Pawn;
        case eType::ROOK:
            return black ? Red_Rook : Green_Rook;
        case eType::KNIGHT:
            return black ? Red_Knight : Green_Knight;
        case eType::BISHOP:
            return black ? Red_Bishop : Green_Bishop;
        case eType::KING:
            return black ? Red_King : Green_King;
        case eType::QUEEN:
            return black ? Red_Queen : Green_Queen;
        case eType::EMPTY:
            break;
    }
    return EmptyObj;
}

const char* Cell::KindWord(eType kind) {
    switch (kind) {
        case eType::PAWN:
            return "Pawn";
        case eType::ROOK:
            return "Rook";
        case eType::KNIGHT:
            return "Knight";
        case eType::BISHOP:
            return "Bishop";
        case eType::KING:
            return "King";
        case eType::QUEEN:
            return "Queen";
        case eType::EMPTY:
            break;
    }
    return "Free";
}

void Cell::SetPicture(const std::string& sprite) {
    if (renderer_) {
        renderer_->sprite = sprite;
    }
}

std::string Cell::Picture() const {
    return renderer_ ? renderer_->sprite : std::string();
}

// Enables the renderer as well as the object because ShowMark may have left it disabled, and
// activating the object alone would then draw nothing.
void Cell::ShowChild(const char* name) {
    if (Mark* m = MarkNamed(name); m && m->object) {
        m->object->SetActive(true);
        if (m->renderer) {
            m->renderer->SetEnabled(true);
        }
    }
}

void Cell::OnPointerUp(const engine::Pointer& pointer) {
    if (GamePlayManager::instance) {
        GamePlayManager::instance->PointerReleased(pointer.world);
    }
}

static const char* TeamWord(eTeam t) {
    return t == eTeam::WHITE ? "WHITE" : t == eTeam::BLACK ? "BLACK" : "MID";
}
static const char* StateWord(eState s) {
    switch (s) {
        case eState::TARGET:
            return "TARGET";
        case eState::FREE:
            return "FREE";
        case eState::SELECTED:
            return "SELECTED";
        case eState::SELECTABLE:
            return "SELECTABLE";
        case eState::KILLABLE:
            return "KILLABLE";
    }
    return "?";
}

void Cell::DumpFields(nlohmann::json& out) const {
    out["team"] = TeamWord(team);
    out["state"] = StateWord(state);
    // KindWord would answer "Free" for EMPTY, so the dump spells that kind out itself.
    out["ptype"] = ptype == eType::EMPTY ? "EMPTY" : KindWord(ptype);
    out["didMove"] = didMove;
    out["x"] = x;
    out["y"] = y;
}

}  // namespace Chess

#pragma once

#include <string>

#include "chess/ChessEnums.h"
#include "platform/engine/Component.h"

namespace engine {
class Collider2D;
class Object;
class SpriteRenderer;
}  // namespace engine

namespace Chess {

// One square of the live board. It shows a piece or nothing, carries a highlight state and is what the
// player taps. Setting State or pType through the accessors redraws the square; writing the fields
// directly does not (set-up and undo rely on that).
class Cell : public engine::Component {
public:
    eTeam team = eTeam::MID;
    eState state = eState::FREE;
    eType ptype = eType::EMPTY;

    // The figure that stands for this square's piece while it is animated; chosen by pType.
    engine::Object* currentPieceObject = nullptr;
    // The state saved while a move path is shown on this square.
    eState prevState = eState::FREE;
    // True once a piece has arrived here by a move; castling reads it on the king's and rooks' squares.
    bool didMove = false;
    int x = 0;  // column
    int y = 0;  // row

    // Pictures: White's set, Black's set and the empty square.
    std::string S_Pawn = "chess_S_Pawn", S_Rook = "chess_S_Rook", S_Knight = "chess_S_Knight",
                S_Bishop = "chess_S_Bishop", S_King = "chess_S_King", S_Queen = "chess_S_Queen";
    std::string R_Pawn = "chess_R_Pawn", R_Rook = "chess_R_Rook", R_Knight = "chess_R_Knight",
                R_Bishop = "chess_R_Bishop", R_King = "chess_R_King", R_Queen = "chess_R_Queen";
    std::string S_Free = "chess_S_Free";

    // Figures (scene objects the board copies for an animation).
    engine::Object *Green_Pawn = nullptr, *Green_Rook = nullptr, *Green_Knight = nullptr,
                   *Green_Bishop = nullptr, *Green_King = nullptr, *Green_Queen = nullptr;
    engine::Object *Red_Pawn = nullptr, *Red_Rook = nullptr, *Red_Knight = nullptr, *Red_Bishop = nullptr,
                   *Red_King = nullptr, *Red_Queen = nullptr;
    engine::Object* EmptyObj = nullptr;

    eTeam Team() const { return team; }
    void Team(eTeam value) { team = value; }
    eState State() const { return state; }
    // TARGET shows "CellMask", KILLABLE shows "KillMask", FREE shows the empty picture. Never hides a mask.
    void State(eState value);
    eType pType() const { return ptype; }
    // Picture, object name and figure follow the kind, coloured by the current team (BLACK red, else white).
    void pType(eType value);

    // The picture of a piece kind in White's set ("S_") or Black's ("R_").
    const std::string& WhitePicture(eType kind) const;
    const std::string& BlackPicture(eType kind) const;
    engine::Object* Figure(eTeam side, eType kind) const;
    // The word of a kind in object names: "Pawn", "Rook", "Knight", "Bishop", "King", "Queen".
    static const char* KindWord(eType kind);

    // Sets the cell's own picture.
    void SetPicture(const std::string& sprite);
    std::string Picture() const;
    // Draws or hides the picture of one of the marks "CellMask", "KillMask" and "FrameMask".
    void ShowMark(const std::string& mark, bool on);
    const engine::Collider2D* collider() const { return collider_; }

    const char* TypeName() const override { return "Cell"; }
    void DumpFields(nlohmann::json& out) const override;
    // Real input reaches the cell through its collider; the game flow hit-tests the release point.
    void OnPointerUp(const engine::Pointer& pointer) override;

protected:
    void OnCreate() override;

private:
    // A mark over the cell: a child object and its picture.
    struct Mark {
        engine::Object* object = nullptr;
        engine::SpriteRenderer* renderer = nullptr;
    };
    Mark* MarkNamed(const std::string& name);
    void ShowChild(const char* name);

    // Found when the cell is created.
    engine::SpriteRenderer* renderer_ = nullptr;
    engine::Collider2D* collider_ = nullptr;
    Mark cellMask_, killMask_, frameMask_;
};

}  // namespace Chess

// "Chess_GP_Multiplayer": online chess between the two players of a room. The opponent's row at the top,
// the board in the middle (turned for the local player), the local player's row and the buttons below; the
// promotion choice and the result on an overlay. Squares are named "a1".."h8" so a script can drag from one
// to another.
#include <string>

#include "online_chess/ChessboardUI.h"
#include "online_chess/GameManager.h"
#include "online_chess/PieceUI.h"
#include "online_chess/PromotionPieceUI.h"
#include "online_chess/RoomManager.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/Text.h"
#include "platform/online/RoomListenerComponent.h"
#include "platform/room/RoomClient.h"
#include "scenes/ChessSceneParts.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::Object;
using MultiPlayerChess::ChessboardUI;

// In canvas units, so a square is 1040 / 8 = 130. Squares, marks, pieces and label positions
// follow from this value, but font sizes and the heights of the player rows are fixed numbers and
// need adjusting by hand.
constexpr float kBoardSize = 1040;
constexpr float kSquare = kBoardSize / 8;
// These two colour only the coordinate labels. The squares get their look from sprites, so a
// change here does not recolour the board.
const Color kLight = Color::Rgb(240, 217, 181);
const Color kDark = Color::Rgb(181, 136, 99);
const Color kBar = Color::Rgb(36, 40, 52);

// A layer of the board: as large as the board, its children placed from its lower-left corner.
Object* BoardLayer(Object* board, const std::string& name) {
    // Fully transparent, and its raycastTarget is turned off below: a layer covers the whole board
    // and would otherwise catch the pointer meant for what lies under it.
    Object* layer =
        MakePanel(board, name, {0.5f, 0.5f}, {0, 0}, {kBoardSize, kBoardSize}, {"white", {0, 0, 0, 0}});
    layer->Get<engine::Image>()->raycastTarget = false;
    return layer;
}

// Makes a square-sized highlight that starts hidden in the board's corner; the view has to place
// it before switching it on.
Object* Mark(Object* parent, const std::string& name, const std::string& sprite, Color color) {
    Object* o = MakePanel(parent, name, {0, 0}, {0, 0}, {kSquare, kSquare}, {sprite, color});
    o->Get<engine::Image>()->raycastTarget = false;
    o->SetActive(false);
    return o;
}

// One player's row: avatar, name and clock.
struct PlayerRow {
    // Borrowed pointers to components that belong to the row's objects; the struct only carries
    // them to the view.
    engine::Image* avatar;
    engine::Text* name;
    engine::Text* time;
};

// The height y is measured from the bottom edge of the canvas to the row's centre. Name and avatar
// are starting values for the view to replace.
PlayerRow MakePlayerRow(Object* canvas, const std::string& name, float y) {
    Object* row = MakePanel(canvas, name, {0.5f, 0}, {0, y}, {kBoardSize, 130}, {"white", kBar});
    row->Get<engine::Image>()->raycastTarget = false;
    PlayerRow out{};
    Object* avatar = MakePanel(row, "Avatar", {0, 0.5f}, {70, 0}, {110, 110}, {"avatar_0", {}});
    avatar->Get<engine::Image>()->raycastTarget = false;
    out.avatar = avatar->Get<engine::Image>();
    // The box runs from 140 to 660 in a row 1040 wide. The avatar ends at 125 and the clock,
    // placed from the right edge, starts at 760, so a long name has 100 units to spare before the
    // clock.
    out.name = MakeText(row, "Name", "", {0, 0.5f}, {400, 0}, {520, 70}, 46, {1, 1, 1, 0.95f}, true);
    out.name->alignment = engine::Text::Align::Left;
    Object* clock =
        MakePanel(row, "Clock", {1, 0.5f}, {-150, 0}, {260, 100}, {"white", Color::Rgb(20, 22, 30)});
    clock->Get<engine::Image>()->raycastTarget = false;
    out.time = MakeText(clock, "Time", "10:00", {0.5f, 0.5f}, {0, 0}, {250, 90}, 64, {1, 1, 1, 1}, true);
    return out;
}

}  // namespace

void BuildChessMultiplayer(engine::Engine& e) {
    MakeCamera(e, 9.6f, Color::Rgb(46, 52, 64));

    Object* canvas = MakeCanvas(e, "Canvas", 0);
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", Color::Rgb(46, 52, 64)})
        ->Get<engine::Image>()
        ->raycastTarget = false;

    // The controller's object: the room manager with its listener, the sound source, the controller.
    Object* gmObject = e.CreateObject("GameManager");
    auto* audio = gmObject->Add<engine::AudioSource>();
    auto* listener = gmObject->Add<online::RoomListenerComponent>();
    gmObject->Add<MultiPlayerChess::RoomManager>()->listener = listener;

    // The view lives on the board.
    Object* board = MakePanel(canvas, "Board", {0.5f, 0.5f}, {0, 40}, {kBoardSize, kBoardSize},
                              {"white", Color::Rgb(92, 60, 38)});
    board->Get<engine::Image>()->raycastTarget = false;
    auto* view = board->Add<ChessboardUI>();
    view->BoardRect = board;
    view->matchAudio = audio;

    Object* squares = BoardLayer(board, "Squares");
    view->SquareParent = squares;
    for (int rank = 1; rank <= 8; ++rank) {
        for (char file = 'a'; file <= 'h'; ++file) {
            const bool dark = (rank + (file - 'a')) % 2 == 1;
            Object* s =
                MakePanel(squares, std::string{file} + std::to_string(rank), {0, 0}, {0, 0},
                          {kSquare, kSquare}, {dark ? "chess_square_dark" : "chess_square_light", {}});
            s->Get<engine::Image>()->raycastTarget = false;
        }
    }
    Object* labels = BoardLayer(board, "Labels");
    for (int k = 0; k < 8; ++k) {
        // Files along the bottom edge (lower right of each square), ranks along the left (upper left). The
        // lower-left square is dark whichever way the board is turned.
        const Color onDark = kLight;
        const Color onLight = kDark;
        engine::Text* file = MakeText(labels, "File_" + std::to_string(k), "", {0, 0},
                                      {(k + 0.85f) * kSquare, 0.14f * kSquare}, {40, 36}, 28,
                                      k % 2 == 0 ? onDark : onLight, true);
        view->FileLabels[k] = file;
        engine::Text* rank = MakeText(labels, "Rank_" + std::to_string(k), "", {0, 0},
                                      {0.13f * kSquare, (k + 0.84f) * kSquare}, {40, 36}, 28,
                                      k % 2 == 0 ? onDark : onLight, true);
        view->RankLabels[k] = rank;
    }
    Object* marks = BoardLayer(board, "Marks");
    view->LastMoveFrom = Mark(marks, "LastMoveFrom", "white", Color::Rgb(205, 210, 106, 0.55f));
    view->LastMoveTo = Mark(marks, "LastMoveTo", "white", Color::Rgb(205, 210, 106, 0.7f));
    view->CheckIndicatorImage = Mark(marks, "CheckIndicatorImage", "circle", Color::Rgb(230, 40, 30, 0.75f));

    Object* pieces = BoardLayer(board, "Pieces");
    view->PieceParent = pieces;
    view->PieceSprites = {"wp", "wn", "wb", "wr", "wq", "wk", "bp", "bn", "bb", "br", "bq", "bk"};
    view->PieceTemplate = [](engine::Engine& eng, Object* parent) {
        Object* o = eng.CreateObject("Piece", parent);
        o->anchor = {0, 0};
        o->size = {kSquare * 0.7f, kSquare * 0.7f};
        auto* image = o->Add<engine::Image>();
        image->sprite = "wp";
        image->preserveAspect = true;
        o->Add<MultiPlayerChess::PieceUI>();
        return o;
    };
    Object* targets = BoardLayer(board, "Targets");
    view->MarkerParent = targets;
    view->TargetMarkerTemplate = [](engine::Engine& eng, Object* parent) {
        Object* o = eng.CreateObject("Target", parent);
        o->anchor = {0, 0};
        auto* image = o->Add<engine::Image>();
        image->sprite = "circle";
        image->color = {0.08f, 0.2f, 0.08f, 0.45f};
        image->raycastTarget = false;
        return o;
    };

    // The players: the opponent above the board, the local player below.
    PlayerRow top = MakePlayerRow(canvas, "TopPlayer", 1600);
    PlayerRow bottom = MakePlayerRow(canvas, "BottomPlayer", 400);
    view->TopAvatar = top.avatar;
    view->TopNameText = top.name;
    view->TopTimeText = top.time;
    view->BottomAvatar = bottom.avatar;
    view->BottomNameText = bottom.name;
    view->BottomTimeText = bottom.time;

    // The message box above everything on the top.
    Object* message = MakePanel(canvas, "MessageTextParent", {0.5f, 1}, {0, -120}, {1040, 150},
                                {"panel", Color::Rgb(250, 246, 236)});
    message->Get<engine::Image>()->raycastTarget = false;
    MakeText(message, "MessageText", "", {0.5f, 0.5f}, {0, 0}, {1000, 130}, 46, Color::Rgb(60, 50, 40), true);
    view->MessageTextParent = message;

    Object* loading = MakePanel(canvas, "LoadingIndicator", {0.5f, 0.5f}, {0, 40}, {220, 220}, {"ring", {}});
    loading->Get<engine::Image>()->raycastTarget = false;
    view->LoadingIndicator = loading;

    // The buttons under the local player's row.
    auto button = [&](const std::string& name, const std::string& label, float x,
                      void (ChessboardUI::*click)(), const std::string& handler, const std::string& sprite) {
        Object* o = &MakeButton(canvas, name, label, {0.5f, 0}, {x, 240}, {250, 110},
                                [view, click] { (view->*click)(); }, handler, {sprite, {}})
                         ->object();
        o->SetActive(false);
        return o;
    };
    view->ResignButton = button("ResignButton", "Resign", -390, &ChessboardUI::ResignButton_Click,
                                "ResignButton_Click", "button_red");
    view->OfferDrawButton = button("OfferDrawButton", "Offer draw", -130,
                                   &ChessboardUI::OfferDrawButton_Click, "OfferDrawButton_Click", "button");
    view->AcceptDrawButton =
        button("AcceptDrawButton", "Accept draw", -130, &ChessboardUI::OfferDrawButton_Click,
               "OfferDrawButton_Click", "button_green");
    view->ClaimDrawButton = button("ClaimDrawButton", "Claim draw", 130, &ChessboardUI::ClaimDraw_Click,
                                   "ClaimDraw_Click", "button_green");
    view->NewOpponentButton =
        button("NewOpponentButton", "New opponent", 390, &ChessboardUI::NewOpponentButton_Click,
               "NewOpponentButton_Click", "button");

    // --- The overlay: promotion and result ---------------------------------------------------------------
    Object* overlay = MakeCanvas(e, "OverlayCanvas", 10);
    Object* promotion =
        MakePanel(overlay, "PromotionUI", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.55f}});
    promotion->Add<engine::ModalPanel>();
    Object* choices = MakePanel(promotion, "Choices", {0.5f, 0.5f}, {0, 40}, {900, 300},
                                {"panel", Color::Rgb(250, 246, 236)});
    MakeText(choices, "Title", "Promote to", {0.5f, 1}, {0, -40}, {800, 60}, 44, Color::Rgb(60, 50, 40),
             true);
    struct Choice {
        const char* name;
        MultiPlayerChess::Piece piece;
        const char* sprite;
    };
    const Choice kChoices[] = {{"PromoteQueen", MultiPlayerChess::Piece::Queen, "wq"},
                               {"PromoteRook", MultiPlayerChess::Piece::Rook, "wr"},
                               {"PromoteBishop", MultiPlayerChess::Piece::Bishop, "wb"},
                               {"PromoteKnight", MultiPlayerChess::Piece::Knight, "wn"}};
    for (int k = 0; k < 4; ++k) {
        Object* o = MakePanel(choices, kChoices[k].name, {0.5f, 0.5f}, {-315.f + k * 210.f, -30}, {180, 180},
                              {kChoices[k].sprite, {}});
        o->Add<MultiPlayerChess::PromotionPieceUI>()->piece = kChoices[k].piece;
    }
    view->PromotionUI = promotion;

    Object* victory =
        MakePanel(overlay, "victoryPanel", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.45f}});
    victory->Add<engine::ModalPanel>();
    Object* card =
        MakePanel(victory, "Card", {0.5f, 0.5f}, {0, 40}, {820, 760}, {"panel", Color::Rgb(250, 246, 236)});
    MakePanel(card, "Trophy", {0.5f, 1}, {0, -110}, {150, 150}, {"trophy", {}});
    view->vImg =
        MakePanel(card, "vImg", {0.5f, 0.5f}, {-190, 20}, {190, 190}, {"avatar_0", {}})->Get<engine::Image>();
    view->winnerText = MakeText(card, "winnerText", "", {0.5f, 0.5f}, {110, 60}, {440, 80}, 54,
                                Color::Rgb(60, 50, 40), true);
    MakePanel(card, "CoinIcon", {0.5f, 0.5f}, {-20, -40}, {70, 70}, {"coin", {}});
    view->textCoin = MakeText(card, "textCoin", "", {0.5f, 0.5f}, {150, -40}, {300, 80}, 54,
                              Color::Rgb(200, 140, 20), true);
    auto* gm = gmObject->Add<MultiPlayerChess::GameManager>();
    gm->audio = audio;
    MakeButton(card, "Menu", "Menu", {0.5f, 0}, {0, 110}, {340, 130}, [gm] { gm->BackToMenu(); },
               "BackToMenu", {"button_green", {}});
    victory->SetActive(false);
    view->victoryPanel = victory;
}

}  // namespace scenes

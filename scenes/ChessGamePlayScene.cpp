// "GamePlay" (also "GAMEPLAY"): chess on one device. The board stands in the world, row 0 (White) at the
// bottom; the avatars, the captured rows, the clock, the buttons and the panels are on the canvas above and
// below it. Squares are named "00".."77" (column digit, then row digit) so a script can tap them.
#include <array>
#include <string>

#include "chess/Board.h"
#include "chess/CameraSizeHandler.h"
#include "chess/Cell.h"
#include "chess/CellAnchor.h"
#include "chess/GamePlayManager.h"
#include "chess/HomeScreenHandler.h"
#include "chess/SFXController.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"
#include "scenes/ChessSceneParts.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

// World units. The camera fits the 9-unit board area to the screen width (120 px a unit on 1080 x 1920): the
// board sits under a 300 px top bar and leaves room below for the player's row, the buttons and a banner.
constexpr float kBoardY = 1.25f;
// Eight squares and half a unit of margin on each side.
constexpr float kBoardArea = 9.0f;
constexpr float kSquare = 1.0f;

// Rows and columns run from 0 to 7, so the middle of the board lies at 3.5, and kBoardY then lifts
// it. Row 0, column 0 gives (-3.5, -2.25); row 7, column 7 gives (3.5, 4.75).
Vec3 SquareCentre(int row, int column) {
    return {(column - 3.5f) * kSquare, (row - 3.5f) * kSquare + kBoardY, 0};
}

// The figures a move animation copies: one per side and kind, kept hidden.
struct Figures {
    std::array<Object*, 6> green{};
    std::array<Object*, 6> red{};
    Object* empty = nullptr;
};

// The order matters: MakeFigures fills both figure arrays by it, and CellTemplate reads them by
// fixed index, from 0 for the pawn to 5 for the queen. The words are also part of the sprite
// names, as in "chess_S_Pawn".
const std::array<const char*, 6> kKinds = {"Pawn", "Rook", "Knight", "Bishop", "King", "Queen"};

Figures MakeFigures(engine::Engine& e) {
    Figures f;
    Object* root = e.CreateObject("Figures");
    for (size_t k = 0; k < kKinds.size(); ++k) {
        // Order 30 puts a moving copy over the resting pieces at 10 and the cell marks at 12.
        f.green[k] = MakeSprite(e, root, std::string("Green_") + kKinds[k],
                                std::string("chess_S_") + kKinds[k], {0, 0, 0}, {0.92f, 0.92f}, 30);
        f.red[k] = MakeSprite(e, root, std::string("Red_") + kKinds[k], std::string("chess_R_") + kKinds[k],
                              {0, 0, 0}, {0.92f, 0.92f}, 30);
    }
    f.empty = MakeSprite(e, root, "EmptyObj", "chess_S_Free", {0, 0, 0}, {0.92f, 0.92f}, 30);
    // Hiding the root hides the figures together. Their own active flags are not touched here.
    root->SetActive(false);
    return f;
}

// One cell: its piece picture, a collider for taps and the three marks, hidden at rest.
engine::Template CellTemplate(Figures f) {
    // The figures are captured by value, because the template is kept and may run after the
    // builder's local struct is gone. The objects they point to must still exist whenever a cell
    // is made.
    return [f](engine::Engine& e, Object* parent) {
        Object* o = e.CreateObject("S_Free", parent);
        auto* r = o->Add<engine::SpriteRenderer>();
        r->sprite = "chess_S_Free";
        r->size = {0.92f, 0.92f};
        r->sortingOrder = 10;
        // The collider fills the whole square although the picture is 0.92 wide, so there is no
        // dead gap between neighbouring cells.
        o->Add<engine::Collider2D>()->size = {kSquare, kSquare};
        struct Mark {
            const char* name;
            const char* sprite;
            int order;
        };
        // FrameMask at order 5 lies under the piece at 10; the other two at 12 lie over it.
        for (Mark m : {Mark{"CellMask", "chess_cell_mask", 12}, Mark{"KillMask", "chess_kill_mask", 12},
                       Mark{"FrameMask", "chess_frame_mask", 5}}) {
            Object* child = MakeSprite(e, o, m.name, m.sprite, {0, 0, 0}, {kSquare, kSquare}, m.order);
            // The renderer is switched off, not the object, so showing a mark means enabling its
            // renderer.
            child->Get<engine::SpriteRenderer>()->SetEnabled(false);
        }
        auto* cell = o->Add<Chess::Cell>();
        // These indexes follow kKinds; a change to its order has to be made here as well.
        cell->Green_Pawn = f.green[0];
        cell->Green_Rook = f.green[1];
        cell->Green_Knight = f.green[2];
        cell->Green_Bishop = f.green[3];
        cell->Green_King = f.green[4];
        cell->Green_Queen = f.green[5];
        cell->Red_Pawn = f.red[0];
        cell->Red_Rook = f.red[1];
        cell->Red_Knight = f.red[2];
        cell->Red_Bishop = f.red[3];
        cell->Red_King = f.red[4];
        cell->Red_Queen = f.red[5];
        cell->EmptyObj = f.empty;
        return o;
    };
}

engine::Template BoardTemplate(engine::Template cellTemplate, Object* disableClick) {
    // Both captures are copies, so the manager can build another board from this template after
    // the scene builder has returned. disableClick must outlive those boards.
    return [cellTemplate, disableClick](engine::Engine& e, Object* parent) {
        Object* o = e.CreateObject("board", parent);
        o->localPosition = {0, kBoardY, 0};
        auto* frame = o->Add<engine::SpriteRenderer>();
        frame->sprite = "white";
        // Eight squares and a rim of a quarter unit on each side. Order -2 places it under the
        // squares at 0 and over the BoardArea picture at -3.
        frame->size = {8.5f, 8.5f};
        frame->color = Color::Rgb(92, 60, 38);
        frame->sortingOrder = -2;
        frame->SetEnabled(false);  // switched on when the board starts
        // An empty parent for the cells; the board receives it together with the template to make
        // them from.
        Object* cells = e.CreateObject("AllPlayers", o);
        auto* board = o->Add<Chess::Board>();
        board->AllPlayers = cells;
        board->cellTemplate = cellTemplate;
        board->DisableClick = disableClick;
        return o;
    };
}

// Sixteen slots for the pieces a side has lost, hidden until filled.
std::vector<Object*> CapturedRow(Object* parent, const std::string& prefix) {
    std::vector<Object*> slots;
    for (int k = 0; k < 16; ++k) {
        // Slot k is placed at 34 + 56k from the row's left edge: 34 for the first, 874 for the
        // last. The step is smaller than the 60-wide picture, so neighbours overlap by 4.
        Object* slot = MakePanel(parent, prefix + std::to_string(k), {0, 0.5f}, {34.f + k * 56.f, 0},
                                 {60, 60}, {"chess_S_Free", {}});
        // The slots are for show and must not catch presses.
        slot->Get<engine::Image>()->raycastTarget = false;
        slot->SetActive(false);
        slots.push_back(slot);
    }
    return slots;
}

}  // namespace

void BuildChessGamePlay(engine::Engine& e) {
    Object* camera = MakeCamera(e, 7.7f, Color::Rgb(46, 52, 64));
    (void)camera;
    MakeChessSoundPlayer(e);
    MakeChessAds(e);
    MakeNamePool(e);

    // The squares: light and dark, each an anchor a cell is placed on.
    Object* squares = e.CreateObject("Squares");
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            bool dark = (row + column) % 2 == 0;
            Object* s = MakeSprite(e, squares, std::to_string(column) + std::to_string(row),
                                   dark ? "chess_square_dark" : "chess_square_light",
                                   SquareCentre(row, column), {kSquare, kSquare}, 0);
            s->Add<Chess::CellAnchor>();
        }
    }
    // The last move's squares and the king in check, over the squares and under the pieces.
    struct {
        Object* from = nullptr;
        Object* to = nullptr;
        Object* check = nullptr;
    } marks;
    auto mark = [&](const char* name, const char* sprite, Color color, engine::Vec2 size) {
        Object* o = MakeSprite(e, squares, name, sprite, {0, 0, 0}, size, 1);
        o->Get<engine::SpriteRenderer>()->color = color;
        o->SetActive(false);
        return o;
    };
    marks.from = mark("LastMoveFrom", "white", {1, 0.85f, 0.2f, 0.35f}, {kSquare, kSquare});
    marks.to = mark("LastMoveTo", "white", {1, 0.85f, 0.2f, 0.5f}, {kSquare, kSquare});
    marks.check =
        mark("CheckMark", "circle", {0.95f, 0.15f, 0.15f, 0.7f}, {kSquare * 0.95f, kSquare * 0.95f});
    // File letters and rank numbers along the frame.
    for (int k = 0; k < 8; ++k) {
        Object* file = e.CreateObject(std::string("File_") + char('a' + k), squares);
        file->localPosition = SquareCentre(0, k) + Vec3{0.36f, -0.38f, 0};
        auto* ft = file->Add<engine::Text>();
        ft->text = std::string(1, char('a' + k));
        ft->fontSize = 0.2f;
        ft->sortingOrder = 1;
        ft->color = (k % 2 == 0) ? Color::Rgb(240, 217, 181) : Color::Rgb(181, 136, 99);
        Object* rank = e.CreateObject("Rank_" + std::to_string(k + 1), squares);
        rank->localPosition = SquareCentre(k, 0) + Vec3{-0.38f, 0.36f, 0};
        auto* rt = rank->Add<engine::Text>();
        rt->text = std::to_string(k + 1);
        rt->fontSize = 0.2f;
        rt->sortingOrder = 1;
        rt->color = (k % 2 == 0) ? Color::Rgb(240, 217, 181) : Color::Rgb(181, 136, 99);
    }
    // The picture the camera fits to the screen: the board and its frame.
    Object* area =
        MakeSprite(e, nullptr, "BoardArea", "white", {0, kBoardY, 0}, {kBoardArea, kBoardArea}, -3);
    area->Get<engine::SpriteRenderer>()->color = Color::Rgb(46, 52, 64);
    area->Add<Chess::CameraSizeHandler>()->containerSpriteRenderer = area->Get<engine::SpriteRenderer>();
    // Below the cells, over the whole view: a press that starts off a square still counts where it is
    // released.
    auto* pressArea = area->Add<engine::Collider2D>();
    pressArea->size = {40, 40};
    pressArea->sortingOrder = -100;
    area->Add<Chess::CellAnchor>();

    // --- The game canvas ---------------------------------------------------------------------------
    Object* canvas = MakeCanvas(e, "Canvas", 0);
    Object* top =
        MakePanel(canvas, "TopBar", {0.5f, 1}, {0, -150}, {1080, 300}, {"white", Color::Rgb(36, 40, 52)});
    top->Get<engine::Image>()->raycastTarget = false;
    Object* bottom =
        MakePanel(canvas, "BottomBar", {0.5f, 0}, {0, 300}, {1080, 600}, {"white", Color::Rgb(36, 40, 52)});
    bottom->Get<engine::Image>()->raycastTarget = false;

    Object* gm = e.CreateObject("GamePlayManager");
    auto* flow = gm->Add<Chess::GamePlayManager>();
    flow->lastMoveFrom = marks.from;
    flow->lastMoveTo = marks.to;
    flow->checkMark = marks.check;
    auto* audio = gm->Add<engine::AudioSource>();
    flow->audio = audio;

    MakeButton(top, "Back", "", {0, 1}, {80, -70}, {110, 110}, [flow] { flow->bacBtnClicked(); },
               "bacBtnClicked", {"back_arrow", {}});
    flow->timeText =
        MakeText(top, "timeText", "00:00", {0.5f, 1}, {0, -70}, {300, 90}, 64, {1, 1, 1, 1}, true);
    MakeButton(top, "Settings", "\xE2\x9A\x99", {1, 1}, {-80, -70}, {110, 110},
               [flow] { flow->SettingClicked(); }, "SettingClicked", {"circle", Color::Rgb(120, 96, 220)});

    Object* p2 = MakePanel(top, "p2", {0, 0}, {100, 90}, {130, 130}, {"avatar_1", {}});
    flow->p2 = p2->Get<engine::Image>();
    bool twoPlayers = Chess::GamePlayManager::Mode;
    // Against the computer the level drawn (or chosen) shows beside it.
    const std::string opponent =
        twoPlayers ? "Black" : std::string("Computer \xC2\xB7 ") + Chess::HomeScreenHandler::LevelName();
    MakeText(top, "p2Label", opponent, {0, 0}, {425, 135}, {480, 50}, 36, {1, 1, 1, 0.9f})->alignment =
        engine::Text::Align::Left;
    Object* whiteRow = e.CreateObject("whitePos", top);
    whiteRow->anchor = {0, 0};
    whiteRow->localPosition = {620, 70, 0};
    whiteRow->size = {880, 70};
    flow->whitePos = CapturedRow(whiteRow, "WhiteTaken_");

    Object* p1 = MakePanel(bottom, "p1", {0, 1}, {100, -90}, {130, 130}, {"avatar_0", {}});
    flow->p1 = p1->Get<engine::Image>();
    MakeText(bottom, "p1Label", twoPlayers ? "White" : "You", {0, 1}, {425, -45}, {480, 50}, 36,
             {1, 1, 1, 0.9f})
        ->alignment = engine::Text::Align::Left;
    Object* blackRow = e.CreateObject("blackPos", bottom);
    blackRow->anchor = {0, 1};
    blackRow->localPosition = {620, -110, 0};
    blackRow->size = {880, 70};
    flow->blackPos = CapturedRow(blackRow, "BlackTaken_");
    flow->checkedTxt = MakeText(bottom, "checkedTxt", "", {0.5f, 1}, {0, -200}, {760, 70}, 50,
                                Color::Rgb(255, 96, 80), true);

    MakeButton(
        bottom, "Undo", "Undo", {0.5f, 0}, {-340, 260}, {300, 120}, [flow] { flow->UndoMove(); }, "UndoMove");
    MakeButton(bottom, "NewGame", "New Game", {0.5f, 0}, {0, 260}, {300, 120},
               [flow] { flow->NewGameClicked(); }, "NewGameClicked", {"button_green", {}});
    MakeButton(bottom, "MainMenu", "Menu", {0.5f, 0}, {340, 260}, {300, 120},
               [flow] { flow->MainMenuClicked(); }, "MainMenuClicked", {"button_red", {}});

    // The input blocker: while it is shown, the game ignores taps on the board.
    Object* disableClick =
        MakePanel(canvas, "DisableClick", {0.5f, 0.5f}, {0, 0}, {1080, 1100}, {"white", {1, 1, 1, 0}});
    disableClick->Get<engine::Image>()->raycastTarget = false;
    disableClick->SetActive(false);

    // --- The overlay: result, settings, exit ---------------------------------------------------------
    Object* overlay = MakeCanvas(e, "OverlayCanvas", 10);
    Object* parentPanel =
        MakePanel(overlay, "ParentPanel", {0.5f, 0.5f}, {0, 0}, {1080, 1920}, {"white", {0, 0, 0, 0.6f}});
    parentPanel->Add<engine::ModalPanel>();
    flow->ParentPanel = parentPanel;

    Object* victory = MakePanel(parentPanel, "VictoryPanel", {0.5f, 0.5f}, {0, 0}, {900, 1100},
                                {"panel", Color::Rgb(250, 246, 236)});
    flow->VictoryPanel = victory;
    flow->WinnerObject =
        MakePanel(victory, "WinnerObject", {0.5f, 1}, {-250, -160}, {200, 200}, {"chess_S_King", {}})
            ->Get<engine::Image>();
    flow->WinnerText = MakePanel(victory, "WinnerText", {0.5f, 1}, {250, -160}, {200, 200}, {"trophy", {}})
                           ->Get<engine::Image>();
    flow->winnerCaption = MakeText(victory, "winnerCaption", "", {0.5f, 1}, {0, -330}, {800, 100}, 72,
                                   Color::Rgb(60, 50, 40), true);
    flow->endReason = MakeText(victory, "endReason", "", {0.5f, 1}, {0, -400}, {800, 50}, 44,
                               Color::Rgb(120, 100, 80), true);
    Object* panel2 = MakePanel(victory, "victoryPanel2", {0.5f, 0.5f}, {0, -70}, {760, 360},
                               {"panel", Color::Rgb(236, 228, 210)});
    flow->victoryPanel2 = panel2;
    flow->victoy =
        MakePanel(panel2, "victoy", {0, 0.5f}, {150, 30}, {200, 200}, {"avatar_0", {}})->Get<engine::Image>();
    flow->winnerName =
        MakeText(panel2, "winnerName", "", {0, 0.5f}, {470, 70}, {420, 80}, 52, Color::Rgb(60, 50, 40), true);
    MakePanel(panel2, "CoinIcon", {0, 0.5f}, {320, -40}, {80, 80}, {"coin", {}});
    flow->coinTxt =
        MakeText(panel2, "coinTxt", "", {0, 0.5f}, {520, -40}, {300, 80}, 56, Color::Rgb(200, 140, 20), true);
    MakeButton(victory, "PlayAgain", "Play Again", {0.5f, 0}, {-200, 120}, {340, 130},
               [flow] { flow->NewGame(); }, "NewGame", {"button_green", {}});
    MakeButton(victory, "Home", "Home", {0.5f, 0}, {200, 120}, {340, 130}, [flow] { flow->YesBtnClicked(); },
               "YesBtnClicked", {"button", {}});

    Object* settings = MakePanel(parentPanel, "SettingPanel", {0.5f, 0.5f}, {0, 0}, {800, 700},
                                 {"panel", Color::Rgb(250, 246, 236)});
    flow->SettingPanel = settings;
    MakeText(settings, "Title", "Settings", {0.5f, 1}, {0, -90}, {600, 100}, 70, Color::Rgb(60, 50, 40),
             true);
    flow->Music = MakeButton(settings, "Music", "", {0.5f, 0.5f}, {-150, 0}, {160, 160},
                             [flow] { flow->MusicClicked(); }, "MusicClicked", {"sound_on", {}})
                      ->object()
                      .Get<engine::Image>();
    MakeButton(
        settings, "RateUs", "Rate", {0.5f, 0.5f}, {150, 0}, {240, 120}, [flow] { flow->RateUs(); }, "RateUs");
    MakeButton(settings, "Cross", "", {1, 1}, {-70, -70}, {100, 100}, [flow] { flow->CrossClicked(); },
               "CrossClicked", {"close_x", {}});

    Object* exitPanel = MakePanel(parentPanel, "ExitPanel", {0.5f, 0.5f}, {0, 0}, {800, 600},
                                  {"panel", Color::Rgb(250, 246, 236)});
    flow->ExitPanel = exitPanel;
    MakeText(exitPanel, "Question", "Leave the game?", {0.5f, 1}, {0, -150}, {700, 100}, 64,
             Color::Rgb(60, 50, 40), true);
    MakeButton(exitPanel, "Yes", "Yes", {0.5f, 0}, {-170, 130}, {280, 130}, [flow] { flow->YesBtnClicked(); },
               "YesBtnClicked", {"button_red", {}});
    MakeButton(exitPanel, "No", "No", {0.5f, 0}, {170, 130}, {280, 130}, [flow] { flow->NoBtnClicked(); },
               "NoBtnClicked", {"button_green", {}});

    // The question before New Game or Menu leave a game under way.
    Object* confirm = MakePanel(parentPanel, "ConfirmPanel", {0.5f, 0.5f}, {0, 0}, {800, 600},
                                {"panel", Color::Rgb(250, 246, 236)});
    flow->ConfirmPanel = confirm;
    flow->confirmText =
        MakeText(confirm, "Question", "", {0.5f, 1}, {0, -170}, {720, 180}, 60, Color::Rgb(60, 50, 40), true);
    MakeButton(confirm, "Yes", "Yes", {0.5f, 0}, {-170, 130}, {280, 130}, [flow] { flow->ConfirmYes(); },
               "ConfirmYes", {"button_red", {}});
    MakeButton(confirm, "No", "No", {0.5f, 0}, {170, 130}, {280, 130}, [flow] { flow->ConfirmNo(); },
               "ConfirmNo", {"button_green", {}});

    flow->YouWon = "trophy";
    flow->AiWon = "crown";
    flow->WhiteWon = "trophy";
    flow->BlackWon = "trophy";
    flow->storeLinkPrefix = kStoreLinkPrefix;
    flow->packageIdentifier = kPackageIdentifier;

    // --- The board -----------------------------------------------------------------------------------
    Figures figures = MakeFigures(e);
    engine::Template boardTemplate = BoardTemplate(CellTemplate(figures), disableClick);
    flow->boardTemplate = boardTemplate;
    flow->thisGame = e.Instantiate(boardTemplate);
}

}  // namespace scenes

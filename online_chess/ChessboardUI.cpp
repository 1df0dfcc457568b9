#include "online_chess/ChessboardUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "online_chess/PieceUI.h"
#include "online_chess/PromotionPieceUI.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "rules/chess/Fen.h"

namespace MultiPlayerChess {

namespace {

constexpr float kPieceScale = 0.7f;    // of a square
constexpr float kMarkerScale = 0.34f;  // the dot on a legal target
constexpr int kMarkerCount = 28;       // more than any piece has moves (a queen: 27)
constexpr float kDimmedAlpha = 150.0f / 255.0f;

// The engine stamps canvas coordinates only on a press; a drag's later notices carry the screen point.
engine::Vec2 CanvasPoint(const engine::Object* onCanvas, const engine::Pointer& pointer) {
    if (const engine::Canvas* canvas = onCanvas ? engine::CanvasOf(*onCanvas) : nullptr) {
        // Converting the screen point on every call keeps a dragged piece under the pointer.
        // Without an object, or with one that has no canvas, the stamped canvas point is the
        // fallback.
        return engine::ScreenToCanvas(*canvas, pointer.screen);
    }
    return pointer.canvas;
}

// Accepts null, so scene objects that were never assigned can be shown and hidden without a check
// at each call.
void SetActive(engine::Object* o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}

// Gives the second letter of a sprite name, so it has to agree with the letters used in
// PieceSprites. A pawn, and any value without a case of its own, gives 'p'.
char PieceLetter(Piece piece) {
    switch (piece) {
        case Piece::Knight:
            return 'n';
        case Piece::Bishop:
            return 'b';
        case Piece::Rook:
            return 'r';
        case Piece::Queen:
            return 'q';
        case Piece::King:
            return 'k';
        default:
            return 'p';
    }
}

}  // namespace

// Piece images and promotion choices reach the board through these static pointers. There is one
// pointer per class, so the board created last receives their input.
void ChessboardUI::OnCreate() {
    PieceUI::s_ChessboardUI = this;
    PromotionPieceUI::s_ChessboardUI = this;
}

// Each pointer is cleared only while it still names this board. If another board has been created
// meanwhile, its registration survives the destruction of this one.
void ChessboardUI::OnDestroy() {
    if (PieceUI::s_ChessboardUI == this) {
        PieceUI::s_ChessboardUI = nullptr;
    }
    if (PromotionPieceUI::s_ChessboardUI == this) {
        PromotionPieceUI::s_ChessboardUI = nullptr;
    }
}

void ChessboardUI::OnStart() {
    using engine::Wiring;
    // These four are the objects setup cannot do without; the ones required below are reported but
    // may be missing. The && chain stops at the first missing object, so one run reports at most
    // one of the four.
    bool wired = Wiring::Require(*this, BoardRect, "BoardRect") &&
                 Wiring::Require(*this, PieceParent, "PieceParent") &&
                 Wiring::Require(*this, PieceTemplate, "PieceTemplate") &&
                 Wiring::Require(*this, MessageTextParent, "MessageTextParent");
    Wiring::Require(*this, CheckIndicatorImage, "CheckIndicatorImage");
    Wiring::Require(*this, PromotionUI, "PromotionUI");
    Wiring::Require(*this, TopAvatar, "TopAvatar");
    Wiring::Require(*this, BottomAvatar, "BottomAvatar");
    if (!wired) {
        // Leaving here keeps the pools and markers empty. Refresh then finds no pool for any piece
        // and skips it.
        return;
    }
    HidePromotionUI();
    m_MessageText = Wiring::GetInChildren<engine::Text>(*MessageTextParent);

    // Has to come before the pools and markers are built, since both are sized from it. A board
    // 400 units wide gives squares of 50, piece images of 35 and markers of 17.
    m_SquareSize = {BoardRect->size.x / 8, BoardRect->size.y / 8};
    if (CheckIndicatorImage) {
        CheckIndicatorImage->size = m_SquareSize;
    }
    engine::Engine& e = engine();
    for (const std::string& sprite : PieceSprites) {
        if (sprite.size() < 2) {
            continue;
        }
        // Only 'w' means White; any other first letter counts as Black.
        const Color color = sprite[0] == 'w' ? Color::White : Color::Black;
        const Piece piece = Chessboard::CharToPiece(sprite[1], color);
        std::map<Piece, PieceImagePool>& pools = PoolsOf(color);
        // The first sprite listed for a piece and colour wins, and a later duplicate is ignored.
        if (pools.count(piece)) {
            continue;
        }
        auto [it, added] = pools.try_emplace(piece, e, PieceTemplate, PieceParent, sprite, piece);
        for (engine::Object* image : it->second.Images()) {
            image->size = {m_SquareSize.x * kPieceScale, m_SquareSize.y * kPieceScale};
        }
    }
    if (TargetMarkerTemplate && MarkerParent) {
        for (int k = 0; k < kMarkerCount; ++k) {
            engine::Object* marker = e.Instantiate(TargetMarkerTemplate, MarkerParent);
            marker->SetName("Target_" + std::to_string(k));
            marker->size = {m_SquareSize.x * kMarkerScale, m_SquareSize.y * kMarkerScale};
            marker->SetActive(false);
            m_TargetMarkers.push_back(marker);
        }
    }
    for (engine::Object* mark : {LastMoveFrom, LastMoveTo}) {
        if (mark) {
            mark->size = m_SquareSize;
            mark->SetActive(false);
        }
    }
    PlaceSquaresAndLabels();
    ApplyPlayerRows();
    Refresh();
    // Nothing can be dragged until StartGame unlocks the local player's pieces.
    SetDraggingEnabled(Color::White, false);
    SetDraggingEnabled(Color::Black, false);
}

// Every colour but White, Color::None included, gets Black's pools.
std::map<Piece, PieceImagePool>& ChessboardUI::PoolsOf(Color color) {
    return color == Color::White ? m_ImagePoolsByPieceWhite : m_ImagePoolsByPieceBlack;
}

// ---- orientation -------------------------------------------------------------------------------------

std::pair<int, int> ChessboardUI::ToDisplay(int rank, int file) const {
    if (m_LocalPlayerColor == Color::White) {
        return {7 - rank, file};
    }
    return {rank, 7 - file};
}

// Each view is its own inverse, so this mirrors ToDisplay: row 1, column 4 gives White rank 6,
// file 4 again. Change the two together, or drops will land on other squares than the ones drawn.
std::pair<int, int> ChessboardUI::FromDisplay(int row, int column) const {
    if (m_LocalPlayerColor == Color::White) {
        return {7 - row, column};
    }
    return {row, 7 - column};
}

// The half step moves from a square's lower left corner to its centre. With squares of 50, row 1,
// column 4 gives (225, 75).
engine::Vec3 ChessboardUI::AnchoredPosition(int row, int column) const {
    return {(column + 0.5f) * m_SquareSize.x, (row + 0.5f) * m_SquareSize.y, 0};
}

engine::Vec3 ChessboardUI::SquarePosition(int rank, int file) const {
    auto [row, column] = ToDisplay(rank, file);
    return AnchoredPosition(row, column);
}

std::pair<int, int> ChessboardUI::PointerPositionToBoardCoords(engine::Vec2 canvasPoint) const {
    if (!BoardRect) {
        return {-1, -1};
    }
    const engine::UiRect rect = engine::RectOf(*BoardRect);
    // A rectangle without area would make the divisions below fail, so it is treated as having no
    // squares.
    if (rect.size.x <= 0 || rect.size.y <= 0) {
        return {-1, -1};
    }
    // Turns the point into a fraction of the board, measured from its lower left corner, so the
    // result does not depend on the board's size on the canvas. With a width of 400 and a centre
    // at x 500, the left edge is 300; a point at 375 gives 0.1875, and 8 times that is 1.5, so
    // column 1.
    const float x = (canvasPoint.x - (rect.center.x - rect.size.x / 2)) / rect.size.x;
    const float y = (canvasPoint.y - (rect.center.y - rect.size.y / 2)) / rect.size.y;
    // Outside the 8 x 8 area there is no square (and so no move).
    if (x < 0 || x >= 1 || y < 0 || y >= 1) {
        return {-1, -1};
    }
    const int row = std::clamp(static_cast<int>(std::floor(8 * y)), 0, 7);
    const int column = std::clamp(static_cast<int>(std::floor(8 * x)), 0, 7);
    return FromDisplay(row, column);
}

void ChessboardUI::PlaceSquaresAndLabels() {
    if (SquareParent) {
        for (const auto& square : SquareParent->children()) {
            // The name alone ties a square object to its place, so the order of the children does
            // not matter. Children whose names are not squares are left where they are.
            const int idx = Fen::SquareIdx(square->name());
            if (idx < 0) {
                continue;
            }
            auto [rank, file] = Chessboard::Index0X88ToCoords(idx);
            square->localPosition = SquarePosition(rank, file);
            square->size = m_SquareSize;
        }
    }
    for (int k = 0; k < 8; ++k) {
        if (FileLabels[k]) {
            // Labels belong to screen positions, so their text changes with the view. The leftmost
            // file label reads "a" for White and "h" for Black.
            FileLabels[k]->text = std::string(1, static_cast<char>('a' + FromDisplay(0, k).second));
        }
        if (RankLabels[k]) {
            // Engine ranks count down from the eighth, hence the 8 minus. The bottom label is 8 -
            // 7 = 1 for White and 8 - 0 = 8 for Black.
            RankLabels[k]->text = std::to_string(8 - FromDisplay(k, 0).first);
        }
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

void ChessboardUI::HideAll() {
    for (auto* pools : {&m_ImagePoolsByPieceWhite, &m_ImagePoolsByPieceBlack}) {
        for (auto& [piece, pool] : *pools) {
            pool.HideAll();
        }
    }
}

void ChessboardUI::SetDraggingEnabled(Color color, bool enabled) {
    for (auto& [piece, pool] : PoolsOf(color)) {
        pool.SetDraggingEnabled(enabled);
    }
}

// Rebuilds the picture from nothing: every image is hidden, then one is requested for each
// occupied square. A captured piece disappears because nobody asks for its image, and a piece
// dropped on a wrong square returns because its image is placed anew.
void ChessboardUI::Refresh() {
    HideAll();
    SetActive(CheckIndicatorImage, false);
    auto [checkRank, checkFile] = m_Chessboard.GetCheckCoords();
    // Stays at (-1, -1) when there is no check, which no row and column of the loop can equal.
    std::pair<int, int> checkSquare{-1, -1};
    if (checkRank >= 0) {
        checkSquare = ToDisplay(checkRank, checkFile);
    }
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (CheckIndicatorImage && checkSquare == std::pair{row, column}) {
                CheckIndicatorImage->localPosition = AnchoredPosition(row, column);
                CheckIndicatorImage->SetActive(true);
            }
            auto [rank, file] = FromDisplay(row, column);
            auto [piece, color] = m_Chessboard.GetPiece(rank, file);
            if (piece == Piece::None) {
                continue;
            }
            auto pool = PoolsOf(color).find(piece);
            // A piece for which PieceSprites had no entry is not drawn, but it still exists in the
            // engine.
            if (pool == PoolsOf(color).end()) {
                continue;
            }
            if (engine::Object* image = pool->second.GetImage()) {
                image->localPosition = AnchoredPosition(row, column);
            }
        }
    }
    ShowLastMove();
}

void ChessboardUI::ShowLastMove() {
    const Move& last = m_Chessboard.LastMove();
    // The flag is needed besides the engine's own record: after a move is taken back the engine
    // may still report an earlier one, and the marks stay hidden until the next successful
    // TryMove.
    const bool show = m_ShowLastMove && !last.IsEmpty();
    SetActive(LastMoveFrom, show);
    SetActive(LastMoveTo, show);
    if (!show) {
        return;
    }
    if (LastMoveFrom) {
        auto [rank, file] = Chessboard::Index0X88ToCoords(last.StartIdx);
        LastMoveFrom->localPosition = SquarePosition(rank, file);
    }
    if (LastMoveTo) {
        auto [rank, file] = Chessboard::Index0X88ToCoords(last.TargetIdx);
        LastMoveTo->localPosition = SquarePosition(rank, file);
    }
}

void ChessboardUI::ShowTargets(int startIdx) {
    HideTargets();
    auto [piece, color] = m_Chessboard.GetPiece(startIdx);
    // Targets are shown only for the local player's own piece and only on their turn.
    if (piece == Piece::None || color != m_LocalPlayerColor || m_Chessboard.CurrentPlayer != color) {
        return;
    }
    Chessboard::MoveSequence moves = m_Chessboard.GetMoves(startIdx);
    Move move;
    size_t used = 0;
    // The marker count is tested first, so the loop ends without asking for another move once the
    // markers run out.
    while (used < m_TargetMarkers.size() && moves.Next(move)) {
        auto [rank, file] = Chessboard::Index0X88ToCoords(move.TargetIdx);
        m_TargetMarkers[used]->localPosition = SquarePosition(rank, file);
        m_TargetMarkers[used]->SetActive(true);
        ++used;
    }
}

void ChessboardUI::HideTargets() {
    for (engine::Object* marker : m_TargetMarkers) {
        marker->SetActive(false);
    }
}

// ---- the local player's move ------------------------------------------------------------------------

void ChessboardUI::OnStartMove(engine::Object& image, const engine::Pointer&) {
    if (matchAudio) {
        matchAudio->Stop();
        matchAudio->loop = false;
    }
    image.SetAsLastSibling();
    // The square the piece stands on: where the press began, whatever the drag threshold let it travel.
    const int row = static_cast<int>(std::floor(image.localPosition.y / m_SquareSize.y));
    const int column = static_cast<int>(std::floor(image.localPosition.x / m_SquareSize.x));
    if (row < 0 || row > 7 || column < 0 || column > 7) {
        // The -1 values make DoFinishLocalMove refuse the move when the piece is dropped.
        m_MoveStartRank = m_MoveStartFile = -1;
        return;
    }
    std::tie(m_MoveStartRank, m_MoveStartFile) = FromDisplay(row, column);
    ShowTargets(Chessboard::CoordsToIndex0X88(m_MoveStartRank, m_MoveStartFile));
}

void ChessboardUI::OnDragMove(engine::Object& image, const engine::Pointer& pointer) {
    if (!PieceParent) {
        return;
    }
    const engine::UiRect area = engine::RectOf(*PieceParent);
    // Positions inside PieceParent count from its lower left corner, whereas the pointer is given
    // in canvas coordinates, so that corner is subtracted.
    const engine::Vec2 lowerLeft{area.center.x - area.size.x / 2, area.center.y - area.size.y / 2};
    const engine::Vec2 at = CanvasPoint(PieceParent, pointer);
    image.localPosition = {at.x - lowerLeft.x, at.y - lowerLeft.y, 0};
}

void ChessboardUI::OnEndMove(const engine::Pointer& pointer) {
    HideTargets();
    auto [targetRank, targetFile] = PointerPositionToBoardCoords(CanvasPoint(BoardRect, pointer));
    // The squares are passed by value, so the routine keeps its own move even if the start fields
    // change while it waits for a promotion choice.
    StartRoutine(DoFinishLocalMove(m_MoveStartRank, m_MoveStartFile, targetRank, targetFile));
}

engine::Routine ChessboardUI::DoFinishLocalMove(int startRank, int startFile, int targetRank,
                                                int targetFile) {
    auto onBoard = [](int v) { return v >= 0 && v <= 7; };
    // A drop outside the board (or a lift off it) is no move.
    if (!onBoard(startRank) || !onBoard(startFile) || !onBoard(targetRank) || !onBoard(targetFile)) {
        // Puts the dropped image back on its square.
        Refresh();
        co_return;
    }
    const int startIdx = Chessboard::CoordsToIndex0X88(startRank, startFile);
    const int targetIdx = Chessboard::CoordsToIndex0X88(targetRank, targetFile);
    Piece promotion = Piece::None;
    if (m_Chessboard.IsLegalPromotionMove(startIdx, targetIdx)) {
        ShowPromotionUI();
        // An earlier game or move may have left a choice here. Without this reset the wait below
        // would end at once with that old piece.
        m_PromotionPiece = Piece::None;
        // Checks once a frame until OnPromotionPieceSelected stores a piece. The other way out is
        // StopGame, which stops the routine itself.
        while (m_PromotionPiece == Piece::None) {
            co_await engine::NextFrame();
        }
        promotion = m_PromotionPiece;
        HidePromotionUI();
    }
    // The copy has to be taken before TryMove changes the engine, and it replaces the stored one
    // only if the move is accepted. A refused move thus leaves the earlier copy in place.
    Chessboard before = m_Chessboard;
    if (TryMove(startIdx, targetIdx, promotion)) {
        m_BeforeLocalMove = std::move(before);
        // Listeners run with the move already on the engine but before the redraw below.
        LocalPlayerMoved.Raise(startIdx, targetIdx, promotion);
    }
    Refresh();
}

// The one place where moves of both sides enter the engine. A refused move returns before anything
// else here changes, so LastMoveResult and the move count always describe accepted moves.
bool ChessboardUI::TryMove(int startIdx, int targetIdx, Piece promotionPiece) {
    MoveResult result = MoveResult::None;
    if (!m_Chessboard.TryMove(startIdx, targetIdx, promotionPiece, result)) {
        return false;
    }
    // Runs after the engine has passed the turn: the local player's own move locks their pieces,
    // and the opponent's reply unlocks them.
    SetDraggingEnabled(m_LocalPlayerColor, m_Chessboard.CurrentPlayer == m_LocalPlayerColor);
    LastMoveResult = result;
    m_ShowLastMove = true;
    ++m_MovesMade;
    return true;
}

// ---- the opponent's move ----------------------------------------------------------------------------

void ChessboardUI::DoAnimateOpponentMove(int startIdx, int targetIdx, Piece promotionPiece) {
    StartRoutine(AnimateOpponentMove(startIdx, targetIdx, promotionPiece));
}

engine::Routine ChessboardUI::AnimateOpponentMove(int startIdx, int targetIdx, Piece promotionPiece) {
    if (!Chessboard::IsBoardSquare(startIdx) || !Chessboard::IsBoardSquare(targetIdx)) {
        // No move is played for a bad square, but the event is still raised, so a listener waiting
        // for the end of the animation is not left waiting.
        OpponentMoveFinished.Raise();
        co_return;
    }
    m_Animating = true;
    auto [piece, color] = m_Chessboard.GetPiece(startIdx);
    const bool virgin = m_Chessboard.IsVirgin(startIdx);
    // Kept in a member rather than only in the routine's locals, because StopGame needs it to
    // restore the piece after the routine is gone.
    m_Lifted = {startIdx, piece, color, virgin};
    // Off the engine while it travels, so the redraw does not draw it on its square as well.
    m_Chessboard.SetPiece(startIdx, Piece::None, Color::None, false);
    Refresh();
    engine::Object* image = nullptr;
    if (auto pool = PoolsOf(color).find(piece); pool != PoolsOf(color).end()) {
        // Requested after the redraw, which hides every image first; taken earlier, it would be
        // hidden again. When there is no image the move is played without a flight.
        image = pool->second.GetImage();
    }
    auto [startRank, startFile] = Chessboard::Index0X88ToCoords(startIdx);
    auto [targetRank, targetFile] = Chessboard::Index0X88ToCoords(targetIdx);
    const engine::Vec3 from = SquarePosition(startRank, startFile);
    const engine::Vec3 to = SquarePosition(targetRank, targetFile);
    if (image) {
        image->SetAsLastSibling();
        float t = 0;
        while (t < 1) {
            // The flight takes about 0.2 seconds whatever the frame rate. At 0.02 seconds a frame,
            // t grows by 0.1, which makes about ten frames.
            t += 5 * static_cast<float>(engine().DeltaTime());
            image->localPosition = engine::Vec3::Lerp(from, to, std::min(t, 1.0f));
            co_await engine::NextFrame();
        }
        image->localPosition = to;
    }
    // The piece has to be back on its start square, with its virgin flag, before TryMove, since
    // the engine judges the move from the full position.
    m_Chessboard.SetPiece(startIdx, piece, color, virgin);
    // Cleared before the event, so a listener that asks IsAnimatingOpponentMove gets false.
    m_Animating = false;
    TryMove(startIdx, targetIdx, promotionPiece);
    Refresh();
    OpponentMoveFinished.Raise();
}

void ChessboardUI::UndoLastMove() {
    // Only the local player's own move is ever taken back (one the server confirmed too late); the whole
    // engine goes back, so this board matches the other device's, which never played it.
    if (m_BeforeLocalMove) {
        m_Chessboard = std::move(*m_BeforeLocalMove);
        // Moving the value out leaves the optional engaged, so without the reset a second undo
        // would restore a moved-from board.
        m_BeforeLocalMove.reset();
        m_MovesMade = std::max(0, m_MovesMade - 1);
    } else {
        m_Chessboard.UndoLastMove();
    }
    // The game is over when a move comes too late: the pieces stay locked.
    SetDraggingEnabled(m_LocalPlayerColor, false);
    m_ShowLastMove = false;
    Refresh();
}

void ChessboardUI::TakeBackRefusedMove() {
    if (!m_BeforeLocalMove) {
        return;  // nothing of this device's is waiting for the server's word
    }
    m_Chessboard = std::move(*m_BeforeLocalMove);
    m_BeforeLocalMove.reset();
    m_MovesMade = std::max(0, m_MovesMade - 1);
    LastMoveResult = MoveResult::None;
    SetDraggingEnabled(m_LocalPlayerColor, m_Chessboard.CurrentPlayer == m_LocalPlayerColor);
    m_ShowLastMove = false;
    Refresh();
}

// ---- the game's frame -------------------------------------------------------------------------------

void ChessboardUI::StartGame(Color localPlayerColor) {
    m_LocalPlayerColor = localPlayerColor;
    // Only a local White to move may drag right away. A local Black is unlocked by TryMove after
    // White's first move.
    SetDraggingEnabled(Color::White,
                       localPlayerColor == Color::White && m_Chessboard.CurrentPlayer == Color::White);
    SetDraggingEnabled(Color::Black, false);
    if (PromotionUI) {
        const char side = localPlayerColor == Color::White ? 'w' : 'b';
        for (auto* choice : engine::Engine::Current().FindAll<PromotionPieceUI>(true)) {
            if (auto* picture = choice->object().Get<engine::Image>()) {
                // The braces build a string of two characters, such as "wq". With parentheses the
                // first argument would be taken as a repeat count.
                picture->sprite = std::string{side, PieceLetter(choice->piece)};
            }
        }
    }
    PlaceSquaresAndLabels();
    ApplyPlayerRows();
    Refresh();
}

void ChessboardUI::StopGame() {
    // Comes first so that neither a flight nor a promotion wait can resume after the state below
    // is reset. It also ends the routine that would have closed the promotion panel, which is why
    // the panel is hidden here.
    StopAllRoutines();
    if (m_Animating) {
        // Stopped in flight: the lifted piece goes back, so the engine keeps the position it had.
        m_Chessboard.SetPiece(m_Lifted.idx, m_Lifted.piece, m_Lifted.color, m_Lifted.virgin);
        m_Animating = false;
    }
    HideTargets();
    SetDraggingEnabled(Color::White, false);
    SetDraggingEnabled(Color::Black, false);
    HidePromotionUI();
    SetResignButtonActive(false);
    SetNewOpponentButtonActive(true);
    RefreshClaimDrawButton();
    HideLoadingIndicator();
    HideClaimDrawButton();
    HideAcceptDrawButton();
    HideOfferDrawButton();
    Refresh();
}

// Ties the fixed top and bottom rows to the two colours, with the local player's row at the
// bottom. ShowTime and ShowCurrentPlayerIndicator use the pointers set here, so this has to run
// again whenever the local colour changes.
void ChessboardUI::ApplyPlayerRows() {
    const bool whiteAtBottom = m_LocalPlayerColor == Color::White;
    p1 = whiteAtBottom ? BottomAvatar : TopAvatar;
    p2 = whiteAtBottom ? TopAvatar : BottomAvatar;
    m_WhiteTimeText = whiteAtBottom ? BottomTimeText : TopTimeText;
    m_BlackTimeText = whiteAtBottom ? TopTimeText : BottomTimeText;
    engine::Text* whiteName = whiteAtBottom ? BottomNameText : TopNameText;
    engine::Text* blackName = whiteAtBottom ? TopNameText : BottomNameText;
    if (whiteName) {
        whiteName->text = m_WhiteName;
    }
    if (blackName) {
        blackName->text = m_BlackName;
    }
    // An empty entry leaves the picture that is already there.
    if (p1 && !playerSprite[0].empty()) {
        p1->sprite = playerSprite[0];
    }
    if (p2 && !playerSprite[1].empty()) {
        p2->sprite = playerSprite[1];
    }
}

void ChessboardUI::SetPlayerNames(const std::string& white, const std::string& black) {
    m_WhiteName = white;
    m_BlackName = black;
    ApplyPlayerRows();
}

// Besides dimming the waiting side it applies the avatars again, so a playerSprite set after the
// last ApplyPlayerRows shows up at the next call. Any colour but White highlights Black.
void ChessboardUI::ShowCurrentPlayerIndicator(Color color) {
    const bool white = color == Color::White;
    if (p1) {
        p1->sprite = playerSprite[0].empty() ? p1->sprite : playerSprite[0];
        p1->color = {1, 1, 1, white ? 1.0f : kDimmedAlpha};
    }
    if (p2) {
        p2->sprite = playerSprite[1].empty() ? p2->sprite : playerSprite[1];
        p2->color = {1, 1, 1, white ? kDimmedAlpha : 1.0f};
    }
    // The clock that runs stands out.
    const engine::Color running = engine::Color::Rgb(255, 255, 255);
    const engine::Color waiting = engine::Color::Rgb(150, 156, 168);
    if (m_WhiteTimeText) {
        m_WhiteTimeText->color = white ? running : waiting;
    }
    if (m_BlackTimeText) {
        m_BlackTimeText->color = white ? waiting : running;
    }
}

std::string ChessboardUI::FormatTime(float timeSeconds) {
    // A negative time counts as zero and shows as "00:00.0".
    const double t = std::max(0.0f, timeSeconds);
    char text[32];
    if (t < 60) {
        // The small addition makes up for floats stored just under a tenth: 0.7 is held as about
        // 0.69999999, which would otherwise show as 0.6. Apart from that, times are cut and not
        // rounded, so 59.97 shows as "00:59.9".
        const long tenths = static_cast<long>(std::floor(t * 10 + 1e-6));
        std::snprintf(text, sizeof text, "%02ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    } else {
        // Whole seconds are cut too, so 75.9 gives "01:15".
        const long seconds = static_cast<long>(std::floor(t));
        std::snprintf(text, sizeof text, "%02ld:%02ld", (seconds / 60) % 60, seconds % 60);
    }
    return text;
}

void ChessboardUI::ShowTime(Color color, float timeSeconds) {
    engine::Text* text = color == Color::White ? m_WhiteTimeText : m_BlackTimeText;
    if (text) {
        text->text = FormatTime(timeSeconds);
    }
}

// The parent is shown even if it holds no text component; then only the text is left out.
void ChessboardUI::ShowMessage(const std::string& text) {
    if (m_MessageText) {
        m_MessageText->text = text;
    }
    SetActive(MessageTextParent, true);
}

void ChessboardUI::HideMessage() {
    SetActive(MessageTextParent, false);
}

void ChessboardUI::ShowLoadingIndicator() {
    SetActive(LoadingIndicator, true);
}
void ChessboardUI::HideLoadingIndicator() {
    SetActive(LoadingIndicator, false);
}

void ChessboardUI::ShowPromotionUI() {
    if (PromotionUI) {
        PromotionUI->SetAsLastSibling();
        PromotionUI->SetActive(true);
    }
}
void ChessboardUI::HidePromotionUI() {
    SetActive(PromotionUI, false);
}

void ChessboardUI::ShowAcceptDrawButton() {
    SetActive(AcceptDrawButton, true);
}
void ChessboardUI::HideAcceptDrawButton() {
    SetActive(AcceptDrawButton, false);
}
void ChessboardUI::ShowOfferDrawButton() {
    SetActive(OfferDrawButton, true);
}
void ChessboardUI::HideOfferDrawButton() {
    SetActive(OfferDrawButton, false);
}
void ChessboardUI::HideClaimDrawButton() {
    SetActive(ClaimDrawButton, false);
}
// Follows the engine's answer for the current position. TryMove does not call it, so the button
// has to be refreshed separately after a move.
void ChessboardUI::RefreshClaimDrawButton() {
    SetActive(ClaimDrawButton, m_Chessboard.CanDrawBeClaimed());
}
void ChessboardUI::SetResignButtonActive(bool active) {
    SetActive(ResignButton, active);
}
void ChessboardUI::SetNewOpponentButtonActive(bool active) {
    SetActive(NewOpponentButton, active);
}

// Clears the buttons, the promotion panel and the loading indicator. The pieces, markers and
// message are not touched.
void ChessboardUI::HideAllObject() {
    HidePromotionUI();
    SetResignButtonActive(false);
    SetNewOpponentButtonActive(false);
    HideClaimDrawButton();
    HideLoadingIndicator();
    HideClaimDrawButton();
    HideAcceptDrawButton();
    HideOfferDrawButton();
}

std::string ChessboardUI::PositionText() const {
    // m_MovesMade counts half moves, and the FEN move number rises after Black's move: 0 and 1
    // give move 1, 2 and 3 give move 2.
    return Fen::Write(m_Chessboard, 1 + m_MovesMade / 2);
}

void ChessboardUI::DumpFields(nlohmann::json& out) const {
    auto colorName = [](Color c) {
        return c == Color::White ? "White" : c == Color::Black ? "Black" : "None";
    };
    out["fen"] = PositionText();
    out["localPlayerColor"] = colorName(m_LocalPlayerColor);
    out["currentPlayer"] = colorName(m_Chessboard.CurrentPlayer);
    // Written as a plain number, so readers of the dump depend on the numbering of MoveResult.
    out["lastMoveResult"] = static_cast<int>(LastMoveResult);
    out["canDrawBeClaimed"] = m_Chessboard.CanDrawBeClaimed();
    out["animating"] = m_Animating;
}

}  // namespace MultiPlayerChess

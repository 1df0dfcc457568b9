#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online_chess/PieceImagePool.h"
#include "online_chess/ViewEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "rules/chess/Chessboard.h"

namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

namespace MultiPlayerChess {

// The board of online chess on the screen, turned so that the local player's side is at the bottom. It owns
// the rules engine and makes every move on it: the local player's by drag and drop (with the promotion
// choice), the opponent's as an animation the match controller hands over. It also shows the players, their
// times, the check marker, the last move, the legal targets of a lifted piece, messages, the loading
// indicator, the in-game buttons and the result panel.
class ChessboardUI : public engine::Component {
public:
    // --- scene data ---
    std::vector<std::string> PieceSprites;   // "w" or another letter, then a piece letter: "wk", "bq"
    engine::Template PieceTemplate;          // one piece image (an Image and a PieceUI)
    engine::Object* PieceParent = nullptr;   // where the piece images go: fills BoardRect, anchored low left
    engine::Object* BoardRect = nullptr;     // the board, its reference point at its centre
    engine::Object* SquareParent = nullptr;  // the 64 squares, named "a1".."h8"
    engine::Object* CheckIndicatorImage = nullptr;
    engine::Object* LastMoveFrom = nullptr;
    engine::Object* LastMoveTo = nullptr;
    engine::Template TargetMarkerTemplate;  // the mark on a square the lifted piece may go to
    engine::Object* MarkerParent = nullptr;
    std::array<engine::Text*, 8> FileLabels{};  // along the bottom edge, left to right
    std::array<engine::Text*, 8> RankLabels{};  // along the left edge, bottom to top
    // The two player rows: the opponent's at the top, the local player's at the bottom.
    engine::Image* TopAvatar = nullptr;
    engine::Image* BottomAvatar = nullptr;
    engine::Text* TopNameText = nullptr;
    engine::Text* BottomNameText = nullptr;
    engine::Text* TopTimeText = nullptr;
    engine::Text* BottomTimeText = nullptr;
    engine::Object* MessageTextParent = nullptr;
    engine::Object* LoadingIndicator = nullptr;
    engine::Object* PromotionUI = nullptr;
    engine::Object* ResignButton = nullptr;
    engine::Object* NewOpponentButton = nullptr;
    engine::Object* ClaimDrawButton = nullptr;
    engine::Object* OfferDrawButton = nullptr;
    engine::Object* AcceptDrawButton = nullptr;
    engine::Object* victoryPanel = nullptr;
    engine::Image* vImg = nullptr;
    engine::Text* textCoin = nullptr;
    engine::Text* winnerText = nullptr;
    engine::AudioSource* matchAudio = nullptr;  // the match controller's, stopped when a piece is lifted

    // Set by the match controller: White's avatar first.
    std::array<std::string, 2> playerSprite;

    // --- events ---
    ViewEvent<int, int, Piece> LocalPlayerMoved;
    ViewEvent<> OpponentMoveFinished;
    ViewEvent<> ResignationRequested;
    ViewEvent<> NewOpponentRequested;
    ViewEvent<> ClaimDrawRequested;
    ViewEvent<> OfferDrawRequested;

    // --- for the match controller ---
    void StartGame(Color localPlayerColor);
    void DoAnimateOpponentMove(int startIdx, int targetIdx, Piece promotionPiece);
    bool IsAnimatingOpponentMove() const { return m_Animating; }
    void UndoLastMove();
    // The server refused the local player's last move: the board goes back and the player moves again.
    void TakeBackRefusedMove();
    void ShowMessage(const std::string& text);
    void HideMessage();
    void ShowLoadingIndicator();
    void HideLoadingIndicator();
    void ShowPromotionUI();
    void HidePromotionUI();
    void ShowAcceptDrawButton();
    void HideAcceptDrawButton();
    void ShowOfferDrawButton();
    void HideOfferDrawButton();
    void HideClaimDrawButton();
    void RefreshClaimDrawButton();
    void SetResignButtonActive(bool active);
    void SetNewOpponentButtonActive(bool active);
    void HideAllObject();
    void StopGame();
    void ShowTime(Color color, float timeSeconds);
    void ShowCurrentPlayerIndicator(Color color);
    void SetPlayerNames(const std::string& white, const std::string& black);
    MoveResult LastMoveResult = MoveResult::None;
    Color CurrentPlayer() const { return m_Chessboard.CurrentPlayer; }
    Color LocalPlayerColor() const { return m_LocalPlayerColor; }
    Chessboard& Board() { return m_Chessboard; }
    const Chessboard& Board() const { return m_Chessboard; }

    // The position as FEN, with its move number.
    std::string PositionText() const;
    // "mm:ss", or "mm:ss.f" below a minute.
    static std::string FormatTime(float timeSeconds);

    // --- the screen's ---
    void ResignButton_Click() { ResignationRequested.Raise(); }
    void NewOpponentButton_Click() { NewOpponentRequested.Raise(); }
    void ClaimDraw_Click() { ClaimDrawRequested.Raise(); }
    void OfferDrawButton_Click() { OfferDrawRequested.Raise(); }
    // From the piece images and the promotion choices.
    void OnStartMove(engine::Object& image, const engine::Pointer& pointer);
    void OnDragMove(engine::Object& image, const engine::Pointer& pointer);
    void OnEndMove(const engine::Pointer& pointer);
    void OnPromotionPieceSelected(Piece piece) { m_PromotionPiece = piece; }

    // The square under a canvas point, as (rank, file); (-1, -1) outside the 8 x 8 area.
    std::pair<int, int> PointerPositionToBoardCoords(engine::Vec2 canvasPoint) const;
    // Where a square's centre is, inside PieceParent, as the local player sees the board.
    engine::Vec3 SquarePosition(int rank, int file) const;

    const char* TypeName() const override { return "ChessboardUI"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Refresh();
    void HideAll();
    void SetDraggingEnabled(Color color, bool enabled);
    bool TryMove(int startIdx, int targetIdx, Piece promotionPiece);
    engine::Routine DoFinishLocalMove(int startRank, int startFile, int targetRank, int targetFile);
    engine::Routine AnimateOpponentMove(int startIdx, int targetIdx, Piece promotionPiece);
    // Display (row, column) of an engine square, and back.
    std::pair<int, int> ToDisplay(int rank, int file) const;
    std::pair<int, int> FromDisplay(int row, int column) const;
    engine::Vec3 AnchoredPosition(int row, int column) const;
    std::map<Piece, PieceImagePool>& PoolsOf(Color color);
    void PlaceSquaresAndLabels();
    void ShowLastMove();
    void ShowTargets(int startIdx);
    void HideTargets();
    void ApplyPlayerRows();

    Chessboard m_Chessboard;
    Color m_LocalPlayerColor = Color::None;
    Piece m_PromotionPiece = Piece::None;
    int m_MoveStartRank = -1;
    int m_MoveStartFile = -1;
    engine::Vec2 m_SquareSize{0, 0};
    engine::Text* m_MessageText = nullptr;
    engine::Text* m_WhiteTimeText = nullptr;
    engine::Text* m_BlackTimeText = nullptr;
    engine::Image* p1 = nullptr;  // White's picture
    engine::Image* p2 = nullptr;  // Black's picture
    std::string m_WhiteName;
    std::string m_BlackName;
    std::map<Piece, PieceImagePool> m_ImagePoolsByPieceWhite;
    std::map<Piece, PieceImagePool> m_ImagePoolsByPieceBlack;
    std::vector<engine::Object*> m_TargetMarkers;
    bool m_Animating = false;
    struct Lifted {
        int idx = 0;
        Piece piece = Piece::None;
        Color color = Color::None;
        bool virgin = false;
    } m_Lifted;  // the opponent's piece while it travels
    bool m_ShowLastMove = false;
    int m_MovesMade = 0;
    // The engine before the local player's last move, so taking it back restores everything (side to move
    // too).
    std::optional<Chessboard> m_BeforeLocalMove;  // half moves on the engine, for the position's move number
};

}  // namespace MultiPlayerChess

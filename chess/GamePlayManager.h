#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chess/AI_Script.h"
#include "chess/BoardMove.h"
#include "chess/ChessEnums.h"
#include "chess/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

namespace Chess {

class Board;
class Cell;

// The controller of the chess game scene: sets up each game, turns taps into selections and moves, refuses a
// move that would leave the mover's king attacked, records moves for undo, hands the turn to the other
// player or (after a pause of 2 or 3 seconds) to the computer, announces check, ends the game on checkmate
// or stalemate with the result panel, runs the clock and serves the game screen's buttons.
class GamePlayManager : public engine::Component {
public:
    // White's pawns, rooks, knights, bishops, king and queen, then Black's in the same order.
    static constexpr std::array<int, 12> kStartingPieceCounts = {8, 2, 2, 2, 1, 1, 8, 2, 2, 2, 1, 1};

    // Set to the starting counts at every game start. It starts out with them too, so a search run before
    // any game (tools, tests) scores kings exactly as in play. Its sum picks the king table.
    static inline std::array<int, 12> PieceCounts = kStartingPieceCounts;

    // The king of `team` is attacked in `game`.
    static bool IsChecked(const GameState& game, eTeam team) { return AI_Script::IsChecked(game, team); }
    // `team` has no move after which its king is unattacked (checkmate and stalemate alike).
    static bool IsCheckMated(const GameState& game, eTeam team) {
        return AI_Script::IsCheckMated(game, team);
    }

    static inline GamePlayManager* instance = nullptr;
    // The side to move in a two-player game; stays WHITE (the player) against the computer.
    static inline eTeam currentTeam = eTeam::WHITE;
    // false: against the computer; true: two players on one device.
    static inline bool Mode = false;

    // A recorded move's pieces: (team, type) of the mover and of the target square before the move.
    using TeamType = std::pair<eTeam, eType>;
    struct SaveEntry {
        TeamType mover;
        TeamType target;
    };

    engine::Object* thisGame = nullptr;
    Cell* selected = nullptr;
    std::vector<BoardMove> Moves;
    std::vector<SaveEntry> Save;
    bool AI_turn = false;
    int aiTurn = 0;
    bool isEnd = false;
    float second = 0, t = 0, min = 0;

    engine::Text* timeText = nullptr;
    engine::Text* checkedTxt = nullptr;
    engine::Text* coinTxt = nullptr;
    engine::Text* winnerName = nullptr;
    // The result's caption in words, beside its picture.
    engine::Text* winnerCaption = nullptr;
    // Why the game ended ("Checkmate", "Stalemate"), under the caption.
    engine::Text* endReason = nullptr;

    engine::Object* ParentPanel = nullptr;
    engine::Object* VictoryPanel = nullptr;
    engine::Object* victoryPanel2 = nullptr;
    engine::Object* SettingPanel = nullptr;
    engine::Object* ExitPanel = nullptr;
    // The question before New Game or Menu leave a game under way, with its text (scene data, optional).
    engine::Object* ConfirmPanel = nullptr;
    engine::Text* confirmText = nullptr;
    // Marks on the board (scene data, optional): the last move's two squares and the king in check.
    engine::Object* lastMoveFrom = nullptr;
    engine::Object* lastMoveTo = nullptr;
    engine::Object* checkMark = nullptr;

    engine::Image* p1 = nullptr;
    engine::Image* p2 = nullptr;
    engine::Image* victoy = nullptr;
    engine::Image* WinnerObject = nullptr;
    engine::Image* WinnerText = nullptr;
    engine::Image* Music = nullptr;

    // Pictures (sprite names).
    std::string WhiteKing = "chess_S_King", BlackKing = "chess_R_King";
    std::string WhiteWon, BlackWon, YouWon, AiWon;
    std::string WhiteWonCaption = "White Won", BlackWonCaption = "Black Won", YouWonCaption = "You Won",
                AiWonCaption = "Computer Won", DrawCaption = "Draw";
    std::string MusicOn = "sound_on", MusicOff = "sound_off";

    engine::AudioSource* audio = nullptr;
    std::string walk = "walk", kill = "kill", ticktick = "tick";

    std::vector<engine::Object*> whitePos;
    std::vector<engine::Object*> blackPos;
    int whiteCounter = 0;
    int blackCounter = 0;

    // Builds a fresh board object for NewGame (scene data).
    engine::Template boardTemplate;
    // The store page: prefix (a setting) followed by the app's package identifier.
    std::string storeLinkPrefix;
    std::string packageIdentifier;

    GamePlayManager();

    // Called by the board.
    bool isKingChecked();
    void turnChange();
    void SetWinner();
    // A stalemate: the result panel says "Draw", names nobody and gives the stake back.
    void SetDraw();
    void SetTextNormal();
    // Puts a taken piece's picture into the next slot of a captured row.
    void ShowCaptured(std::vector<engine::Object*>& row, int& counter, const std::string& picture);
    // Empties the last filled slot of a captured row (undo of a capture).
    void TakeBackCaptured(std::vector<engine::Object*>& row, int& counter);

    // The pointer went up at this world position (a cell's collider, or a square the script tapped).
    void PointerReleased(engine::Vec3 world);

    engine::Routine AiDelay();
    void delayForAi();

    static GameState GetGameState(engine::Object* board);

    // Buttons.
    void bacBtnClicked();
    void YesBtnClicked();
    void NoBtnClicked();
    void SettingClicked();
    void CrossClicked();
    void MusicClicked();
    void RateUs();
    void MainMenu();
    void UndoMove();
    void NewGame();
    // New Game and Menu as the buttons have them: a game under way asks first.
    void NewGameClicked();
    void MainMenuClicked();
    void ConfirmYes();
    void ConfirmNo();
    // Puts the last-move and check marks where the position now has them.
    void ShowMarks();

    Board* board() const;
    // Whether the player may move now: no animation, no computer turn, game not over.
    bool PlayerMayMove() const;

    const char* TypeName() const override { return "GamePlayManager"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void SetUpGame();
    void TurnMarker();
    void Clock();
    void HandleTap(engine::Vec3 world);
    void ComputerMove();
    void Record(Cell* from, Cell* to);
    void UndoOne();
    void StopLoop();
    void PlayLoop();
    static void SetPicture(engine::Image* image, const std::string& sprite);
    void SetEndReason(const std::string& why);
    void ShowResult(const std::string& king, const std::string& caption, const std::string& words);

    void Ask(const std::string& question, std::function<void()> action);
    bool GameUnderWay() const;
    std::function<void()> confirmed_;
    bool tapPending_ = false;
    engine::Vec3 tapAt_;
    int stake_ = 0;
    std::string match_;  // the match the stake was taken for; its payout carries it too
};

}  // namespace Chess

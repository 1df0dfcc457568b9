#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handover/SnlResult.h"
#include "platform/engine/Component.h"
#include "snl/Block.h"

namespace engine {
class AudioSource;
class Button;
class Image;
class Object;
class SpriteRenderer;
}  // namespace engine

namespace SNLMain {

class DiceAnimatorController;
class PlayerScaleController;
class PlayerScript;
class SNLController;

// The controller of a Snakes and Ladders game on one device: the board with its drawn snakes and ladders, the
// seats with their tokens and dice, the turn loop with the six rule, the finishing order and the way out.
//
// The game's result (`winnerPlayer`, `winnerSprite`, `selectedGame`) is the record `Instance` of
// handover::SnlResultHandOver: created with the game, it stays readable after the game scene is gone (the
// victory scene reads it) until the next game replaces it or BackFromGamePlay empties it.
class GameManager : public engine::Component, public handover::SnlResultHandOver {
public:
    // The controller of the running game; null once its scene is gone or the game was left.
    static GameManager* Running() { return running_; }
    // The running game's result record (Instance), made afresh if the game was left meanwhile.
    static handover::SnlResult& Result() { return Instance ? *Instance : Instance.emplace(); }

    GameManager();
    ~GameManager() override;

    // --- board (scene data unless noted) ---
    std::vector<engine::Object*> allBlocks;  // walking order; 0 is the starting block, the last the finish
    std::vector<Block> blocks;               // built at creation
    std::vector<std::string> boards;         // the four board pictures
    engine::SpriteRenderer* sp = nullptr;    // the board's renderer
    // The blocks' numbers drawn over the snakes and ladders, one picture per board (scene data, optional).
    engine::SpriteRenderer* numbers = nullptr;
    std::vector<std::string> boardNumbers;
    std::vector<SNLController*> snl_con;         // the pool of pieces
    std::vector<int32_t> MultiplayerSnlPatter;   // pool indices drawn for this game
    std::vector<SNLController*> sNLControllers;  // the 15 pieces on the board
    std::vector<engine::Object*> allPeaces;      // one tile per block
    engine::AudioSource* audio = nullptr;
    std::string ladder = "ladder";
    std::string snakeBite = "snakeBite";
    std::string diceSound = "dice";
    std::string playerMoveSound = "step";

    // --- seats ---
    std::vector<engine::Object*> allDice;
    std::vector<engine::Button*> allDiceButton;
    std::vector<engine::Image*> allDiceImage;
    std::vector<DiceAnimatorController*> diceAnimators;
    std::vector<engine::Object*> playersObject;
    std::vector<PlayerScript*> player;
    int32_t currentPlayer = 0;
    int32_t currentDiceNo = 0;
    int32_t sixCounter = 0;
    bool isAI = false;
    std::vector<std::string> AiName;
    std::vector<engine::Image*> avatarImg;
    PlayerScaleController* scaleController = nullptr;
    std::vector<engine::Object*> sameP;
    // "Leave the game?" with Yes (BackFromGamePlay) and No (StayInGame); scene data, optional.
    engine::Object* leavePanel = nullptr;

    // Board.
    void FillArray();
    bool isSnl() const;
    std::string WhichSnl() const;

    // Seating.
    void CheckGameSelection(const std::string& gname);
    void TwoPlayer(const std::string& gname);
    void ThreePlayer(const std::string& gname);
    void FourPlayer(const std::string& gname);
    void TwoComputer(const std::string& gname);
    void FourComputer(const std::string& gname);

    // Turn loop.
    void RollDice();
    void StartPlayerMove(int randomNo);
    void CheckSixCounter();
    void SwapSnackBiteTurnOrFirstTime();
    void ChangePlayer();
    void CheckCurrPos();
    void EnableDice();
    void AiDice();
    void DisableAllListener();
    void DiceNo();
    void BackFromGamePlay();
    // The back arrow and the back key ask first; the game goes on meanwhile.
    void AskLeave();
    void StayInGame();
    void CheckScaleManager();

    int32_t GetSixCounter() const { return sixCounter; }
    int32_t SelectedGame() const { return Instance ? Instance->selectedGame - 1 : -1; }
    PlayerScaleController* playerScale() const { return scaleController; }

    // The token and die of the current seat; nullptr once the game has been left.
    PlayerScript* CurrentToken() const;
    DiceAnimatorController* CurrentDice() const;
    int LastIndex() const { return static_cast<int>(allBlocks.size()) - 1; }

    const char* TypeName() const override { return "GameManager"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void BoardSetUp();
    // Empties the lists of seated tokens and dice.
    void ClearSeats();
    // One seat's token and die, found in the scene (inactive ones too) and added to the seat lists; all null
    // when the scene lacks either.
    struct Seat {
        engine::Object* token = nullptr;
        PlayerScript* script = nullptr;
        engine::Object* die = nullptr;
    };
    Seat SeatTokenAndDie(const std::string& colour, const std::string& dieName);
    void SeatPeople(const std::vector<std::string>& colours, const std::vector<std::string>& dice);
    void SeatComputers(const std::vector<std::string>& colours, const std::vector<std::string>& dice);
    void DeactivateColours(const std::vector<std::string>& colours, const std::vector<std::string>& dice);
    void ShowTimer(DiceAnimatorController* die);
    int NextSeat() const;
    engine::Routine ScaleAfterStart();
    engine::Routine ComputerRoll();

    static inline GameManager* running_ = nullptr;
};

}  // namespace SNLMain

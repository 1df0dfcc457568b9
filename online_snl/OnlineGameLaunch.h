#pragma once

#include "platform/engine/Component.h"
#include "platform/shell/StakeTable.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

// Play on the menu's configuration screen for an online game: checks the coins against the stake, records the
// chosen game and asks for a matching room (through MultiPlayerGameSelection). Also the chess stake stepper.
class OnlineGameLaunch : public engine::Component {
public:
    // Scene wiring.
    engine::Text* stakeLabel = nullptr;
    engine::Button* minusButton = nullptr;
    engine::Button* plusButton = nullptr;
    engine::Object* privateRoomPanel = nullptr;  // shown once a private room is asked for

    // The chess stake table's index; back to 0 whenever the screen becomes active.
    int currentBidIndex = 0;

    OnlineGameLaunch();

    void StartSnlGame();
    void StartChessGame();
    void ChessIncreaseBid();
    void ChessDecreaseBid();
    // Shows the stake at currentBidIndex; with changeBidInGM also makes it the stake played.
    void ChessUpdateBid(bool changeBidInGM);

    const char* TypeName() const override { return "OnlineGameLaunch"; }

protected:
    void OnEnable() override;

private:
    // False (and the shell's dialog shown) when the balance is below the stake.
    bool CoinsSuffice() const;
};

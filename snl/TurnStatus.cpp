/*
 * Rebuilds the status line from the running game at each late update and shows the latest roll
 * beside its die. Dice do not report their rolls here: each die's roll counter is compared with
 * the count last seen. Without a running game the line becomes empty and the numbers stay as they
 * are.
 */
#include "snl/TurnStatus.h"

#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "snl/DiceAnimatorController.h"
#include "snl/GameManager.h"
#include "snl/PlayerScript.h"

namespace SNLMain {

namespace {

std::string Capitalised(std::string word) {
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') {
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    return word;
}

}  // namespace

// Gives null when the die, its named child or the child's text is absent, and the caller then
// skips that die.
engine::Text* TurnStatus::RolledText(const DiceAnimatorController* die) const {
    engine::Object* child = die ? die->object().Child(rolledTextName) : nullptr;
    return child ? child->Get<engine::Text>() : nullptr;
}

std::string TurnStatus::SeatName(int seat) {
    const GameManager* gm = GameManager::Running();
    if (!gm || seat < 0 || seat >= static_cast<int>(gm->player.size())) {
        return "";
    }
    if (gm->isAI && seat == 0) {
        return kYou;
    }
    return Capitalised(gm->player[seat]->playerName);
}

std::string TurnStatus::Describe() {
    const GameManager* gm = GameManager::Running();
    const PlayerScript* token = gm ? gm->CurrentToken() : nullptr;
    if (!token) {
        return "";
    }
    const int seat = gm->currentPlayer;
    const bool you = gm->isAI && seat == 0;
    // The player's own seat needs separate wording, as SeatName would give "You's turn". A red
    // seat at the start with two misses reads "Red's turn: a 6 leaves START  (missed 2 of 5)".
    std::string line = you ? "Your turn" : SeatName(seat) + "'s turn";
    if (token->currentPosition == 0) {
        line += you ? ": roll a 6 to leave START" : ": a 6 leaves START";
    }
    if (token->missedCount > 0) {
        line +=
            "  (missed " + std::to_string(token->missedCount) + " of " + std::to_string(kMissesAllowed) + ")";
    }
    return line;
}

void TurnStatus::OnLateUpdate() {
    const GameManager* gm = GameManager::Running();
    if (statusText) {
        statusText->text = Describe();
    }
    if (!gm) {
        return;
    }
    // The number shows beside the die that rolled last, until another die rolls.
    rollsSeen_.resize(gm->diceAnimators.size(), 0);
    for (size_t i = 0; i < gm->diceAnimators.size(); ++i) {
        const DiceAnimatorController* die = gm->diceAnimators[i];
        // New entries start at 0, so a die whose counter is still 0 writes nothing.
        if (!die || die->rolls == rollsSeen_[i]) {
            continue;
        }
        rollsSeen_[i] = die->rolls;
        for (size_t k = 0; k < gm->diceAnimators.size(); ++k) {
            if (engine::Text* number = RolledText(gm->diceAnimators[k])) {
                // Clears the other dice in the same pass. If dice 0 and 1 both rolled since the
                // last pass, die 1 is handled later and its number is the one that stays.
                number->text = k == i ? std::to_string(die->DiceNo) : std::string();
            }
        }
    }
}

}  // namespace SNLMain

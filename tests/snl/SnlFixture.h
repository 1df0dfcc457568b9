#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "handover/ResetAll.h"
#include "online_snl/MultiplayerRoomWaiting.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/harness/Driver.h"
#include "scenes/AllScenes.h"
#include "snl/DiceAnimatorController.h"
#include "snl/GameManager.h"
#include "snl/GameSelection.h"
#include "snl/PlayerScript.h"
#include "snl/SNLController.h"

// A fresh engine with every scene registered, the stored settings empty and the hand-over statics at their
// initial values; games are started from the selection screen, as a player starts them.
class SnlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Preferences::DeleteAll();
        engine::Random::Seed(seed);
        handover::ResetAll();
        engine::EngineOptions options;
        options.screenWidth = screenWidth;
        options.screenHeight = screenHeight;
        e = std::make_unique<engine::Engine>(options);
        scenes::RegisterAllScenes();
        driver = std::make_unique<harness::Driver>(*e);
    }

    void TearDown() override {
        driver.reset();
        e.reset();
        handover::ResetAll();
    }

    // Opens the selection screen and taps the game's button; the game scene is then running.
    SNLMain::GameManager* Start(const std::string& game) {
        std::string error;
        EXPECT_TRUE(driver->Load("Scene_HomeScreen", error)) << error;
        // The selection screen is laid out for portrait screens: on a wide one its buttons overlap, so the
        // game's button is pressed directly there.
        const bool portrait = e->screenHeight() >= e->screenWidth();
        EXPECT_TRUE(portrait ? driver->Tap("Canvas/" + game, error) : driver->Click("Canvas/" + game, error))
            << error;
        EXPECT_EQ(e->sceneName(), "Scene_GamePlay_AI");
        e->Frame();  // the start steps run
        return SNLMain::GameManager::Running();
    }

    SNLMain::GameManager* gm() const { return SNLMain::GameManager::Running(); }
    SNLMain::PlayerScript* token(int seat) const { return gm()->player[seat]; }
    SNLMain::DiceAnimatorController* die(int seat) const { return gm()->diceAnimators[seat]; }
    bool Interactable(int seat) const {
        return gm() && seat < static_cast<int>(gm()->allDiceButton.size()) &&
               gm()->allDiceButton[seat]->interactable;
    }

    // Every draw of this seat's die comes out as `value`.
    void Force(int seat, int value) {
        die(seat)->DiceArray.assign(72, value);
        die(seat)->SixArray.assign(254, value);
    }

    // Puts a token on a block, as if it had walked there.
    void Place(int seat, int index) {
        token(seat)->currentPosition = index;
        token(seat)->object().SetPosition(gm()->blocks[index].BlockPos());
    }

    // Taps the current seat's die through its button.
    void Tap(int seat) {
        std::string error;
        ASSERT_TRUE(driver->Tap(gm()->allDice[seat]->Path(), error)) << error;
    }

    // Runs until the seat's die can be tapped again (its turn is prepared).
    bool WaitForTurn(int seat, double seconds = 20) {
        return e->RunUntil([&] { return gm() && gm()->currentPlayer == seat && Interactable(seat); },
                           seconds);
    }

    uint64_t seed = 7;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<harness::Driver> driver;
};

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "chess/AI_Script.h"
#include "chess/Board.h"
#include "chess/Cell.h"
#include "chess/GameManager.h"
#include "chess/GamePlayManager.h"
#include "handover/ResetAll.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/engine/Text.h"
#include "platform/harness/Driver.h"
#include "platform/shell/ShellState.h"
#include "scenes/AllScenes.h"
#include "scenes/ChessSceneParts.h"
#include "tests/support/TempDir.h"

namespace chess_test {

// A fresh engine with the chess scenes, a private preference file and the hand-over statics at their
// initial values; the game scene is driven as a player would, on virtual time.
class ChessScene : public ::testing::Test {
public:
    void SetUp() override {
        dir = testsupport::ProcessTempDir() /
              (std::string("chess_scene_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        engine::Preferences::Open((dir / "preferences.json").string());
        engine::Preferences::DeleteAll();
        engine::Random::Seed(7);
        handover::ResetAll();
        ShellState::Instance().Reset();
        Chess::GamePlayManager::Mode = false;
        Chess::AI_Script::Depth = 2;
        Chess::GameManager::isHard = false;
        engine = std::make_unique<engine::Engine>();
        scenes::RegisterChessScenes();
        engine::Engine::RegisterScene("MenuScene", scenes::BuildMenuScene);
        driver = std::make_unique<harness::Driver>(*engine);
    }
    void TearDown() override {
        driver.reset();
        engine.reset();
        handover::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(driver->Load(scene, error)) << error;
        engine->RunFrames(2);
    }
    // A game scene in the given mode, started and with its cells built.
    void StartGame(bool twoPlayers) {
        Chess::GamePlayManager::Mode = twoPlayers;
        Load("GamePlay");
        ASSERT_NE(Chess::Board::instance, nullptr);
        ASSERT_NE(Chess::GamePlayManager::instance, nullptr);
        ASSERT_NE(Cell(0, 4), nullptr);
    }

    Chess::Board& board() const { return *Chess::Board::instance; }
    Chess::GamePlayManager& flow() const { return *Chess::GamePlayManager::instance; }
    Chess::Cell* Cell(int row, int column) const { return board().AllPieces[row][column]; }

    // Taps the square of (row, column) by its fixed name: column digit, then row digit.
    void TapSquare(int row, int column) {
        std::string error;
        ASSERT_TRUE(driver->Tap(std::to_string(column) + std::to_string(row), error)) << error;
    }
    // Presses the square even where a panel lies over it, for what the game does with such a press.
    void PressSquare(int row, int column) {
        std::string error;
        ASSERT_TRUE(driver->Click(std::to_string(column) + std::to_string(row), error)) << error;
    }
    // A move of play by two taps, then long enough for its animation.
    void Play(int fromRow, int fromColumn, int toRow, int toColumn) {
        TapSquare(fromRow, fromColumn);
        TapSquare(toRow, toColumn);
        engine->RunFor(0.6);
    }
    // Empties every square (plain fields and pictures) so a test can place its own position.
    void ClearBoard() {
        for (auto& row : board().AllPieces) {
            for (Chess::Cell* c : row) {
                c->team = Chess::eTeam::MID;
                c->pType(Chess::eType::EMPTY);
                c->state = Chess::eState::FREE;
                c->didMove = false;
            }
        }
    }
    void Put(int row, int column, Chess::eTeam team, Chess::eType kind) {
        Chess::Cell* c = Cell(row, column);
        c->team = team;
        c->pType(kind);
        c->state = Chess::eState::SELECTABLE;
    }
    std::string Text(const std::string& path) const {
        engine::Object* o = driver->Resolve(path);
        return o ? harness::Driver::TextOf(*o) : std::string("<missing " + path + ">");
    }
    bool Shown(const std::string& path) const {
        engine::Object* o = driver->Resolve(path);
        return o && o->activeInHierarchy();
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<harness::Driver> driver;
};

}  // namespace chess_test

// Token sizing on shared blocks, the victory scene's figures and the camera.
#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Tween.h"
#include "snl/CameraPanning.h"
#include "snl/CameraSizeHandler.h"
#include "snl/PlayerScaleController.h"
#include "tests/snl/SnlFixture.h"

namespace {

using SNLMain::PlayerScaleController;

class PresentationTest : public SnlFixture {};

void ExpectScale(const engine::Object& o, engine::Vec3 s) {
    EXPECT_FLOAT_EQ(o.localScale.x, s.x);
    EXPECT_FLOAT_EQ(o.localScale.y, s.y);
    EXPECT_FLOAT_EQ(o.localScale.z, s.z);
}

TEST_F(PresentationTest, TwoTokensOnABlockStandApartSmallerAndTheOneLeftReturnsToNormal) {
    Start("2p");
    e->RunFor(1.0);  // the tokens reach the starting block; 0.7 s after the start their sizes are checked
    engine::Object& a = token(0)->object();
    engine::Object& b = token(1)->object();
    engine::Vec3 block = gm()->blocks[0].BlockPos();
    EXPECT_NEAR(b.position().x - a.position().x, 0.3f, 1e-5);
    EXPECT_NEAR(a.position().x, block.x - 0.15f, 1e-5);
    EXPECT_NEAR(a.position().y, block.y, 1e-5);
    ExpectScale(a, PlayerScaleController::kSharedScale);
    ExpectScale(b, PlayerScaleController::kSharedScale);

    ASSERT_TRUE(WaitForTurn(0));
    Force(0, 6);
    Tap(0);
    ASSERT_TRUE(WaitForTurn(0, 5));
    ExpectScale(b, token(1)->GetInial());
    EXPECT_NEAR(b.position().x, block.x, 1e-5);
    EXPECT_NEAR(b.position().y, block.y, 1e-5);
    ExpectScale(a, token(0)->GetInial());
    EXPECT_NEAR(a.position().x, gm()->blocks[1].BlockPos().x, 1e-5);
}

// Three (or four) tokens on one block keep whatever size they had: two that stood apart stay small and apart,
// the one that joins them stays at its normal size.
TEST_F(PresentationTest, ThreeTokensOnABlockKeepTheirSizes) {
    Start("4p");
    e->RunFor(1.0);  // four tokens on the starting block: nothing changes
    for (int seat = 0; seat < 4; ++seat) {
        ExpectScale(token(seat)->object(), token(seat)->GetInial());
    }
    Place(0, 5);
    Place(1, 5);
    Place(2, 9);
    Place(3, 12);
    gm()->CheckScaleManager();
    ASSERT_FLOAT_EQ(token(0)->object().localScale.x, PlayerScaleController::kSharedScale.x);
    const engine::Vec3 at0 = token(0)->object().position();
    const engine::Vec3 at1 = token(1)->object().position();

    Place(2, 5);
    gm()->CheckScaleManager();
    ExpectScale(token(0)->object(), PlayerScaleController::kSharedScale);
    ExpectScale(token(1)->object(), PlayerScaleController::kSharedScale);
    ExpectScale(token(2)->object(), token(2)->GetInial());
    EXPECT_FLOAT_EQ(token(0)->object().position().x, at0.x);
    EXPECT_FLOAT_EQ(token(1)->object().position().x, at1.x);
    ExpectScale(token(3)->object(), token(3)->GetInial());
}

// Plays from the block before the finish, every die showing 1, until the victory scene opens.
TEST_F(PresentationTest, VictorySceneShowsOneFigureFewerThanSeats) {
    struct Case {
        std::string game;
        int figures;
    };
    for (const Case& c : {Case{"2p", 1}, Case{"3p", 2}, Case{"4p", 3}, Case{"4pComp", 3}}) {
        SCOPED_TRACE(c.game);
        Start(c.game);
        const int seats = static_cast<int>(gm()->player.size());
        for (int seat = 0; seat < seats; ++seat) {
            Place(seat, 98);
            Force(seat, 1);
        }
        for (int guard = 0; guard < 100000 && e->sceneName() == "Scene_GamePlay_AI"; ++guard) {
            int seat = gm()->currentPlayer;
            bool person = !gm()->isAI || seat == 0;
            if (person && Interactable(seat)) {
                Tap(seat);
            } else {
                e->Frame();
            }
        }
        ASSERT_EQ(e->sceneName(), "scene_Victory");
        ASSERT_EQ(SNLMain::GameManager::Running(), nullptr) << "the game scene is gone";
        ASSERT_TRUE(SNLMain::GameManager::Instance.has_value()) << "the finished game stays readable";
        const auto& winners = SNLMain::GameManager::Instance->winnerPlayer;
        ASSERT_EQ(static_cast<int>(winners.size()), c.figures);
        int shown = 0;
        for (const char* colour : {"blue", "red", "green", "yellow"}) {
            engine::Object* figure = e->FindIncludingInactive(colour);
            ASSERT_NE(figure, nullptr);
            shown += figure->activeSelf() ? 1 : 0;
        }
        EXPECT_EQ(shown, c.figures);
        engine::Object* first = e->Find(winners[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->position(), e->FindIncludingInactive("Place1")->position());
    }

    // The last result outlives further scenes and is replaced only by the next game.
    const std::vector<std::string> last = SNLMain::GameManager::Instance->winnerPlayer;
    std::string error;
    ASSERT_TRUE(driver->Load("Scene_HomeScreen", error)) << error;
    ASSERT_TRUE(SNLMain::GameManager::Instance.has_value());
    EXPECT_EQ(SNLMain::GameManager::Instance->winnerPlayer, last);
    Start("2p");
    ASSERT_TRUE(SNLMain::GameManager::Instance.has_value());
    EXPECT_TRUE(SNLMain::GameManager::Instance->winnerPlayer.empty());
    EXPECT_EQ(SNLMain::GameManager::Instance->selectedGame, 2);
}

TEST_F(PresentationTest, VictorySceneWithoutAnOfflineGameShowsNobody) {
    std::string error;
    ASSERT_TRUE(driver->Load("scene_Victory", error)) << error;
    for (const char* colour : {"blue", "red", "green", "yellow"}) {
        EXPECT_FALSE(e->FindIncludingInactive(colour)->activeSelf());
    }
}

TEST(CameraFit, WideAndNarrowScreens) {
    struct Case {
        float width, height, ratio, changeF, expected;
    };
    const Case cases[] = {
        {10, 10, 16.f / 9, 0.3f, 5 - 0.3f},               // wider than the board: the height fits
        {10, 10, 1.0f, 0, 5},                             // as wide as the board
        {10, 10, 9.f / 16, 0.3f, 5 * (16.f / 9) - 0.3f},  // narrower: grown so that the width fits
        {12, 6, 1.0f, 0, 3 * 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SNLMain::CameraSizeHandler::FittedSize(c.width, c.height, c.ratio, c.changeF), c.expected,
                    1e-4);
    }
}

class CameraTest : public SnlFixture {};

TEST_F(CameraTest, SceneCameraFitsTheBoardOnNarrowAndWideScreens) {
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1920, 1080}, std::pair{1440, 1440}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        e->SetScreenSize(w, h);
        Start("4pComp");
        auto* camera = e->mainCamera();
        auto* fit = camera->object().Get<SNLMain::CameraSizeHandler>();
        engine::Vec3 scale = gm()->sp->object().lossyScale();
        float boardW = gm()->sp->size.x * scale.x;
        float boardH = gm()->sp->size.y * scale.y;
        // The whole board is visible, and it fills the screen's height or its width.
        float halfH = camera->orthographicSize;
        float halfW = halfH * w / h;
        EXPECT_GE(halfW + 1e-4, boardW / 2);
        EXPECT_GE(halfH + 1e-4, boardH / 2);
        // Fitting the tighter side: the height on a wide screen, the width (over the screen's ratio) on a
        // narrow one; the scene's margin comes off either way.
        const float heightFit = boardH / 2;
        const float widthFit = boardW / 2 * h / w;
        EXPECT_NEAR(halfH, std::max(heightFit, widthFit) - fit->changeF, 1e-4);
    }
}

TEST_F(CameraTest, PanningStaysWithinMinAndMax) {
    Start("4pComp");
    engine::Object* camera = &e->mainCamera()->object();
    auto* pan = camera->Get<SNLMain::CameraPanning>();
    ASSERT_EQ(pan->currentPlayer, &token(0)->object()) << "the camera follows seat 0";
    for (float y : {40.f, -40.f, 0.3f}) {
        SCOPED_TRACE(y);
        e->tweens().Kill(&token(0)->object());
        token(0)->object().SetPosition({0, y, 0});
        for (int frame = 0; frame < 180; ++frame) {
            e->Frame();
            token(0)->object().SetPosition({0, y, 0});
            ASSERT_GE(camera->position().y, pan->min - 1e-5);
            ASSERT_LE(camera->position().y, pan->max + 1e-5);
        }
        EXPECT_NEAR(camera->position().y, std::clamp(y, pan->min, pan->max), 5e-3);
    }
}

}  // namespace

// The window's renderer shows the first frame without waiting for the big backgrounds: they are made on
// another thread and drawn from the frame they are ready; everything else is made at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/render/Renderer.h"

namespace {

TEST(BackgroundSpritesTest, BigBackgroundsArriveLaterOthersAtOnce) {
    auto renderer = render::Renderer::CreateOffscreen(64, 64);
    ASSERT_NE(renderer, nullptr);
    renderer->SetBackgroundMaking(true);
    EXPECT_EQ(renderer->Sprite("menu_background"), nullptr) << "made in the background, not waited for";
    EXPECT_NE(renderer->Sprite("button_green"), nullptr) << "any other sprite is made at once";
    SDL_Texture* background = nullptr;
    for (int i = 0; i < 500 && !background; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        background = renderer->Sprite("menu_background");
    }
    ASSERT_NE(background, nullptr) << "never arrived";
    EXPECT_EQ(renderer->Sprite("menu_background"), background) << "kept once made";

    // Screenshots and headless runs draw everything in the frame that asks for it.
    auto offscreen = render::Renderer::CreateOffscreen(64, 64);
    EXPECT_NE(offscreen->Sprite("game_background"), nullptr);
    // A renderer that goes away while a background is being made waits for it and frees it.
    auto leaving = render::Renderer::CreateOffscreen(64, 64);
    leaving->SetBackgroundMaking(true);
    EXPECT_EQ(leaving->Sprite("game_background"), nullptr);
    leaving.reset();
}

}  // namespace

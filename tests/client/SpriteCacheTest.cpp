// Sprites drawn once are kept in the data directory and loaded on later starts: the same picture, and a
// damaged or foreign file is drawn again rather than shown.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/UiKit.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteCache.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

SDL_Surface* Pattern(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(x * 7);
            p[1] = static_cast<Uint8>(y * 13);
            p[2] = static_cast<Uint8>(x ^ y);
            p[3] = 255;
        }
    }
    return s;
}

bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) {
        return false;
    }
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, a->w * 4) != 0) {
            return false;
        }
    }
    return true;
}

fs::path OnlyFile(const fs::path& dir) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        found = entry.path();
    }
    return found;
}

TEST(SpriteCacheTest, APictureComesBackAsItWasKept) {
    testsupport::TempDir dir("bg-sprite-cache");
    SDL_Surface* kept = Pattern(37, 20);  // an odd width: rows are not padded in the file
    render::SaveCachedSprite(dir.str(), {"coin", 0.5f}, {kept, 0.5f});
    render::SpritePicture back = render::LoadCachedSprite(dir.str(), {"coin", 0.5f});
    ASSERT_NE(back.surface, nullptr);
    EXPECT_TRUE(SamePixels(kept, back.surface));
    EXPECT_FLOAT_EQ(back.scale, 0.5f);
    SDL_FreeSurface(back.surface);
    EXPECT_EQ(render::LoadCachedSprite(dir.str(), {"coin", 1.0f}).surface, nullptr) << "another scale";
    EXPECT_EQ(render::LoadCachedSprite(dir.str(), {"coins", 0.5f}).surface, nullptr) << "another sprite";
    EXPECT_EQ(render::LoadCachedSprite("", {"coin", 0.5f}).surface, nullptr) << "no folder: nothing kept";
    SDL_FreeSurface(kept);
}

TEST(SpriteCacheTest, ADamagedFileIsNotShown) {
    struct Damage {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Damage> damages = {
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 5); }},
        {"longer", [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "x"; }},
        {"a pixel changed",
         [](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(100);
             io.put('\x7f');
         }},
        {"pixels that never reached the disk",
         [](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(24);
             const std::string zeros(fs::file_size(f) - 24, '\0');
             io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
         }},
        {"not a sprite file", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "hello"; }},
    };
    for (const Damage& damage : damages) {
        testsupport::TempDir dir("bg-sprite-cache");
        SDL_Surface* kept = Pattern(16, 16);
        render::SaveCachedSprite(dir.str(), {"star", 1}, {kept, 1});
        SDL_FreeSurface(kept);
        damage.make(OnlyFile(dir.path()));
        EXPECT_EQ(render::LoadCachedSprite(dir.str(), {"star", 1}).surface, nullptr) << damage.what;
    }
}

TEST(SpriteCacheTest, ASpriteNameNeverLeavesTheFolder) {
    testsupport::TempDir dir("bg-sprite-cache");
    const fs::path folder = dir.path() / "cache";
    fs::create_directories(folder);
    SDL_Surface* kept = Pattern(4, 4);
    for (const char* name : {"../../escaped", "/etc/passwd", "snake/300/2", "a\\b", ".."}) {
        render::SaveCachedSprite(folder.string(), {name, 1}, {kept, 1});
        render::SpritePicture back = render::LoadCachedSprite(folder.string(), {name, 1});
        EXPECT_NE(back.surface, nullptr) << name;
        SDL_FreeSurface(back.surface);
    }
    SDL_FreeSurface(kept);
    size_t inside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        ++inside;
    }
    EXPECT_EQ(inside, 5u) << "one file per name, all in the folder";
    size_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        total += entry.is_regular_file();
    }
    EXPECT_EQ(total, 5u) << "nothing written elsewhere";
}

TEST(SpriteCacheTest, OneFolderPerBuildAndTheOthersGo) {
    testsupport::TempDir data("bg-sprite-cache");
    const fs::path old = data.path() / "cache" / "sprites" / "an-older-build";
    fs::create_directories(old);
    std::ofstream(old / "coin@64.rgba") << "old";
    const std::string folder = render::PrepareSpriteCacheDir(data.str());
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(old)) << "another build's sprites are removed";
    EXPECT_EQ(render::PrepareSpriteCacheDir(data.str()), folder) << "the same build keeps its folder";
}

// A scene drawn from kept sprites looks exactly as one drawn from the recipes.
TEST(SpriteCacheTest, AKeptSpriteDrawsTheSamePictureAsItsRecipe) {
    testsupport::TempDir dir("bg-sprite-cache");
    engine::Engine e;
    engine::Object* canvas = engine::MakeCanvas(e, "Canvas");
    engine::MakePanel(canvas, "Button", {0.5f, 0.5f}, {0, 0}, {600, 200}, {"button_green", {}});
    engine::MakePanel(canvas, "Coin", {0.5f, 0.8f}, {0, 0}, {128, 128}, {"coin", {}});
    e.Frame();
    const std::string cold = dir / "cold.png", warm = dir / "warm.png";
    for (const std::string& shot : {cold, warm}) {
        auto renderer = render::Renderer::CreateOffscreen(540, 960);
        renderer->SetSpriteCacheDir(dir / "sprites");
        fs::create_directories(dir / "sprites");
        renderer->Draw(e);
        ASSERT_TRUE(renderer->SavePng(shot));
    }
    EXPECT_FALSE(fs::is_empty(dir / "sprites")) << "the first renderer kept its sprites";
    std::ifstream a(cold, std::ios::binary), b(warm, std::ios::binary);
    const std::string coldBytes((std::istreambuf_iterator<char>(a)), {});
    const std::string warmBytes((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(coldBytes, warmBytes);
}

}  // namespace

#pragma once

#include <string>

struct SDL_Surface;

namespace render {

// A sprite's picture as the renderer keeps it: possibly smaller than its recipe draws it.
struct SpritePicture {
    SDL_Surface* surface = nullptr;  // RGBA32, owned by whoever holds the picture
    float scale = 1;                 // picture pixels per recipe pixel
};

// Which picture: the sprite at a drawn scale (the renderer's pixel scale, in steps of 1/64).
struct SpriteCacheKey {
    std::string sprite;
    float scale = 1;
};

// Sprites are drawn by code, the same for a name on every start of one build: drawn once, they are kept as
// files so that later starts load them instead of drawing them again. The folder is one build's: a new build
// draws its own (its recipes may have changed).
// The folder for this build's sprites under the data directory, made if missing; the folders of other builds
// are removed. Empty when it cannot be made (sprites are then drawn every start).
std::string PrepareSpriteCacheDir(const std::string& dataDir);

// The kept picture; an empty picture when there is none (or it cannot be read, or the folder is empty).
SpritePicture LoadCachedSprite(const std::string& dir, const SpriteCacheKey& key);
// Keeps the picture (written whole or not at all); nothing when the folder is empty or the picture null.
void SaveCachedSprite(const std::string& dir, const SpriteCacheKey& key, const SpritePicture& picture);

}  // namespace render

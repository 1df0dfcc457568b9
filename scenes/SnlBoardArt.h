#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "scenes/SnlScenes.h"

// How the boards of the Snakes and Ladders scenes are drawn, shared by the game on one device and the online
// game: where each block sits on the board picture and how a snake or ladder of the pool looks.
namespace scenes {

// The board picture: 1024 px with a 32 px frame and a 96 px block pitch.
constexpr float kSnlSpritePixels = 1024, kSnlSpriteMargin = 32, kSnlSpriteBlock = 96;
// Local units of the board object per pixel of its picture, so that blocks stand kSnlBlockPitch apart in the
// world.
constexpr float kSnlLocalPerPixel = kSnlBlockPitch / kSnlSpriteBlock / kSnlBoardScale;

// Centre of block `number` (1..100) in the board object's local units. Rows turn at each end.
engine::Vec3 SnlBlockLocal(int number);

// A piece of the pool as the board shows it: a picture stretched from its lower block to its higher one.
struct SnlPieceLook {
    engine::Vec3 localPosition;
    float localRotation = 0;  // degrees
    engine::Vec2 size;        // in the board's local units
    std::string sprite;
    std::string eatingSprite;  // snakes
    int sortingOrder = 0;
};
SnlPieceLook LookOfPiece(int index, const SnlPiece& piece);

}  // namespace scenes

/*
 * Turns block numbers into positions on the board picture, then uses the positions of a piece's
 * two ends to derive its placement, rotation, size, sprite names and drawing order.
 */
#include "scenes/SnlBoardArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scenes {

engine::Vec3 SnlBlockLocal(int number) {
    int row = (number - 1) / kSnlColumns;
    int column = (number - 1) % kSnlColumns;
    // Odd rows run right to left: with ten columns, block 11 has its column 0 turned to 9,
    // directly above block 10.
    if (row % 2 == 1) {
        column = kSnlColumns - 1 - column;
    }
    float px = kSnlSpriteMargin + kSnlSpriteBlock * (column + 0.5f);
    float pyUp = kSnlSpriteMargin + kSnlSpriteBlock * (row + 0.5f);  // from the bottom edge
    return {(px - kSnlSpritePixels / 2) * kSnlLocalPerPixel,
            (pyUp - kSnlSpritePixels / 2) * kSnlLocalPerPixel, 0};
}

SnlPieceLook LookOfPiece(int index, const SnlPiece& piece) {
    engine::Vec3 a = SnlBlockLocal(piece.start);
    engine::Vec3 b = SnlBlockLocal(piece.end);
    // Ordering by block number gives the same placement whichever end the piece starts from.
    engine::Vec3 low = piece.start < piece.end ? a : b;
    engine::Vec3 high = piece.start < piece.end ? b : a;
    engine::Vec3 d = high - low;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    float blocks = length * kSnlBoardScale / kSnlBlockPitch;
    // Length in hundredths of a block, so ends two blocks apart give 200; the lower bound turns a
    // zero length into 1.
    int lengthCode = std::clamp(static_cast<int>(std::lround(blocks * 100)), 1, 3000);
    bool snake = piece.tag == "Snake";

    SnlPieceLook look;
    look.localPosition = (low + high) * 0.5f;
    // The picture runs along its vertical axis: turn it to point from the lower block to the higher.
    look.localRotation = std::atan2(d.y, d.x) * 180 / std::numbers::pi_v<float> - 90;
    look.size = {0.6f * kSnlBlockPitch / kSnlBoardScale, length};
    look.sprite = snake ? "snake/" + std::to_string(lengthCode) + "/" + std::to_string(index % 10)
                        : "ladder/" + std::to_string(lengthCode);
    if (snake) {
        look.eatingSprite = "snake_eating/" + std::to_string(lengthCode) + "/" + std::to_string(index % 10);
    }
    // Snakes cover ladders where they cross.
    look.sortingOrder = snake ? 6 : 4;
    return look;
}

}  // namespace scenes

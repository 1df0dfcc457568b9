#pragma once

#include <vector>

namespace render::art {

// A coverage map (0..1 per pixel), used for text, glyphs and the shadows cast by whole layers.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height) : width_(width), height_(height), data_(width * height, 0.0f) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    float At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0.0f;
        return data_[y * width_ + x];
    }
    float& Ref(int x, int y) { return data_[y * width_ + x]; }

    // A copy with `by` empty pixels on every side (room for blur and outlines).
    Mask Padded(int by) const;
    // Approximate Gaussian blur: three box passes of the given radius.
    void Blur(int radius);
    // Grows the covered area by `radius` pixels (a round outline under the shape).
    Mask Dilated(float radius) const;
    // Tight box of the covered pixels (coverage above a small threshold); false when nothing is covered.
    bool CoverageBounds(int& x0, int& y0, int& x1, int& y1) const;
    // The same shape with every enclosed gap filled: pixels that cannot be reached from the border
    // through uncovered pixels become fully covered (an outline glyph becomes its silhouette).
    Mask FilledHoles() const;
    // Union of coverage with another mask placed at (ox, oy).
    void Add(const Mask& other, int ox, int oy);

private:
    int width_ = 0, height_ = 0;
    std::vector<float> data_;
};

}  // namespace render::art

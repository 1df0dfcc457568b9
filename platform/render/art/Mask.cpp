/*
 * Works on coverage maps so that glyphs can be turned into shadows, outlines and silhouettes. Blur
 * and Dilated spread ink without growing the buffer, so callers first make room with Padded, and
 * CoverageBounds finds the ink again for placement. Blur and Add change the mask in place, while
 * Padded, Dilated and FilledHoles return a new one.
 */
#include "platform/render/art/Mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render::art {

namespace {

// One box pass along rows (horizontal) of a width x height buffer, with clamped edges reading 0.
void BoxPass(std::vector<float>& buf, int width, int height, int radius, bool horizontal) {
    int n = horizontal ? width : height;
    int lines = horizontal ? height : width;
    int stride = horizontal ? 1 : width;
    std::vector<float> line(n + 2 * radius + 1, 0.0f);  // zero padded on both sides
    float norm = 1.0f / (2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        float* base = horizontal ? &buf[l * width] : &buf[l];
        // The copy is needed because results overwrite the source; only the middle n entries are
        // rewritten, so the zero padding survives from line to line.
        for (int i = 0; i < n; ++i)
            line[i + radius] = base[i * stride];
        float sum = 0;
        for (int i = 0; i < 2 * radius; ++i)
            sum += line[i];
        for (int i = 0; i < n; ++i) {
            // Sliding sum over the source pixels within radius of i: one entry enters and one
            // leaves, so the cost per pixel doesn't grow with the radius. With radius 1 a lone 0.9
            // becomes 0.3, 0.3, 0.3.
            sum += line[i + 2 * radius];
            base[i * stride] = sum * norm;
            sum -= line[i];
        }
    }
}

}  // namespace

Mask Mask::Padded(int by) const {
    Mask out(width_ + 2 * by, height_ + 2 * by);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            out.Ref(x + by, y + by) = At(x, y);
    return out;
}

void Mask::Blur(int radius) {
    if (radius <= 0 || Empty())
        return;
    // Each pass uses half the radius, at least 1: Blur(8) runs three 9-pixel boxes each way and
    // reaches 12 pixels out.
    int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(data_, width_, height_, r, true);
        BoxPass(data_, width_, height_, r, false);
    }
}

Mask Mask::Dilated(float radius) const {
    Mask out(width_, height_);
    int r = static_cast<int>(std::ceil(radius));
    std::vector<std::pair<std::pair<int, int>, float>> taps;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // Weights fade over one pixel for a smooth rim: at radius 2, the offset (2, 0) gets
            // 0.5 and (2, 1) about 0.26.
            float w = std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
            if (w > 0)
                taps.push_back({{dx, dy}, w});
        }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float best = 0;
            for (const auto& [d, w] : taps) {
                best = std::max(best, At(x + d.first, y + d.second) * w);
                if (best >= 1.0f)
                    break;
            }
            out.Ref(x, y) = best;
        }
    return out;
}

bool Mask::CoverageBounds(int& x0, int& y0, int& x1, int& y1) const {
    // Starts inverted so that the first covered pixel sets all four; both ends are inclusive, and
    // without ink x1 stays -1.
    x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (data_[y * width_ + x] > 0.02f) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    return x1 >= 0;
}

Mask Mask::FilledHoles() const {
    Mask out = *this;
    std::vector<uint8_t> outside(data_.size(), 0);
    std::vector<int> stack;
    auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        int i = y * width_ + x;
        if (outside[i] || data_[i] >= 0.5f)
            return;
        // Marked when pushed, so a pixel enters the stack at most once.
        outside[i] = 1;
        stack.push_back(i);
    };
    for (int x = 0; x < width_; ++x)
        push(x, 0), push(x, height_ - 1);
    for (int y = 0; y < height_; ++y)
        push(0, y), push(width_ - 1, y);
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        int x = i % width_, y = i / width_;
        // Only direct neighbours are visited, so outline pixels that touch just at a corner still
        // hold the fill back.
        push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
    }
    // Unreached pixels are either outline, which keeps its coverage, or enclosed, which becomes 1;
    // soft outer pixels that the fill reached stay as they are.
    for (size_t i = 0; i < data_.size(); ++i)
        if (!outside[i])
            out.data_[i] = std::max(out.data_[i], data_[i] >= 0.5f ? data_[i] : 1.0f);
    return out;
}

void Mask::Add(const Mask& other, int ox, int oy) {
    for (int y = 0; y < other.height_; ++y)
        for (int x = 0; x < other.width_; ++x) {
            int tx = x + ox, ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_)
                continue;
            float& d = Ref(tx, ty);
            d = std::max(d, other.At(x, y));
        }
}

}  // namespace render::art

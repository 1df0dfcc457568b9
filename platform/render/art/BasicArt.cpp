/*
 * Paints small stand-alone pictures, each on a fresh canvas that starts transparent, so what is
 * not covered stays see-through. Colour is mostly plain white, leaving the shape and its fades to
 * the alpha channel.
 */
#include "platform/render/art/BasicArt.h"

#include <cmath>

namespace render::art {

namespace {
const Color kWhite{1, 1, 1, 1};
}

Canvas DrawWhite() {
    Canvas c(4, 4);
    // Overshoots the canvas by 2 on each side, which keeps the soft edge out of the picture and
    // all pixels opaque.
    c.Fill(RoundRect(-2, -2, 8, 8, 0), kWhite);
    return c;
}

Canvas DrawCircle() {
    Canvas c(128, 128);
    c.Fill(Circle(64, 64, 63), kWhite);
    return c;
}

Canvas DrawHighlight() {
    Canvas c(256, 256);
    c.Fill(Circle(128, 128, 128), [](float x, float y) {
        float t = std::sqrt((x - 128) * (x - 128) + (y - 128) * (y - 128)) / 128;
        // Squared falloff: alpha is 0.25 halfway out. Without the max, edge pixels past the radius
        // would square a negative back to a positive.
        float a = std::pow(std::max(0.0f, 1.0f - t), 2.0f);
        return Color{1, 1, 1, a};
    });
    return c;
}

Canvas DrawRing() {
    Canvas c(256, 256);
    c.Fill(Ring(128, 128, 112, 24), kWhite);
    return c;
}

Canvas DrawRingBackground() {
    Canvas c(256, 256);
    c.Fill(Ring(128, 128, 112, 30), Color{0.05f, 0.05f, 0.12f, 0.45f});
    c.Fill(Ring(128, 128, 112, 24), Color{1, 1, 1, 0.12f});
    return c;
}

Canvas DrawBusy() {
    Canvas c(128, 128);
    const float cx = 64, cy = 64, radius = 48, thick = 14;
    const float sweep = 1.5f * static_cast<float>(M_PI);
    // A three-quarter arc whose tail fades out; the head (at the top) has a round cap.
    Shape arc = Ring(cx, cy, radius, thick);
    c.Fill(arc, [&](float x, float y) {
        float ang = std::atan2(x - cx, -(y - cy));  // 0 at the top, growing clockwise
        if (ang < 0)
            ang += 2 * static_cast<float>(M_PI);
        float behind = 2 * static_cast<float>(M_PI) - ang;  // distance behind the head
        // Straight left of the centre, behind is a quarter turn, so a is 2/3 and the alpha about
        // 0.44.
        float a = behind <= sweep ? 1.0f - behind / sweep : 0.0f;
        return Color{1, 1, 1, a * a};
    });
    c.Fill(Circle(cx, cy - radius, thick / 2), kWhite);
    return c;
}

}  // namespace render::art

/*
 * Draws round avatar badges, each an animal face on a coloured disc inside a pale rim. DrawAvatar
 * wraps the index, paints the backdrop and the animal on a separate canvas, clips that to a circle
 * and lays it under the rim. DrawAnimal picks the animal and composes it from the helpers of Face,
 * which share the canvas, the head centre and the fur colour. Later paint covers earlier paint, so
 * the order of calls is part of each picture: ears that tuck behind the head come before it, and
 * features come after.
 */
#include "platform/render/art/AvatarArt.h"

#include <cmath>

namespace render::art {

namespace {

// Centre of the 256x256 canvas. Positions in this code are absolute canvas pixels with y growing
// downwards.
constexpr float kCx = 128, kCy = 128;
const Color kInk = Hex(0x2B2233);
const Color kBlush = Hex(0xFF6B8B, 0.45f);

// Holds the canvas by reference, so it must not outlive it. Set fur before calling Head,
// PointyEars, RoundEars or the one-argument FillFur, which read it.
struct Face {
    explicit Face(Canvas& canvas) : c(canvas) {}
    Canvas& c;
    // The head sits 14 pixels below the disc's centre, which leaves room for ears. Moving hy
    // shifts Head and the fur shading only; eyes, nose and mouth take their own absolute y.
    float hx = kCx, hy = 142;  // head centre
    Color fur;

    void Head(float rx, float ry) {
        Shape head = Ellipse(hx, hy, rx, ry);
        c.Shadow(head, 0, 4, 6, Color{0, 0, 0, 0.2f});
        FillFur(head);
    }
    // The gradient is centred up and to the left of the head, not of the shape being filled, so
    // ears and head look lit by one light. The outline is a darker tone of the same colour and
    // goes on after the fill.
    void FillFur(const Shape& s, Color col) {
        c.Fill(s, RadialGradient({hx - 25, hy - 45}, 150,
                                 {{0, Shade(col, 0.25f)}, {0.6f, col}, {1, Shade(col, -0.2f)}}));
        c.Stroke(s, 3, Shade(col, -0.45f));
    }
    void FillFur(const Shape& s) { FillFur(s, fur); }
    void Eyes(float dx = 28, float y = 134, float r = 9) {
        // The side factor mirrors the eye positions, but both glints keep the same offset in each
        // eye, because a light from the upper left does not mirror. With the defaults the eyes
        // stand at x 100 and 156.
        for (float side : {-1.0f, 1.0f}) {
            float ex = hx + side * dx;
            c.Fill(Ellipse(ex, y, r, r * 1.2f), kInk);
            c.Fill(Circle(ex - r * 0.35f, y - r * 0.45f, r * 0.38f), Color{1, 1, 1, 0.95f});
            c.Fill(Circle(ex + r * 0.3f, y + r * 0.35f, r * 0.16f), Color{1, 1, 1, 0.8f});
        }
    }
    void Cheeks(float dx = 48, float y = 162) {
        for (float side : {-1.0f, 1.0f})
            c.Fill(Ellipse(hx + side * dx, y, 12, 7), kBlush);
    }
    void Nose(float y, float w, Color col = kInk) {
        Shape nose = Ellipse(hx, y, w, w * 0.68f);
        c.Fill(nose, col);
        c.Fill(Ellipse(hx - w * 0.3f, y - w * 0.25f, w * 0.3f, w * 0.18f), Color{1, 1, 1, 0.5f});
    }
    // A small "w" smile under the nose.
    void Smile(float y, float w = 8) {
        // The bounds leave 4 pixels beyond the two rings at the sides for the line's thickness.
        // For w = 8 the rings are centred 8 pixels either side of hx and reach 16 out, so the box
        // reaches 20.
        Rect r{hx - 2 * w - 4, y - 2, hx + 2 * w + 4, y + w + 4};
        // This shape is the half-plane under y: its distance function is negative where py is
        // greater than y. Intersecting with it drops the upper halves of the rings and leaves two
        // joined "u" curves.
        Shape below = {r, [y](float, float py) { return y - py; }};
        Shape smile = Intersect(Unite(Ring(hx - w, y, w, 3), Ring(hx + w, y, w, 3)), below);
        c.Fill(smile, kInk);
    }
    // Paint it after the head and before the nose and smile, since it is opaque wherever its
    // colour is and would hide them.
    void Muzzle(float y, float rx, float ry, Color col) {
        Shape m = Ellipse(hx, y, rx, ry);
        c.Fill(m, LinearGradient({0, y - ry}, {0, y + ry}, {{0, Shade(col, 0.2f)}, {1, Shade(col, -0.05f)}}));
    }
    // Three hairs a side that fan outwards, as the outer ends are spaced 11 pixels apart and the
    // inner ends 7. For y = 164 the inner ends lie at 157, 164 and 171, the outer ones at 153, 164
    // and 175.
    void Whiskers(float y) {
        for (float side : {-1.0f, 1.0f})
            for (int i = -1; i <= 1; ++i)
                c.Fill(Capsule({hx + side * 40, y + i * 7.0f}, {hx + side * 66, y + i * 11.0f}, 1.3f),
                       WithAlpha(kInk, 0.7f));
    }
    // Call before Head, which covers the ears' lower edge. Multiplying the x offsets by side
    // mirrors the triangle, with the tip leaning outwards. For the cat (52, 84, 46) the right ear
    // is centred on x 180 and its tip is at (198, 38) before inflating.
    void PointyEars(float spread, float y, float height, Color inner) {
        for (float side : {-1.0f, 1.0f}) {
            float bx = hx + side * spread;
            // Inflating a polygon rounds its corners and grows it by the same amount, here 5
            // pixels.
            Shape ear = Inflate(
                Polygon({{bx - side * 30, y + 20}, {bx + side * 18, y - height}, {bx + side * 30, y + 24}}),
                5);
            FillFur(ear);
            Shape in = Polygon(
                {{bx - side * 14, y + 14}, {bx + side * 14, y - height + 18}, {bx + side * 20, y + 16}});
            c.Fill(Inflate(in, 2), inner);
        }
    }
    // Call before Head, as with the pointed ears. The inner disc is 0.58 of the radius and
    // slightly lowered, so the fur rim is thicker at the top.
    void RoundEars(float spread, float y, float r, Color inner) {
        for (float side : {-1.0f, 1.0f}) {
            Shape ear = Circle(hx + side * spread, y, r);
            FillFur(ear);
            c.Fill(Circle(hx + side * spread, y + r * 0.08f, r * 0.58f), inner);
        }
    }
};

void Background(Canvas& c, Color bg) {
    Shape disc = Circle(kCx, kCy, 120);
    c.Fill(disc, RadialGradient({kCx, kCy - 40}, 170, {{0, Shade(bg, 0.35f)}, {1, Shade(bg, -0.12f)}}));
    // Soft dots pattern for texture.
    for (int i = 0; i < 9; ++i) {
        // Nine dots go from 0.3 to 5.9 radians, just short of a full turn, while the distance
        // cycles through 70, 88 and 106. The pattern looks scattered but uses no random numbers,
        // so it is the same in each drawing. The farthest reach is 106 + 10 = 116, inside the
        // disc's 120.
        float a = i * 0.7f + 0.3f, r = 70 + (i % 3) * 18.0f;
        c.Fill(Circle(kCx + r * std::cos(a), kCy + r * std::sin(a), 6 + (i % 2) * 4.0f),
               Color{1, 1, 1, 0.14f});
    }
}

// Expects an index already wrapped by DrawAvatar. A case sets fur first, then paints from back to
// front.
void DrawAnimal(Canvas& c, int index) {
    Face f(c);
    switch (index) {
        case 0: {  // cat
            f.fur = Hex(0xFFA94D);
            f.PointyEars(52, 84, 46, Hex(0xFFC9D6));
            f.Head(84, 70);
            for (int i = -1; i <= 1; ++i)
                c.Fill(Capsule({f.hx + i * 16.0f, 82}, {f.hx + i * 12.0f, 100}, 4), Hex(0xE8590C, 0.7f));
            f.Muzzle(166, 34, 22, Hex(0xFFF4E6));
            f.Eyes();
            f.Nose(156, 8, Hex(0xF06595));
            f.Smile(162, 7);
            f.Whiskers(164);
            f.Cheeks();
            break;
        }
        case 1: {  // dog
            f.fur = Hex(0xD9A066);
            f.Head(80, 74);
            // These ears come after the head because they hang over its sides. Each turns about
            // its own centre, so it tilts without moving, and the negated side keeps the pair
            // symmetrical.
            for (float side : {-1.0f, 1.0f}) {
                Shape ear =
                    Rotate(Ellipse(f.hx + side * 78, 138, 22, 48), side * -0.35f, {f.hx + side * 78, 138});
                f.FillFur(ear, Hex(0x8D5A33));
            }
            c.Fill(Ellipse(f.hx + 30, 122, 22, 20), Hex(0xB07443, 0.6f));
            f.Muzzle(170, 38, 26, Hex(0xFFF0DC));
            f.Eyes(28, 132);
            f.Nose(158, 14);
            // The tongue goes on before the smile so that the mouth line crosses its top edge.
            c.Fill(Ellipse(f.hx, 186, 9, 11), Hex(0xFF6B8B));
            f.Smile(170, 8);
            break;
        }
        case 2: {  // bear
            f.fur = Hex(0xB07A4F);
            f.RoundEars(62, 82, 26, Hex(0xE3B98B));
            f.Head(82, 74);
            f.Muzzle(168, 34, 26, Hex(0xEED3B2));
            f.Eyes(30, 134);
            f.Nose(156, 12);
            f.Smile(166, 7);
            f.Cheeks(52, 160);
            break;
        }
        case 3: {  // panda
            f.fur = Hex(0xFAFAFA);
            f.RoundEars(62, 82, 26, Hex(0x2B2233));
            // RoundEars fills with the white fur and darkens only the middle, so the same circles
            // are painted over in solid dark. This must come before the head, which hides their
            // lower part.
            c.Fill(Circle(f.hx - 62, 82, 26), Hex(0x2B2233));
            c.Fill(Circle(f.hx + 62, 82, 26), Hex(0x2B2233));
            f.Head(82, 74);
            for (float side : {-1.0f, 1.0f})
                c.Fill(Rotate(Ellipse(f.hx + side * 30, 138, 20, 26), side * 0.6f, {f.hx + side * 30, 138}),
                       Hex(0x2B2233));
            // Eyes() is not used here because its ink is the same colour as the patches and would
            // vanish on them. White balls with small pupils stand out instead.
            for (float side : {-1.0f, 1.0f}) {
                c.Fill(Circle(f.hx + side * 30, 136, 8), Color{1, 1, 1, 1});
                c.Fill(Circle(f.hx + side * 30 + 1, 137, 5), kInk);
            }
            f.Nose(160, 11);
            f.Smile(170, 7);
            f.Cheeks(56, 168);
            break;
        }
        case 4: {  // fox
            f.fur = Hex(0xF76707);
            f.PointyEars(50, 82, 52, Hex(0x5C2C06));
            // The head is no ellipse, so Head() is replaced by its own steps: build the shape,
            // cast the shadow, fill the fur. The polygon narrows from 184 pixels wide at the top
            // to 40 at the snout, and the smooth union blends it into the round skull.
            Shape head = Polygon({{f.hx - 92, 116}, {f.hx + 92, 116}, {f.hx + 20, 200}, {f.hx - 20, 200}});
            head = UniteSmooth(Inflate(head, 10), Ellipse(f.hx, 130, 78, 52), 30);
            c.Shadow(head, 0, 4, 6, Color{0, 0, 0, 0.2f});
            f.FillFur(head);
            for (float side : {-1.0f, 1.0f}) {
                Shape cheek = Inflate(
                    Polygon({{f.hx + side * 70, 136}, {f.hx + side * 8, 156}, {f.hx + side * 14, 192}}), 6);
                c.Fill(cheek, Hex(0xFFF4E6));
            }
            f.Eyes(30, 136, 8);
            f.Nose(190, 10);
            break;
        }
        case 5: {  // rabbit
            f.fur = Hex(0xF1F3F5);
            for (float side : {-1.0f, 1.0f}) {
                // The pivot is at y 90, near the ear's foot, so the tilt swings the tip and leaves
                // the foot behind the head. The pink inner ear must use the same pivot and angle
                // to stay centred. The tips pass the clip circle and are trimmed by DrawAvatar.
                Shape ear =
                    Rotate(Ellipse(f.hx + side * 30, 52, 20, 54), side * 0.18f, {f.hx + side * 30, 90});
                f.FillFur(ear);
                c.Fill(Rotate(Ellipse(f.hx + side * 30, 54, 10, 40), side * 0.18f, {f.hx + side * 30, 90}),
                       Hex(0xFFB3C6));
            }
            f.Head(78, 70);
            f.Eyes(28, 138);
            f.Nose(160, 8, Hex(0xF06595));
            f.Smile(166, 7);
            // The teeth are painted over the middle of the smile, so they seem to come out of it.
            c.Fill(RoundRect(f.hx - 8, 170, 16, 14, 3), Color{1, 1, 1, 1});
            c.Stroke(RoundRect(f.hx - 8, 170, 16, 14, 3), 1.5f, WithAlpha(kInk, 0.5f));
            f.Cheeks(50, 164);
            f.Whiskers(166);
            break;
        }
        case 6: {  // frog
            f.fur = Hex(0x69DB7C);
            for (float side : {-1.0f, 1.0f})
                f.FillFur(Circle(f.hx + side * 40, 92, 30));
            // Set after the eye bumps and before the head: the bumps are shaded around the default
            // centre, the head is drawn 8 pixels lower.
            f.hy = 150;
            f.Head(92, 62);
            for (float side : {-1.0f, 1.0f}) {
                c.Fill(Circle(f.hx + side * 40, 92, 20), Color{1, 1, 1, 1});
                c.Fill(Circle(f.hx + side * 38, 94, 11), kInk);
                c.Fill(Circle(f.hx + side * 38 - 4, 90, 4), Color{1, 1, 1, 1});
            }
            // Keeps only the part of a 50-pixel ring below y 160. The ring's centre is at 140, so
            // the arc starts about 46 pixels either side of the middle and bottoms out near 190, a
            // wide and shallow grin.
            Shape mouth = Intersect(Ring(f.hx, 140, 50, 5), Shape{{f.hx - 60, 140, f.hx + 60, 200},
                                                                  [](float, float y) { return 160 - y; }});
            c.Fill(mouth, Hex(0x2B8A3E));
            f.Cheeks(62, 168);
            break;
        }
        case 7: {  // owl
            f.fur = Hex(0xA0785A);
            f.PointyEars(56, 72, 34, Hex(0x7F5539));
            f.Head(86, 78);
            c.Fill(Ellipse(f.hx, 186, 44, 26), Hex(0xE6CCB2, 0.8f));
            for (float side : {-1.0f, 1.0f}) {
                // The owl's large ringed eyes are built by hand, as Eyes() has no disc or outline
                // behind the pupil. The highlight is shifted left in both eyes, as it is there.
                float ex = f.hx + side * 34;
                c.Fill(Circle(ex, 134, 28), Hex(0xFFF3BF));
                c.Stroke(Circle(ex, 134, 28), 3, Hex(0x7F5539));
                c.Fill(Circle(ex, 136, 14), kInk);
                c.Fill(Circle(ex - 5, 131, 5), Color{1, 1, 1, 1});
            }
            c.Fill(Inflate(Polygon({{f.hx - 10, 158}, {f.hx + 10, 158}, {f.hx, 178}}), 3), Hex(0xFD7E14));
            break;
        }
        case 8: {  // pig
            f.fur = Hex(0xFFB3C6);
            for (float side : {-1.0f, 1.0f}) {
                Shape ear = Inflate(
                    Polygon({{f.hx + side * 40, 86}, {f.hx + side * 84, 70}, {f.hx + side * 72, 112}}), 6);
                f.FillFur(ear, Hex(0xFF8FAB));
            }
            f.Head(84, 72);
            // Kept in a variable so that the fill and the outline use exactly the same shape; the
            // nostrils follow on top.
            Shape snout = Ellipse(f.hx, 164, 30, 21);
            c.Fill(snout, Hex(0xFF8FAB));
            c.Stroke(snout, 3, Hex(0xD6336C));
            for (float side : {-1.0f, 1.0f})
                c.Fill(Ellipse(f.hx + side * 10, 164, 5, 8), Hex(0xC2255C));
            f.Eyes(32, 130, 8);
            f.Cheeks(56, 160);
            break;
        }
        case 9: {  // lion
            f.fur = Hex(0xFFC078);
            Shape mane = Circle(f.hx, 140, 86);
            // Fourteen discs of radius 22 stand on a circle of radius 86, about 38 pixels apart,
            // so neighbours overlap and the edge is scalloped without gaps. They are united before
            // painting; filled one by one, each would show its own outline and shading.
            for (int i = 0; i < 14; ++i) {
                float a = i * 2 * static_cast<float>(M_PI) / 14;
                mane = Unite(mane, Circle(f.hx + 86 * std::cos(a), 140 + 86 * std::sin(a), 22));
            }
            f.FillFur(mane, Hex(0xD9480F));
            // The ears go between mane and head: on top of the mane, but with their lower part
            // behind the face.
            f.RoundEars(52, 92, 18, Hex(0xFFA94D));
            f.Head(70, 64);
            f.Muzzle(166, 30, 20, Hex(0xFFF0DC));
            f.Eyes(26, 136, 8);
            f.Nose(156, 10, Hex(0x862E0E));
            f.Smile(164, 7);
            break;
        }
        case 10: {  // koala
            f.fur = Hex(0xADB5BD);
            for (float side : {-1.0f, 1.0f}) {
                f.FillFur(Circle(f.hx + side * 72, 100, 38));
                c.Fill(Circle(f.hx + side * 72, 104, 24), Hex(0xF1F3F5));
            }
            f.Head(80, 72);
            f.Eyes(34, 134, 8);
            Shape nose = Ellipse(f.hx, 160, 18, 24);
            c.Fill(nose, Hex(0x343A40));
            c.Fill(Ellipse(f.hx - 6, 150, 5, 8), Color{1, 1, 1, 0.4f});
            f.Cheeks(54, 166);
            break;
        }
        case 11: {  // penguin
            f.fur = Hex(0x364152);
            f.Head(86, 80);
            // The two discs have centres 56 pixels apart and radius 36, so they overlap, and the
            // smooth union softens the notches between them into a heart-like mask. The eyes at 26
            // pixels from the middle fall inside the two lobes.
            Shape face = UniteSmooth(Circle(f.hx - 28, 144, 36), Circle(f.hx + 28, 144, 36), 12);
            c.Fill(face, Color{1, 1, 1, 1});
            f.Eyes(26, 138, 8);
            c.Fill(Inflate(Polygon({{f.hx - 14, 158}, {f.hx + 14, 158}, {f.hx, 176}}), 4), Hex(0xFFA94D));
            f.Cheeks(50, 164);
            break;
        }
        case 12: {  // monkey
            f.fur = Hex(0x9C6644);
            f.RoundEars(84, 142, 24, Hex(0xF2CC8F));
            f.Head(78, 74);
            // Two discs around the eyes and a wide ellipse for the mouth are blended into one
            // face. The union runs from y 102 to 198, which the gradient from 100 to 200 spans.
            Shape face = UniteSmooth(UniteSmooth(Circle(f.hx - 24, 128, 26), Circle(f.hx + 24, 128, 26), 10),
                                     Ellipse(f.hx, 166, 46, 32), 14);
            c.Fill(face, LinearGradient({0, 100}, {0, 200}, {{0, Hex(0xFAE1C0)}, {1, Hex(0xEBC595)}}));
            f.Eyes(22, 130, 8);
            c.Fill(Circle(f.hx - 5, 156, 3), WithAlpha(kInk, 0.7f));
            c.Fill(Circle(f.hx + 5, 156, 3), WithAlpha(kInk, 0.7f));
            f.Smile(170, 9);
            f.Cheeks(40, 166);
            break;
        }
        case 13: {  // mouse
            f.fur = Hex(0xBAC8D3);
            f.RoundEars(66, 76, 40, Hex(0xFFC9D6));
            f.Head(78, 70);
            f.Eyes(26, 138, 8);
            f.Nose(162, 8, Hex(0xF06595));
            f.Smile(168, 6);
            f.Whiskers(168);
            f.Cheeks(50, 166);
            break;
        }
        case 14: {  // chick
            f.fur = Hex(0xFFE066);
            for (int i = -1; i <= 1; ++i)
                f.FillFur(Rotate(Ellipse(f.hx + i * 10.0f, 70, 8, 20), i * 0.5f, {f.hx, 90}));
            f.Head(84, 80);
            f.Eyes(30, 134, 9);
            c.Fill(Inflate(Polygon({{f.hx - 16, 158}, {f.hx + 16, 158}, {f.hx, 178}}), 4), Hex(0xFD7E14));
            // A capsule this thin, stroked, is in effect a line: it splits the beak into an upper
            // and a lower half.
            c.Stroke(Capsule({f.hx - 14, 163}, {f.hx + 14, 163}, 0.5f), 1.5f, Hex(0xD9480F));
            f.Cheeks(54, 162);
            break;
        }
        // Shares its label with default, so an index without a case of its own would also draw the
        // tiger.
        case 15:
        default: {  // tiger
            f.fur = Hex(0xFF922B);
            f.RoundEars(60, 84, 24, Hex(0xFFE8CC));
            f.Head(84, 72);
            Color stripe = Hex(0x5C2C06, 0.85f);
            for (int i = -1; i <= 1; ++i)
                c.Fill(TaperedCapsule({f.hx + i * 16.0f, 76}, {f.hx + i * 14.0f, 104}, 5, 2), stripe);
            for (float side : {-1.0f, 1.0f})
                for (int i = 0; i < 2; ++i) {
                    float y = 136 + i * 20.0f;
                    // The stripes start at the head's edge, 84 pixels from the middle, and taper
                    // from radius 5 to 1.5 towards the face.
                    c.Fill(TaperedCapsule({f.hx + side * 84, y}, {f.hx + side * 56, y + 4}, 5, 1.5f), stripe);
                }
            f.Muzzle(166, 36, 24, Hex(0xFFF8F0));
            f.Eyes(30, 134, 8);
            f.Nose(156, 9, Hex(0xE8590C));
            f.Smile(164, 7);
            f.Whiskers(166);
            break;
        }
    }
}

// Indexed like the cases of DrawAnimal, so a new animal needs an entry here at the same position.
// If kAvatarCount grew past the listed colours, C++ would fill the rest with zero, which is black.
const uint32_t kBackgrounds[kAvatarCount] = {0x74C0FC, 0xFFD43B, 0x8CE99A, 0xB2F2BB, 0x99E9F2, 0xFCC2D7,
                                             0xFFE066, 0xB197FC, 0xA5D8FF, 0x63E6BE, 0xFFC9C9, 0x91A7FF,
                                             0xFFD8A8, 0xD0BFFF, 0x4DABF7, 0x96F2D7};

}  // namespace

Canvas DrawAvatar(int index) {
    // In C++ the remainder of a negative number is negative or zero, so the count is added and the
    // remainder taken again. With 16 avatars, -1 gives -1, then 15; 16 gives 0. The array lookup
    // below relies on this.
    index = ((index % kAvatarCount) + kAvatarCount) % kAvatarCount;
    Canvas c(256, 256);
    Shape disc = Circle(kCx, kCy, 120);
    c.Shadow(disc, 0, 3, 4, Color{0, 0, 0, 0.3f});
    // A second canvas lets the clip trim ears and mane without also cutting the badge's own
    // shadow, which lies outside the disc on the first canvas.
    Canvas inside(256, 256);
    Background(inside, Hex(kBackgrounds[index]));
    DrawAnimal(inside, index);
    inside.ClipTo(Circle(kCx, kCy, 118));
    c.Draw(inside, 0, 0);
    // The rim goes on last and hides the clipped edge: 9 pixels wide around radius 120, it covers
    // 115.5 to 124.5, and the clip is at 118.
    c.Fill(Ring(kCx, kCy, 120, 9),
           LinearGradient({0, 8}, {0, 248}, {{0, Hex(0xFFFFFF)}, {1, Hex(0xDDE3EE)}}));
    // Follows the rim's outer edge, 120 + 4.5, and still fits the canvas, which extends 128 from
    // the centre.
    c.Stroke(Circle(kCx, kCy, 124.5f), 1.5f, Hex(0x5A6275, 0.6f));
    return c;
}

}  // namespace render::art

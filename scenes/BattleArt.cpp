/*
 * Paints the battle's sprites and line tiles as vector shapes, chosen by name alone. PaintSprite
 * first tries the table of exact names, then splits family names into owner, slot count or facing,
 * wraps the canvas in an Art and calls the painter; PaintMaterial looks up line tiles by owner.
 * Sprite painters give positions and sizes as fractions, which Art turns into pixels, and take
 * owner colours and marks from one table. Depth comes only from the order of the fills, so later
 * shapes cover earlier ones. SpriteNames and MaterialNames walk the same tables, so a new row
 * reaches both lookup and list.
 */
#include "scenes/BattleArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Path.h"

namespace {

using engine::Color;
using engine::Paint;
using engine::PaintCanvas;
using engine::Path;
using engine::Rect;
using engine::Vec2;

constexpr float Pi = 3.14159265358979f;

// ---- colours ------------------------------------------------------------------

constexpr Color Hex(std::uint32_t rgb, float a = 1.f) {
    // Takes 0xRRGGBB and scales each byte to 0..1: 0x2f86f6 gives 47/255, 134/255 and 246/255,
    // about 0.18, 0.53 and 0.96. The opacity comes separately in `a`.
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.f, static_cast<float>(rgb & 0xff) / 255.f,
            a};
}
Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}
// The white it blends towards carries c's own alpha, so a lightened colour stays exactly as
// transparent as it was; Darker does the same with black.
Color Lighter(Color c, float t) {
    return Mix(c, {1, 1, 1, c.a}, t);
}
Color Darker(Color c, float t) {
    return Mix(c, {0, 0, 0, c.a}, t);
}
// Replaces the opacity and does not multiply it: Alpha(Outline, 0.55f) has opacity 0.55, although
// Outline itself is stored with 0.9.
Color Alpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// The mark also serves as the owner's identity when shapes are chosen: it picks the cut of flags
// and shields and the pattern of line tiles. Plain is the neutral owner, whose buildings fly no
// flag and who has no line tile.
enum class Mark { Plain, Star, Stripes, Dots, Chevron };

struct OwnerLook {
    const char* name;
    Color main, light, dark;
    Mark mark;
};

// The table is built once, on the first call, and lives until the program ends, so the pointers
// that FindOwner and the name parsers hand out stay valid.
const std::array<OwnerLook, 5>& Owners() {
    static const std::array<OwnerLook, 5> owners{{
        {"neutral", Hex(0xa9adb4), Hex(0xe3e5e8), Hex(0x5d626b), Mark::Plain},
        {"player", Hex(0x2f86f6), Hex(0x8cc4ff), Hex(0x17468f), Mark::Star},
        {"ai_a", Hex(0xe2403f), Hex(0xff9a8f), Hex(0x8c1820), Mark::Stripes},
        {"ai_b", Hex(0x9452cc), Hex(0xcfa6f2), Hex(0x4f2478), Mark::Dots},
        {"ai_c", Hex(0xf39a1e), Hex(0xffd58c), Hex(0x9c5708), Mark::Chevron},
    }};
    return owners;
}

// Needs the whole name to match; an unknown name gives nullptr, which the callers turn into a
// refusal.
const OwnerLook* FindOwner(std::string_view name) {
    for (const OwnerLook& o : Owners()) {
        if (name == o.name) return &o;
    }
    return nullptr;
}

const Color Outline = Hex(0x2a2630, 0.9f);
const Color Stone = Hex(0xc9c1b3);
const Color StoneDark = Hex(0x8e8577);
const Color Wood = Hex(0x9a6a3e);
const Color WoodDark = Hex(0x5e3d22);
const Color Metal = Hex(0x6e7782);
const Color MetalDark = Hex(0x3e444d);
const Color Gold = Hex(0xffd34d);

// Small deterministic noise for scattered details: art must look the same on every
// run and must not move the game's random sequence.
struct Hash {
    std::uint32_t state;
    // Xorshift can never leave a state of 0, so the added 1 matters: seed 0 starts from state 1.
    // Equal seeds give equal sequences, which keeps a picture the same on each run.
    explicit Hash(std::uint32_t seed) : state(seed * 2654435761u + 1u) {}
    // Advances the state and uses its low 24 bits: dividing by 0x1000000 gives 0 up to just under
    // 1, and 24 bits fit a float exactly, so the result never rounds up to 1. Because each draw
    // moves the state, adding or removing one changes the details that come after it.
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xffffff) / static_cast<float>(0x1000000);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// ---- painting in fractions of the canvas ---------------------------------------

// Coordinates are fractions of the canvas (0..1 across, 0..1 down); lengths are
// fractions of the shorter side. Paths are built at pixel size so curves stay smooth.
struct Art {
    PaintCanvas& c;
    // Full canvas size in pixels, and its shorter side. They do not change in a Square frame, so
    // painters that use `a.w` or `a.h` directly, such as Tread, PaintWood and PaintBattlefield,
    // rely on a full-canvas Art.
    float w, h, s;
    // The frame the fractions refer to: the whole canvas, or for icons the centred
    // square on the shorter side, so icons keep their shape on any canvas.
    float ox = 0, oy = 0, fw, fh;
    explicit Art(PaintCanvas& canvas)
        : c(canvas),
          w(static_cast<float>(canvas.Width())),
          h(static_cast<float>(canvas.Height())),
          s(static_cast<float>(std::min(canvas.Width(), canvas.Height()))),
          fw(w),
          fh(h) {}
    // Centres a square frame: a 200 x 100 canvas gives s = 100, ox = 50, oy = 0 and a frame of 100
    // x 100, so P(0.5, 0.5) is pixel (100, 50).
    static Art Square(PaintCanvas& canvas) {
        Art a(canvas);
        a.ox = (a.w - a.s) * 0.5f;
        a.oy = (a.h - a.s) * 0.5f;
        a.fw = a.fh = a.s;
        return a;
    }

    // Positions scale with each side of the frame, while L scales with the shorter side of the
    // canvas. On a full 225 x 100 canvas a step of 0.1 across is 22.5 pixels but a radius of 0.1
    // is 10, so circles stay round on wide canvases.
    Vec2 P(float x, float y) const { return {ox + x * fw, oy + y * fh}; }
    Vec2 P(Vec2 v) const { return P(v.x, v.y); }
    float L(float v) const { return v * s; }

    Path Circle(float x, float y, float r) const { return Path().AddCircle(P(x, y), L(r)); }
    Path Ellipse(float x, float y, float rx, float ry, float rot = 0) const {
        return Path().AddEllipse(P(x, y), L(rx), L(ry), rot);
    }
    Path Ring(float x, float y, float ro, float ri) const {
        return Path().AddRing(P(x, y), L(ro), L(ri));
    }
    Path Poly(std::initializer_list<Vec2> pts) const {
        std::vector<Vec2> px;
        for (Vec2 p : pts) px.push_back(P(p));
        return Path().AddPolygon(px);
    }
    Path Box(float x, float y, float bw, float bh, float r = 0) const {
        return Path().AddRoundedRect({ox + x * fw, oy + y * fh, bw * fw, bh * fh}, L(r));
    }
    Path StarAt(float x, float y, float ro, float ri, int n = 5, float rot = 0) const {
        return Path().AddStar(P(x, y), L(ro), L(ri), n, rot);
    }
    Path Line(std::initializer_list<Vec2> pts, float width) const {
        std::vector<Vec2> px;
        for (Vec2 p : pts) px.push_back(P(p));
        return Path().AddStroke(px, L(width));
    }

    void Fill(const Path& p, Color col) { c.Fill(p, Paint::Solid(col)); }
    void Fill(const Path& p, const Paint& paint) { c.Fill(p, paint); }
    Paint Linear(float x0, float y0, Color c0, float x1, float y1, Color c1) const {
        return Paint::Linear(P(x0, y0), c0, P(x1, y1), c1);
    }
    Paint Radial(float x, float y, float r, Color inner, Color outer) const {
        return Paint::Radial(P(x, y), L(r), inner, outer);
    }
    // A dark edge round every outline of the path.
    void Edge(const Path& p, float width, Color col = Outline) {
        // Each contour is stroked as a closed loop with the line centred on it, so half of the
        // width falls inside the shape. The strokes are gathered in one path and filled once, so a
        // see-through colour is not laid twice where they meet.
        Path e;
        for (const auto& contour : p.Contours()) e.AddStroke(contour, L(width), true);
        Fill(e, col);
    }
    // Passes the canvas a pointer to a path that the caller owns. Painters here end with
    // Clip(nullptr) before that path goes out of scope; a clip left on would cut the shapes that
    // follow.
    void Clip(const Path* p) { c.SetClip(p); }
    // A soft shadow on the ground: stacked ellipses that fade outwards.
    void Shadow(float x, float y, float rx, float ry, float strength = 0.32f) {
        // The ellipses shrink to 1, 0.88, 0.76 and 0.64 of the size and have the same faint alpha.
        // Only the middle lies under the four of them: at the default strength each is about 0.10,
        // which ordinary blending builds up to about 0.35 there, while the rim stays at 0.10.
        for (int i = 0; i < 4; ++i) {
            const float k = 1.f - 0.12f * static_cast<float>(i);
            Fill(Ellipse(x, y, rx * k * 1.08f, ry * k * 1.08f),
                 Alpha(Hex(0x0c1a0c), strength * 0.32f));
        }
    }
};

// The owner's mark inside a region (already clipped there by the caller): centred
// on (x, y), about `size` across.
void PaintMark(Art& a, const OwnerLook& o, float x, float y, float size, Color ink) {
    switch (o.mark) {
        case Mark::Plain:
            break;
        case Mark::Star:
            a.Fill(a.StarAt(x, y, size * 0.55f, size * 0.24f), ink);
            break;
        case Mark::Stripes: {
            Path stripes;
            // Nine slanted strokes, 0.42 of `size` apart, each running from `size` below the
            // centre to `size` above it. They reach well past the mark's own size so that they
            // fill the region, and only the caller's clip gives them an edge.
            for (int i = -4; i <= 4; ++i) {
                const float off = static_cast<float>(i) * size * 0.42f;
                const std::vector<Vec2> pts{a.P(x + off - size, y + size),
                                            a.P(x + off + size, y - size)};
                stripes.AddStroke(pts, a.L(size * 0.17f));
            }
            a.Fill(stripes, ink);
            break;
        }
        case Mark::Dots: {
            Path dots;
            const float step = size * 0.42f;
            for (int j = -2; j <= 2; ++j) {
                for (int i = -2; i <= 2; ++i) {
                    // Odd rows move half a step sideways, which staggers the dots. The test is `!=
                    // 0` because j starts at -2, and -1 % 2 is -1 in C++, not 1.
                    const float dx = (static_cast<float>(i) + (j % 2 != 0 ? 0.5f : 0.f)) * step;
                    dots.AddCircle(a.P(x + dx, y + static_cast<float>(j) * step * 0.9f),
                                   a.L(size * 0.11f));
                }
            }
            a.Fill(dots, ink);
            break;
        }
        case Mark::Chevron: {
            // Two stacked chevrons, like a sergeant's stripes.
            const float hw = size * 0.5f;
            Path chevrons;
            // Offsets of 0.3 above and below the centre leave room between the two strokes. y
            // grows downwards, so the middle point at cy - 0.4 * hw is the peak and the chevrons
            // point up.
            for (float dy : {-0.3f, 0.3f}) {
                const float cy = y + dy * size;
                const std::vector<Vec2> pts{a.P(x - hw, cy + hw * 0.4f), a.P(x, cy - hw * 0.4f),
                                            a.P(x + hw, cy + hw * 0.4f)};
                chevrons.AddStroke(pts, a.L(size * 0.2f));
            }
            a.Fill(chevrons, ink);
            break;
        }
    }
}

float Luminance(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Marks stand out from the owner's colour by brightness, not by hue alone: near white
// on dark colours, dark on bright ones.
Color MarkInk(const OwnerLook& o) {
    // The limit of 0.55 parts the owners: the player's blue is about 0.47 and gets near-white ink,
    // while the orange of ai_c is about 0.65 and gets dark ink.
    return Luminance(o.main) > 0.55f ? Alpha(Darker(o.dark, 0.25f), 0.92f)
                                     : Alpha(Lighter(o.light, 0.75f), 0.95f);
}

// A mark on its own, for small pieces (flags, troops): visible without a clip.
void PaintBadge(Art& a, const OwnerLook& o, float x, float y, float size) {
    if (o.mark == Mark::Plain) return;
    const Color ink = MarkInk(o);
    switch (o.mark) {
        case Mark::Star:
            a.Fill(a.StarAt(x, y, size * 0.6f, size * 0.26f), ink);
            break;
        case Mark::Stripes: {
            const Path clip = a.Circle(x, y, size * 0.5f);
            // The stripes overrun their size, so they are cut to a disc here. This sets a clip of
            // its own and then clears it, so a clip the caller had set is gone afterwards;
            // PaintSoldier and PaintMiniTank draw nothing more under their clip after the badge.
            a.Clip(&clip);
            PaintMark(a, o, x, y, size * 0.95f, ink);
            a.Clip(nullptr);
            break;
        }
        case Mark::Dots: {
            Path dots;
            dots.AddCircle(a.P(x - size * 0.24f, y + size * 0.16f), a.L(size * 0.15f));
            dots.AddCircle(a.P(x + size * 0.24f, y + size * 0.16f), a.L(size * 0.15f));
            dots.AddCircle(a.P(x, y - size * 0.24f), a.L(size * 0.15f));
            a.Fill(dots, ink);
            break;
        }
        case Mark::Chevron:
            PaintMark(a, o, x, y, size, ink);
            break;
        case Mark::Plain:
            break;
    }
}

// Each owner's flag has its own cut, so flags tell owners apart by outline too:
// player pennant, ai_a square banner, ai_b rounded, ai_c swallow-tail.
Path FlagCloth(const Art& a, Mark mark, float x, float top, float s) {
    // The cloth lies to the right of x, where the pole stands, and hangs down from `top`; `s`
    // scales it. The round cloth nearly touches the pole: its centre is 0.3 s out and its radius
    // 0.28 s.
    const float h = s * 0.42f;
    switch (mark) {
        case Mark::Star:
            return a.Poly({{x, top}, {x + s, top + h * 0.45f}, {x, top + h * 0.9f}});
        case Mark::Stripes:
            return a.Poly({{x, top},
                           {x + s * 0.34f, top},
                           {x + s * 0.34f, top + s * 0.95f},
                           {x, top + s * 0.95f}});
        case Mark::Dots:
            return a.Circle(x + s * 0.3f, top + s * 0.26f, s * 0.28f);
        case Mark::Chevron:
            return a.Poly({{x, top},
                           {x + s * 0.95f, top},
                           {x + s * 0.45f, top + h * 0.55f},
                           {x + s * 0.95f, top + h * 1.1f},
                           {x, top + h * 1.1f}});
        case Mark::Plain:
            break;
    }
    return a.Poly({{x, top}, {x + s * 0.6f, top}, {x + s * 0.6f, top + h}, {x, top + h}});
}

// (x, y) is the foot of the pole and `size` its height, so the cloth starts at y - size. The pole
// is drawn first and the cloth's edge last, so the cloth covers the pole where they meet.
void Flag(Art& a, const OwnerLook& o, float x, float y, float size) {
    a.Fill(a.Line({{x, y}, {x, y - size}}, size * 0.09f), WoodDark);
    const Path cloth = FlagCloth(a, o.mark, x, y - size, size);
    const Color body = o.mark == Mark::Plain ? Hex(0xf2f2ee) : o.main;
    a.Fill(cloth, a.Linear(x, y - size, Lighter(body, 0.2f), x + size * 0.8f, y - size * 0.6f,
                           Darker(body, 0.12f)));
    a.Edge(cloth, size * 0.05f, Alpha(Outline, 0.6f));
}

// The soldier's shield, cut after the owner like the flags.
Path ShieldShape(const Art& a, Mark mark, Vec2 c, float r) {
    switch (mark) {
        case Mark::Stripes:
            return a.Box(c.x - r * 0.9f, c.y - r * 0.9f, r * 1.8f, r * 1.8f, r * 0.3f);
        case Mark::Dots: {
            Path p;
            std::vector<Vec2> hex;
            for (int i = 0; i < 6; ++i) {
                const float t = Pi / 6 + Pi / 3 * static_cast<float>(i);
                hex.push_back(a.P(c.x + std::cos(t) * r * 1.08f, c.y + std::sin(t) * r * 1.08f));
            }
            return p.AddPolygon(hex);
        }
        case Mark::Chevron:
            return a.Poly({{c.x - r, c.y - r * 0.85f},
                           {c.x + r, c.y - r * 0.85f},
                           {c.x + r * 0.85f, c.y + r * 0.2f},
                           {c.x, c.y + r * 1.15f},
                           {c.x - r * 0.85f, c.y + r * 0.2f}});
        case Mark::Star:
        case Mark::Plain:
            break;
    }
    return a.Circle(c.x, c.y, r);
}

// ---- buildings ------------------------------------------------------------------

// A stone platform seen slightly from the front: side band and top.
void Platform(Art& a, float cx, float cy, float rx, float ry, Color top) {
    // The side is the same ellipse as the top, moved down by 0.35 of ry. The top is filled over
    // it, so only a band along the front stays visible and reads as thickness.
    a.Shadow(cx + 0.02f, cy + ry * 0.9f, rx * 1.05f, ry * 0.9f);
    const Path side = a.Ellipse(cx, cy + ry * 0.35f, rx, ry);
    a.Fill(side, Darker(top, 0.38f));
    const Path face = a.Ellipse(cx, cy, rx, ry);
    a.Fill(face, a.Linear(cx, cy - ry, Lighter(top, 0.18f), cx, cy + ry, Darker(top, 0.08f)));
    a.Edge(side, 0.012f, Alpha(Outline, 0.55f));
}

// A cone tent with a door, the owner's colour and mark on its face.
void Tent(Art& a, const OwnerLook& o, float cx, float baseY, float hw, float height, bool flag) {
    // y grows downwards, so the tip is at the smaller y. The floor line is a curve whose control
    // point lies 0.42 hw below the base, so it dips half of that, 0.21 hw, at the middle.
    const float tip = baseY - height;
    Path tent;
    tent.MoveTo(a.P(cx - hw, baseY))
        .QuadTo(a.P(cx, baseY + hw * 0.42f), a.P(cx + hw, baseY))
        .LineTo(a.P(cx, tip))
        .Close();
    a.Fill(tent,
           a.Linear(cx - hw, tip, Lighter(o.main, 0.28f), cx + hw, baseY, Darker(o.main, 0.1f)));
    Path shade;
    // The shaded right side ends 0.1 hw right of the centre and 0.2 hw below the base, close to
    // the floor curve, which is about 0.21 hw down there. It is not clipped, so its points have to
    // follow the tent's outline when that changes.
    shade.MoveTo(a.P(cx, tip))
        .LineTo(a.P(cx + hw, baseY))
        .QuadTo(a.P(cx + hw * 0.55f, baseY + hw * 0.36f), a.P(cx + hw * 0.1f, baseY + hw * 0.2f))
        .Close();
    a.Fill(shade, Alpha(o.dark, 0.32f));
    a.Clip(&tent);
    PaintMark(a, o, cx, baseY - height * 0.5f, hw * 1.05f, MarkInk(o));
    // Seams of the canvas.
    a.Fill(a.Line({{cx - hw * 0.45f, baseY + hw * 0.1f}, {cx, tip}}, hw * 0.035f),
           Alpha(o.dark, 0.45f));
    a.Fill(a.Line({{cx + hw * 0.45f, baseY + hw * 0.1f}, {cx, tip}}, hw * 0.035f),
           Alpha(o.dark, 0.45f));
    a.Clip(nullptr);
    Path door;
    const float dw = hw * 0.26f;
    // The clip is off again here, so the door must fit by itself: its foot is 0.17 hw below the
    // base, where the floor curve at the door's sides is about 0.2 hw down.
    door.MoveTo(a.P(cx - dw, baseY + hw * 0.17f))
        .LineTo(a.P(cx - dw, baseY - height * 0.16f))
        .QuadTo(a.P(cx, baseY - height * 0.36f), a.P(cx + dw, baseY - height * 0.16f))
        .LineTo(a.P(cx + dw, baseY + hw * 0.17f))
        .Close();
    a.Fill(door, Darker(o.dark, 0.35f));
    a.Edge(tent, hw * 0.05f);
    if (flag) Flag(a, o, cx, tip + height * 0.02f, height * 0.44f);
}

// A round watch turret: stone drum with a pointed roof in the owner's colour.
void Turret(Art& a, const OwnerLook& o, float cx, float baseY, float r, float height) {
    const float top = baseY - height;
    const Path drum = a.Box(cx - r, top, 2 * r, height, r * 0.25f);
    // Both ends of the gradient have y = 0, so it runs straight across and the height plays no
    // part; other painters use the same form for sideways shading.
    a.Fill(drum, a.Linear(cx - r, 0, Lighter(Stone, 0.1f), cx + r, 0, StoneDark));
    a.Fill(a.Ellipse(cx, baseY, r, r * 0.4f), StoneDark);
    a.Fill(a.Box(cx - r * 0.3f, baseY - height * 0.55f, r * 0.6f, height * 0.3f, r * 0.2f),
           Hex(0x3a3330));
    a.Edge(drum, r * 0.09f, Alpha(Outline, 0.7f));
    Path roof;
    roof.MoveTo(a.P(cx - r * 1.35f, top + r * 0.2f))
        .QuadTo(a.P(cx, top + r * 0.75f), a.P(cx + r * 1.35f, top + r * 0.2f))
        .LineTo(a.P(cx, top - r * 1.7f))
        .Close();
    a.Fill(roof,
           a.Linear(cx - r, top - r, Lighter(o.main, 0.25f), cx + r, top, Darker(o.main, 0.15f)));
    a.Edge(roof, r * 0.1f);
}

void Palisade(Art& a, float cx, float cy, float rx, float ry, float from, float to, int stakes,
              float stakeW, float stakeH) {
    for (int i = 0; i < stakes; ++i) {
        // Each stake stands in the middle of its share of the arc. With y downwards, angles from
        // pi to 2 pi are the far side of the ellipse. Nine stakes from 1.05 pi to 1.95 pi are 0.1
        // pi apart, the first at 1.1 pi and the last at 1.9 pi.
        const float t =
            from + (to - from) * (static_cast<float>(i) + 0.5f) / static_cast<float>(stakes);
        const float x = cx + std::cos(t) * rx, y = cy + std::sin(t) * ry;
        Path stake;
        stake.MoveTo(a.P(x - stakeW, y))
            .LineTo(a.P(x - stakeW, y - stakeH))
            .LineTo(a.P(x, y - stakeH - stakeW * 1.4f))
            .LineTo(a.P(x + stakeW, y - stakeH))
            .LineTo(a.P(x + stakeW, y))
            .Close();
        a.Fill(stake, a.Linear(x - stakeW, 0, Lighter(Wood, 0.15f), x + stakeW, 0, WoodDark));
        a.Edge(stake, stakeW * 0.25f, Alpha(Outline, 0.55f));
    }
}

void PaintCamp(Art& a, const OwnerLook& o, int slots) {
    // The camp is drawn from back to front: platform, palisade, turrets, tent. Each slot count has
    // its own layout, and a count other than 1 or 2 falls to the fort; the name parser only lets 1
    // to 3 through.
    if (slots == 1) {
        Platform(a, 0.5f, 0.74f, 0.36f, 0.15f, Stone);
        Tent(a, o, 0.5f, 0.74f, 0.27f, 0.48f, o.mark != Mark::Plain);
        return;
    }
    if (slots == 2) {
        Platform(a, 0.5f, 0.72f, 0.44f, 0.18f, Stone);
        Palisade(a, 0.5f, 0.7f, 0.4f, 0.15f, Pi * 1.05f, Pi * 1.95f, 9, 0.022f, 0.12f);
        Turret(a, o, 0.17f, 0.74f, 0.07f, 0.2f);
        Turret(a, o, 0.83f, 0.74f, 0.07f, 0.2f);
        Tent(a, o, 0.5f, 0.76f, 0.28f, 0.56f, o.mark != Mark::Plain);
        return;
    }
    // Three slots: a walled fort.
    Platform(a, 0.5f, 0.7f, 0.47f, 0.2f, Hex(0xbdb4a4));
    Palisade(a, 0.5f, 0.64f, 0.41f, 0.15f, Pi * 1.0f, Pi * 2.0f, 12, 0.02f, 0.1f);
    Turret(a, o, 0.5f, 0.42f, 0.065f, 0.17f);
    Turret(a, o, 0.12f, 0.74f, 0.08f, 0.24f);
    Turret(a, o, 0.88f, 0.74f, 0.08f, 0.24f);
    Tent(a, o, 0.5f, 0.74f, 0.25f, 0.52f, o.mark != Mark::Plain);
    // Front wall with battlements between the side turrets.
    Path front;
    front.MoveTo(a.P(0.14f, 0.76f))
        .QuadTo(a.P(0.5f, 1.0f), a.P(0.86f, 0.76f))
        .LineTo(a.P(0.86f, 0.7f))
        .QuadTo(a.P(0.5f, 0.93f), a.P(0.14f, 0.7f))
        .Close();
    a.Fill(front, a.Linear(0.14f, 0, Lighter(Stone, 0.12f), 0.86f, 0, StoneDark));
    a.Edge(front, 0.012f, Alpha(Outline, 0.7f));
    for (int i = 0; i < 7; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / 7.f;
        const float x = 0.14f + 0.72f * t;
        // This is the upper edge of the wall worked out again: for the curve 0.7, 0.93, 0.7 the
        // height at t is 0.7 + 0.23 * 2t(1 - t), 0.815 in the middle, and x runs evenly. If the
        // wall's curve changes, this line must change too.
        const float y = 0.7f + 0.23f * 2.f * t * (1 - t);
        const Path merlon = a.Box(x - 0.03f, y - 0.045f, 0.06f, 0.05f, 0.008f);
        a.Fill(merlon, Lighter(Stone, 0.08f));
        a.Edge(merlon, 0.008f, Alpha(Outline, 0.5f));
    }
}

void Tread(Art& a, float x, float y, float tw, float th) {
    const Path tread = a.Box(x, y, tw, th, tw * 0.45f);
    a.Fill(tread, Hex(0x2c3036));
    a.Clip(&tread);
    Path links;
    const int n = 7;
    for (int i = 0; i <= n; ++i) {
        const float yy = y + th * static_cast<float>(i) / static_cast<float>(n);
        links.AddRect({x * a.w, yy * a.h - a.L(0.008f), tw * a.w, a.L(0.016f)});
    }
    a.Fill(links, Hex(0x5a616b));
    a.Clip(nullptr);
    a.Edge(tread, 0.01f);
}

void PaintTank(Art& a, const OwnerLook& o, int slots) {
    // The scale is 0.93, 1.0 or 1.07 for one, two or three slots. The hull, treads and turret are
    // multiples of it, so they grow together.
    const float k = 0.86f + 0.07f * static_cast<float>(slots);  // size of the hull
    const float hw = 0.27f * k, hh = 0.3f * k, cy = 0.56f;
    a.Shadow(0.52f, cy + hh * 0.75f, hw * 1.5f, hh * 0.55f);
    const float tw = 0.1f * k;
    Tread(a, 0.5f - hw - tw * 0.7f, cy - hh * 0.95f, tw, hh * 1.9f);
    Tread(a, 0.5f + hw - tw * 0.3f, cy - hh * 0.95f, tw, hh * 1.9f);
    const Path hull = a.Box(0.5f - hw, cy - hh, 2 * hw, 2 * hh, 0.06f * k);
    a.Fill(hull, a.Linear(0.5f - hw, cy - hh, Lighter(o.main, 0.2f), 0.5f + hw, cy + hh,
                          Darker(o.main, 0.2f)));
    // Front armour plate with the owner's mark.
    const Path plate = a.Box(0.5f - hw * 0.86f, cy + hh * 0.2f, hw * 1.72f, hh * 0.74f, 0.03f);
    a.Fill(plate, Darker(o.main, 0.12f));
    a.Clip(&plate);
    PaintMark(a, o, 0.5f, cy + hh * 0.57f, hh * 0.66f, MarkInk(o));
    a.Clip(nullptr);
    a.Edge(plate, 0.008f, Alpha(Outline, 0.5f));
    Path rivets;
    for (float sx : {-1.f, 1.f}) {
        for (float sy : {-1.f, 1.f})
            rivets.AddCircle(a.P(0.5f + sx * hw * 0.82f, cy + sy * hh * 0.85f), a.L(0.014f));
    }
    a.Fill(rivets, Alpha(Lighter(o.light, 0.4f), 0.9f));
    a.Edge(hull, 0.018f);
    if (slots >= 2) {
        // Side skirts and exhausts.
        a.Fill(a.Box(0.5f - hw - 0.02f, cy - hh * 0.5f, 0.04f, hh * 1.1f, 0.015f),
               Darker(o.main, 0.3f));
        a.Fill(a.Box(0.5f + hw - 0.02f, cy - hh * 0.5f, 0.04f, hh * 1.1f, 0.015f),
               Darker(o.main, 0.3f));
        a.Fill(a.Circle(0.5f - hw * 0.6f, cy + hh * 1.02f, 0.025f), MetalDark);
        a.Fill(a.Circle(0.5f + hw * 0.6f, cy + hh * 1.02f, 0.025f), MetalDark);
    }
    // Turret and barrels, pointing up the field.
    const float tr = (0.15f + 0.02f * static_cast<float>(slots)) * k;
    const float ty = cy - hh * 0.3f;
    const int barrels = slots;
    const float spread = tr * 0.42f;
    for (int i = 0; i < barrels; ++i) {
        // Spreads the barrels evenly about the centre: one sits at 0.5, two at half a `spread` to
        // each side, three at -1, 0 and 1 times `spread`.
        const float bx =
            0.5f + (static_cast<float>(i) - static_cast<float>(barrels - 1) * 0.5f) * spread;
        const Path barrel =
            a.Box(bx - 0.022f, ty - tr - 0.2f * k, 0.044f, 0.2f * k + tr * 0.5f, 0.012f);
        a.Fill(barrel, a.Linear(bx - 0.02f, 0, Lighter(Metal, 0.2f), bx + 0.02f, 0, MetalDark));
        a.Edge(barrel, 0.01f);
        a.Fill(a.Box(bx - 0.03f, ty - tr - 0.2f * k, 0.06f, 0.035f, 0.01f), MetalDark);
    }
    const Path turret = a.Circle(0.5f, ty, tr);
    a.Fill(turret, a.Radial(0.46f, ty - tr * 0.35f, tr * 1.3f, Lighter(o.main, 0.4f),
                            Darker(o.main, 0.15f)));
    a.Clip(&turret);
    PaintMark(a, o, 0.5f, ty + tr * 0.05f, tr * 1.1f, MarkInk(o));
    a.Clip(nullptr);
    a.Fill(a.Circle(0.5f, ty, tr * 0.32f), Alpha(Darker(o.dark, 0.2f), 0.85f));
    a.Fill(a.Circle(0.47f, ty - tr * 0.05f, tr * 0.1f), Alpha(Lighter(o.light, 0.5f), 0.8f));
    a.Edge(turret, 0.016f);
    // The antenna carries the owner's flag; a neutral depot flies none.
    const float ax = 0.5f + hw * 0.78f, ay = cy - hh * 0.55f;
    // The pole is 0.22 tall, so its top meets the gold ball drawn for three slots below. A neutral
    // tank with three slots gets a bare rod of 0.2, which ends at the ball's lower edge.
    if (o.mark != Mark::Plain) {
        Flag(a, o, ax, ay, 0.22f);
    } else if (slots == 3) {
        a.Fill(a.Line({{ax, ay}, {ax, ay - 0.2f}}, 0.014f), MetalDark);
    }
    if (slots == 3) a.Fill(a.Circle(ax, ay - 0.22f, 0.02f), Gold);
}

void PaintTower(Art& a, const OwnerLook& o, int slots) {
    // The foot stays at 0.84 while the tower grows wider and taller with the slots: one slot gives
    // r = 0.195 and top = 0.42, three give 0.245 and 0.30.
    const float r = 0.17f + 0.025f * static_cast<float>(slots);
    const float base = 0.84f;
    const float top = 0.42f - 0.06f * static_cast<float>(slots - 1);
    a.Shadow(0.52f, base, r * 1.5f, r * 0.5f);
    // Footing.
    a.Fill(a.Ellipse(0.5f, base - 0.02f, r * 1.3f, r * 0.42f), StoneDark);
    a.Fill(a.Ellipse(0.5f, base - 0.05f, r * 1.3f, r * 0.42f),
           a.Linear(0.5f - r, 0, Lighter(Stone, 0.1f), 0.5f + r, 0, StoneDark));
    // Drum.
    Path drum;
    drum.MoveTo(a.P(0.5f - r, top))
        .LineTo(a.P(0.5f - r, base - 0.06f))
        .QuadTo(a.P(0.5f, base + r * 0.5f - 0.06f), a.P(0.5f + r, base - 0.06f))
        .LineTo(a.P(0.5f + r, top))
        .Close();
    a.Fill(drum,
           a.Linear(0.5f - r, 0, Lighter(Stone, 0.22f), 0.5f + r, 0, Darker(StoneDark, 0.1f)));
    a.Clip(&drum);
    Path bricks;
    // Rows are 0.055 apart and odd ones shift by half a brick. A brick is half of r wide, so four
    // joints cover the width of 2 r; what sticks out past the drum is cut by the clip.
    for (int row = 0; row < 8; ++row) {
        const float y = top + 0.06f + static_cast<float>(row) * 0.055f;
        bricks.AddStroke(std::vector<Vec2>{a.P(0.5f - r, y), a.P(0.5f + r, y)}, a.L(0.006f));
        for (int col = 0; col < 4; ++col) {
            const float x =
                0.5f - r + (static_cast<float>(col) + (row % 2 != 0 ? 0.5f : 0.f)) * r * 0.5f;
            bricks.AddStroke(std::vector<Vec2>{a.P(x, y), a.P(x, y + 0.055f)}, a.L(0.005f));
        }
    }
    a.Fill(bricks, Alpha(StoneDark, 0.55f));
    // Owner bands round the drum.
    for (int i = 0; i < slots; ++i) {
        const float y = top + 0.07f + static_cast<float>(i) * 0.1f;
        a.Fill(a.Box(0.5f - r, y, 2 * r, 0.035f),
               a.Linear(0.5f - r, 0, Lighter(o.main, 0.2f), 0.5f + r, 0, Darker(o.main, 0.2f)));
    }
    a.Clip(nullptr);
    a.Edge(drum, 0.014f);
    // The owner's banner on the front.
    const float by = top + 0.05f, bh = 0.22f + 0.03f * static_cast<float>(slots), bw = r * 0.62f;
    const Path banner = a.Poly({{0.5f - bw, by},
                                {0.5f + bw, by},
                                {0.5f + bw, by + bh},
                                {0.5f, by + bh + bw * 0.6f},
                                {0.5f - bw, by + bh}});
    const Color cloth = o.mark == Mark::Plain ? Hex(0xe9e9e4) : o.main;
    a.Fill(banner, a.Linear(0.5f, by, Lighter(cloth, 0.15f), 0.5f, by + bh, Darker(cloth, 0.15f)));
    a.Clip(&banner);
    PaintMark(a, o, 0.5f, by + bh * 0.5f, bw * 1.5f, MarkInk(o));
    a.Clip(nullptr);
    a.Edge(banner, 0.01f, Alpha(Outline, 0.7f));
    // Battlements.
    const Path rim = a.Ellipse(0.5f, top, r * 1.12f, r * 0.4f);
    a.Fill(rim,
           a.Linear(0.5f, top - r * 0.4f, Lighter(Stone, 0.25f), 0.5f, top + r * 0.4f, StoneDark));
    a.Fill(a.Ellipse(0.5f, top, r * 0.78f, r * 0.24f), Hex(0x4a4440));
    for (int i = 0; i < 7; ++i) {
        // The angles run from 0.08 pi to 0.92 pi. With y downwards their sine is positive, so the
        // merlons stand on the near rim, and the minus before the cosine sets them from left to
        // right.
        const float t = Pi * (0.08f + 0.84f * static_cast<float>(i) / 6.f);
        const float x = 0.5f - std::cos(t) * r * 0.98f, y = top + std::sin(t) * r * 0.33f;
        const Path merlon = a.Box(x - 0.026f, y - 0.05f, 0.052f, 0.055f, 0.008f);
        a.Fill(merlon, Lighter(Stone, 0.12f));
        a.Edge(merlon, 0.007f, Alpha(Outline, 0.6f));
    }
    a.Edge(rim, 0.01f, Alpha(Outline, 0.6f));
    if (o.mark != Mark::Plain) Flag(a, o, 0.5f + r * 0.95f, top - 0.02f, 0.2f);
    // Pylons and the storm crystal.
    const float cy = top - 0.09f - 0.02f * static_cast<float>(slots);
    if (slots >= 2) {
        for (float sx : {-1.f, 1.f}) {
            a.Fill(
                a.Line({{0.5f + sx * r * 0.6f, top}, {0.5f + sx * r * 0.45f, cy - 0.02f}}, 0.02f),
                MetalDark);
            a.Fill(a.Circle(0.5f + sx * r * 0.45f, cy - 0.02f, 0.022f),
                   slots == 3 ? Gold : Hex(0x9fe8ff));
        }
    }
    // The halo's outer colour is the same blue with alpha 0, so it fades out without turning dark
    // at the rim.
    a.Fill(a.Circle(0.5f, cy, 0.16f),
           a.Radial(0.5f, cy, 0.16f, Hex(0x9fe8ff, 0.55f), Hex(0x9fe8ff, 0.f)));
    const float cr = 0.07f + 0.012f * static_cast<float>(slots);
    const Path crystal = a.Poly({{0.5f, cy - cr * 1.45f},
                                 {0.5f + cr * 0.75f, cy},
                                 {0.5f, cy + cr * 1.1f},
                                 {0.5f - cr * 0.75f, cy}});
    a.Fill(crystal, a.Linear(0.5f - cr, cy - cr, Hex(0xffffff), 0.5f + cr, cy + cr, Hex(0x38b6f0)));
    a.Fill(a.Poly({{0.5f, cy - cr * 1.45f}, {0.5f + cr * 0.75f, cy}, {0.5f, cy + cr * 1.1f}}),
           Alpha(Hex(0x1677b8), 0.45f));
    a.Edge(crystal, 0.01f, Alpha(Hex(0x0e3d66), 0.8f));
}

// ---- troops -----------------------------------------------------------------------

// Screen angles (y down): 0 faces right, -pi/2 faces up the screen.
struct FacingLook {
    const char* name;
    float degrees;
};
// y grows downwards, so negative angles point up: "up" is -90, and "face_left" at 135 points down
// and to the left. The names are the last part of troop sprite names, and SpriteNames lists them
// from here.
constexpr FacingLook Facings[] = {{"right", 0},        {"back_right", -45}, {"up", -90},
                                  {"back_left", -135}, {"left", 180},       {"face_left", 135},
                                  {"down", 90},        {"face_right", 45}};

std::optional<float> FacingAngle(std::string_view facing) {
    for (const FacingLook& f : Facings) {
        if (facing == f.name) return f.degrees * engine::Deg2Rad;
    }
    return std::nullopt;
}

// Local troop coordinates: x along the facing, y to its right; centred on (0.5, 0.5).
struct Facing {
    float c, s;
    // Turns local coordinates by the facing. Facing up has c = 0 and s = -1, so At(0.3, 0.27) is
    // (0.77, 0.2): forward goes up the screen and the troop's right is the screen's right.
    Vec2 At(float fwd, float side) const {
        return {0.5f + fwd * c - side * s, 0.5f + fwd * s + side * c};
    }
};

// Body and helmet are drawn upright in the same place for each facing; only spear, hands, shield
// and eyes go through `f` and move with it. One painter thus serves the eight directions.
void PaintSoldier(Art& a, const OwnerLook& o, float angle) {
    const Facing f{std::cos(angle), std::sin(angle)};
    a.Shadow(0.52f, 0.64f, 0.3f, 0.16f, 0.55f);
    // Spear in the right hand, pointing the way he walks.
    const Vec2 butt = f.At(-0.2f, 0.27f), grip = f.At(0.3f, 0.27f);
    a.Fill(a.Line({butt, grip}, 0.055f), WoodDark);
    a.Fill(a.Poly({f.At(0.45f, 0.27f), f.At(0.3f, 0.2f), f.At(0.3f, 0.34f)}), Hex(0xeef3f8));
    a.Edge(a.Poly({f.At(0.45f, 0.27f), f.At(0.3f, 0.2f), f.At(0.3f, 0.34f)}), 0.02f,
           Alpha(Outline, 0.6f));
    // Round body in the owner's colour.
    const Path body = a.Circle(0.5f, 0.52f, 0.26f);
    a.Fill(body, a.Radial(0.42f, 0.42f, 0.38f, Lighter(o.main, 0.32f), Darker(o.main, 0.18f)));
    a.Edge(body, 0.05f);
    // Hands.
    for (float side : {-0.27f, 0.27f}) {
        // The right hand has the same side offset as the spear, 0.27, and is drawn later, so it
        // closes over the shaft.
        const Vec2 h = f.At(0.1f, side);
        const Path hand = a.Circle(h.x, h.y + 0.02f, 0.075f);
        a.Fill(hand, Hex(0xf5cfa6));
        a.Edge(hand, 0.03f);
    }
    // The shield on the left arm carries the owner's mark.
    const Vec2 sc = f.At(0.02f, -0.3f);
    const Path shield = ShieldShape(a, o.mark, {sc.x, sc.y + 0.02f}, 0.17f);
    a.Fill(shield, a.Radial(sc.x - 0.04f, sc.y - 0.03f, 0.2f, Lighter(o.main, 0.15f),
                            Darker(o.main, 0.25f)));
    a.Clip(&shield);
    PaintBadge(a, o, sc.x, sc.y + 0.02f, 0.3f);
    a.Clip(nullptr);
    a.Edge(shield, 0.04f);
    // Helmet on top; eyes unless he walks away from the viewer.
    const Path helmet = Path().AddEllipse(a.P(0.5f, 0.37f), a.L(0.17f), a.L(0.1f));
    a.Fill(helmet, a.Linear(0.4f, 0.3f, Lighter(Metal, 0.45f), 0.6f, 0.45f, MetalDark));
    a.Edge(helmet, 0.03f);
    // f.s is the downward part of the facing. It is about -0.71 or -1 for the three directions
    // that go up the screen, which get no eyes, and about 0 or more for the other five.
    if (f.s > -0.4f) {
        for (float side : {-0.085f, 0.085f}) {
            const Vec2 e = f.At(0.11f, side);
            const Vec2 c{e.x, e.y + 0.06f};
            a.Fill(a.Circle(c.x, c.y, 0.055f), Hex(0xffffff));
            a.Fill(a.Circle(c.x + f.c * 0.018f, c.y + f.s * 0.018f, 0.03f), Hex(0x1f1720));
        }
    }
}

void PaintMiniTank(Art& a, const OwnerLook& o, float angle) {
    const Facing f{std::cos(angle), std::sin(angle)};
    a.Shadow(0.52f, 0.58f, 0.32f, 0.2f, 0.5f);
    // Builds a rectangle in troop coordinates, f0 to f1 forward and s0 to s1 sideways. Its corners
    // go through `f.At`, so it turns with the tank.
    auto quad = [&](float f0, float f1, float s0, float s1) {
        return a.Poly({f.At(f0, s0), f.At(f1, s0), f.At(f1, s1), f.At(f0, s1)});
    };
    const Path treadL = quad(-0.27f, 0.27f, -0.26f, -0.14f),
               treadR = quad(-0.27f, 0.27f, 0.14f, 0.26f);
    a.Fill(treadL, Hex(0x2c3036));
    a.Fill(treadR, Hex(0x2c3036));
    const Path hull = quad(-0.25f, 0.25f, -0.18f, 0.18f);
    a.Fill(hull, a.Radial(0.42f, 0.4f, 0.4f, Lighter(o.main, 0.25f), Darker(o.main, 0.22f)));
    a.Edge(hull, 0.045f);
    a.Edge(treadL, 0.03f);
    a.Edge(treadR, 0.03f);
    // A pennant on the rear antenna, cut after the owner.
    {
        const Vec2 base = f.At(-0.2f, 0.12f);
        // The antenna's foot turns with the tank, but the pole goes straight up the screen, so the
        // pennant keeps its cut readable in each direction.
        a.Fill(a.Line({base, {base.x, base.y - 0.26f}}, 0.025f), MetalDark);
        const Path pennant = FlagCloth(a, o.mark, base.x, base.y - 0.26f, 0.24f);
        a.Fill(pennant, o.main);
        a.Edge(pennant, 0.02f, Alpha(Outline, 0.7f));
    }
    a.Clip(&hull);
    const Vec2 deck = f.At(-0.16f, 0);
    PaintBadge(a, o, deck.x, deck.y, 0.26f);
    a.Clip(nullptr);
    const Path barrel = quad(0.06f, 0.44f, -0.04f, 0.04f);
    a.Fill(barrel, MetalDark);
    a.Edge(barrel, 0.025f);
    const Vec2 tc = f.At(0.06f, 0);
    // The shape is placed by the facing but not turned by it, so the owner's outline looks the
    // same in each direction.
    const Path turret = ShieldShape(a, o.mark, tc, 0.15f);
    a.Fill(turret, a.Radial(tc.x - 0.04f, tc.y - 0.04f, 0.2f, Lighter(o.light, 0.2f), o.main));
    a.Clip(&turret);
    PaintBadge(a, o, tc.x, tc.y, 0.24f);
    a.Clip(nullptr);
    a.Edge(turret, 0.04f);
}

// ---- barriers -----------------------------------------------------------------------

void TreeCrown(Art& a, float x, float y, float r, std::uint32_t seed) {
    Hash hash(seed);
    const Color dark = Hex(0x2f6b2c), mid = Hex(0x4c9a3a), light = Hex(0x8fd162);
    Path crown;
    for (int i = 0; i < 7; ++i) {
        // Seven leaf clumps sit about 0.9 radian apart and shift by up to 0.2, so neighbours keep
        // their order; the circle added after the loop fills the middle. The seed decides the
        // shifts and sizes, so trees with different seeds get different crowns.
        const float t = 2 * Pi * static_cast<float>(i) / 7.f + hash.Range(-0.2f, 0.2f);
        crown.AddCircle(a.P(x + std::cos(t) * r * 0.55f, y + std::sin(t) * r * 0.5f),
                        a.L(r * hash.Range(0.48f, 0.56f)));
    }
    crown.AddCircle(a.P(x, y), a.L(r * 0.7f));
    // The rim goes on before the fill: the fill then hides the inner half of it and the lines
    // where clumps overlap, leaving one outline round the crown.
    a.Edge(crown, r * 0.14f, Alpha(Hex(0x173817), 0.95f));
    a.Fill(crown, a.Radial(x - r * 0.3f, y - r * 0.35f, r * 1.5f, mid, dark));
    Path highlights;
    for (int i = 0; i < 4; ++i) {
        const float t = Pi * (1.1f + 0.25f * static_cast<float>(i)) + hash.Range(-0.15f, 0.15f);
        highlights.AddCircle(a.P(x + std::cos(t) * r * 0.45f, y + std::sin(t) * r * 0.42f),
                             a.L(r * hash.Range(0.16f, 0.24f)));
    }
    a.Fill(highlights, Alpha(light, 0.75f));
    a.Fill(a.Circle(x - r * 0.3f, y - r * 0.38f, r * 0.09f), Alpha(Hex(0xe4f7b8), 0.8f));
}

void PaintTrees(Art& a, int count, bool shadow) {
    struct T {
        float x, y, r;
    };
    static const T one[] = {{0.5f, 0.45f, 0.34f}};
    static const T two[] = {{0.34f, 0.5f, 0.25f}, {0.64f, 0.4f, 0.27f}};
    static const T three[] = {{0.3f, 0.46f, 0.21f}, {0.7f, 0.44f, 0.22f}, {0.5f, 0.3f, 0.24f}};
    // Expects a count of 1, 2 or 3, as the barrier table passes; a larger one would read past the
    // end of the array.
    const T* trees = count == 1 ? one : count == 2 ? two : three;
    // The shadows of the whole group go down before the trunks and crowns, so none falls across a
    // neighbouring tree.
    for (int i = 0; i < count; ++i) {
        const T& t = trees[i];
        if (shadow) a.Shadow(t.x + t.r * 0.45f, t.y + t.r * 1.05f, t.r * 1.05f, t.r * 0.45f, 0.7f);
    }
    for (int i = 0; i < count; ++i) {
        const T& t = trees[i];
        const Path trunk =
            a.Box(t.x - t.r * 0.16f, t.y + t.r * 0.2f, t.r * 0.32f, t.r * 0.95f, t.r * 0.08f);
        a.Fill(trunk,
               a.Linear(t.x - t.r * 0.16f, 0, Hex(0x8a5a33), t.x + t.r * 0.16f, 0, Hex(0x4e311c)));
        a.Edge(trunk, t.r * 0.08f, Alpha(Outline, 0.7f));
    }
    // Back trees first so the front crowns overlap them.
    std::array<int, 3> order{0, 1, 2};
    // Only the first `count` indexes are sorted, by y, so the tree higher up the picture comes
    // first. Three trees have y 0.46, 0.44 and 0.30 and are painted in the order 2, 1, 0.
    std::sort(order.begin(), order.begin() + count,
              [&](int x, int y) { return trees[x].y < trees[y].y; });
    for (int k = 0; k < count; ++k) {
        const T& t = trees[order[static_cast<std::size_t>(k)]];
        // The seed uses the tree's index in its table and not its turn in the drawing order, so a
        // tree keeps its crown if the order changes: the three trees use 30, 31 and 32.
        TreeCrown(a, t.x, t.y, t.r,
                  static_cast<std::uint32_t>(count * 10 + order[static_cast<std::size_t>(k)]));
    }
}

void PaintWood(Art& a, bool shadow) {
    // Three logs in a pile, seen from the side: canvas is wide.
    if (shadow) a.Shadow(0.53f, 0.86f, 0.5f, 0.3f, 0.7f);
    struct LogPiece {
        float x0, x1, y, r;
    };
    const LogPiece logs[] = {
        {0.08f, 0.6f, 0.68f, 0.22f}, {0.4f, 0.92f, 0.68f, 0.22f}, {0.22f, 0.78f, 0.38f, 0.22f}};
    for (const LogPiece& l : logs) {
        const float ry = l.r;  // fractions of the height (the shorter side)
        // Works in pixels straight away, because the log's length follows the width and its
        // thickness the height, and the path calls take pixels.
        const Path body = Path().AddRoundedRect(
            {l.x0 * a.w, (l.y - ry) * a.h, (l.x1 - l.x0) * a.w, 2 * ry * a.h}, ry * a.h * 0.3f);
        a.Fill(body, a.Linear(0, l.y - ry, Hex(0xb07a45), 0, l.y + ry, Hex(0x6b4222)));
        a.Clip(&body);
        Path grain;
        for (int i = 0; i < 3; ++i) {
            const float gy = l.y - ry * 0.5f + static_cast<float>(i) * ry * 0.5f;
            grain.AddStroke(std::vector<Vec2>{a.P(l.x0 + 0.05f, gy), a.P(l.x1 - 0.12f, gy + 0.02f)},
                            a.h * 0.025f);
        }
        a.Fill(grain, Alpha(Hex(0x5a381d), 0.5f));
        a.Clip(nullptr);
        a.Edge(body, 0.035f, Alpha(Outline, 0.8f));
        // The cut end with its rings.
        const Vec2 end = a.P(l.x1 - 0.02f, l.y);
        const float er = ry * a.h * 0.95f;
        Path cut = Path().AddEllipse(end, er * 0.55f, er);
        a.Fill(cut, Paint::Radial(end, er, Hex(0xf0c98d), Hex(0xc48a4c)));
        // The rings are made as true circles round `end`. The transform below moves them to the
        // origin, narrows them to 0.55 across and moves them back, which fits them to the cut
        // ellipse without shifting them.
        Path rings = Path().AddRing(end, er * 0.62f, er * 0.5f);
        rings.AddRing(end, er * 0.28f, er * 0.2f);
        a.Fill(rings.Transform(engine::Affine::Translate(end)
                                   .After(engine::Affine::Scale(0.55f, 1.f))
                                   .After(engine::Affine::Translate(-end))),
               Alpha(Hex(0x9a6332), 0.7f));
        a.Edge(cut, 0.03f, Alpha(Outline, 0.8f));
    }
}

void PaintStone(Art& a, bool shadow) {
    if (shadow) a.Shadow(0.55f, 0.76f, 0.44f, 0.16f, 0.7f);
    const Path big = a.Poly({{0.16f, 0.7f},
                             {0.22f, 0.4f},
                             {0.42f, 0.24f},
                             {0.66f, 0.27f},
                             {0.82f, 0.45f},
                             {0.8f, 0.7f},
                             {0.55f, 0.8f},
                             {0.3f, 0.79f}});
    a.Fill(big, a.Linear(0.2f, 0.25f, Hex(0xc3c7cc), 0.8f, 0.8f, Hex(0x70757d)));
    // The light and the dark plane reuse corner points of the big outline and share the corners
    // (0.66, 0.27) and (0.52, 0.45), so they meet without a gap. Moving one of these points means
    // moving it in each polygon that has it.
    const Path facet =
        a.Poly({{0.22f, 0.4f}, {0.42f, 0.24f}, {0.66f, 0.27f}, {0.52f, 0.45f}, {0.33f, 0.5f}});
    a.Fill(facet, Alpha(Hex(0xe4e7ea), 0.7f));
    const Path side =
        a.Poly({{0.52f, 0.45f}, {0.66f, 0.27f}, {0.82f, 0.45f}, {0.8f, 0.7f}, {0.58f, 0.62f}});
    a.Fill(side, Alpha(Hex(0x5c6168), 0.45f));
    a.Fill(a.Line({{0.33f, 0.5f}, {0.4f, 0.62f}, {0.36f, 0.7f}}, 0.015f),
           Alpha(Hex(0x4a4f56), 0.6f));
    a.Edge(big, 0.03f);
    const Path small =
        a.Poly({{0.68f, 0.86f}, {0.72f, 0.72f}, {0.84f, 0.68f}, {0.92f, 0.78f}, {0.88f, 0.88f}});
    a.Fill(small, a.Linear(0.7f, 0.68f, Hex(0xb8bcc2), 0.9f, 0.9f, Hex(0x6a6f77)));
    a.Edge(small, 0.025f);
    a.Fill(a.Circle(0.35f, 0.36f, 0.03f), Alpha(Hex(0xffffff), 0.5f));
}

// ---- markers and effects ----------------------------------------------------------

void PaintSlot(Art& a, bool used) {
    if (used) {
        a.Fill(a.Circle(0.5f, 0.5f, 0.36f),
               a.Radial(0.45f, 0.42f, 0.4f, Hex(0x8a8f96), Hex(0x4a4e55)));
        a.Fill(a.Ring(0.5f, 0.5f, 0.4f, 0.34f), Alpha(Hex(0x1c1f24), 0.85f));
        return;
    }
    a.Fill(a.Circle(0.5f, 0.5f, 0.47f), Alpha(Hex(0x10202a), 0.55f));
    a.Fill(a.Circle(0.5f, 0.5f, 0.38f),
           a.Radial(0.42f, 0.38f, 0.45f, Hex(0xffffff), Hex(0xd7ecff)));
}

void PaintBorn(Art& a) {
    a.Fill(a.Ring(0.5f, 0.5f, 0.47f, 0.3f),
           a.Radial(0.5f, 0.5f, 0.47f, Hex(0xfff3b0, 0.f), Hex(0xffe066, 0.f)));
    for (int i = 0; i < 6; ++i) {
        const float ro = 0.47f - 0.02f * static_cast<float>(i),
                    ri = 0.3f + 0.02f * static_cast<float>(i);
        a.Fill(a.Ring(0.5f, 0.5f, ro, ri), Hex(0xffe27a, 0.08f));
    }
    a.Fill(a.Ring(0.5f, 0.5f, 0.405f, 0.385f), Hex(0xfff7d1, 0.85f));
    Hash hash(7);
    for (int i = 0; i < 10; ++i) {
        const float t = 2 * Pi * static_cast<float>(i) / 10.f + hash.Range(-0.1f, 0.1f);
        const float rr = hash.Range(0.36f, 0.46f);
        const float x = 0.5f + std::cos(t) * rr, y = 0.5f + std::sin(t) * rr;
        a.Fill(a.StarAt(x, y, 0.035f, 0.01f, 4, hash.Range(0.f, 0.5f)), Hex(0xffffff, 0.95f));
    }
}

void PaintRange(Art& a) {
    a.Fill(a.Circle(0.5f, 0.5f, 0.49f),
           a.Radial(0.5f, 0.5f, 0.49f, Hex(0xbfe9ff, 0.03f), Hex(0xbfe9ff, 0.13f)));
    Path dashes;
    const int n = 48;
    const float r = 0.485f;
    for (int i = 0; i < n; ++i) {
        const float t0 = 2 * Pi * static_cast<float>(i) / static_cast<float>(n);
        // Each of the 48 sectors is 7.5 degrees wide and the dash takes 0.55 of it, about 4.1
        // degrees, leaving the rest as a gap. Five points per dash let it follow the circle.
        const float t1 = t0 + 2 * Pi / static_cast<float>(n) * 0.55f;
        std::vector<Vec2> arc;
        for (int k = 0; k <= 4; ++k) {
            const float t = t0 + (t1 - t0) * static_cast<float>(k) / 4.f;
            arc.push_back(a.P(0.5f + std::cos(t) * r, 0.5f + std::sin(t) * r));
        }
        // The width never goes below 1.5 pixels. The limit takes over when the shorter side is
        // under 187.5 pixels, as 187.5 * 0.008 = 1.5, and keeps the dashes visible on small
        // canvases.
        dashes.AddStroke(arc, std::max(a.L(0.008f), 1.5f));
    }
    a.Fill(dashes, Hex(0xe8f7ff, 0.55f));
}

// Three discs from the outside in: halo, core and a white centre. The outer two fade to their own
// colour at alpha 0. Eight named sprites come from this painter; frost_low and frost_high even
// pass equal colours and differ in the size ActorTemplates gives them.
void PaintGlow(Art& a, Color core, Color halo) {
    a.Fill(a.Circle(0.5f, 0.5f, 0.5f),
           a.Radial(0.5f, 0.5f, 0.5f, Alpha(halo, 0.7f), Alpha(halo, 0.f)));
    a.Fill(a.Circle(0.5f, 0.5f, 0.24f), a.Radial(0.5f, 0.5f, 0.24f, core, Alpha(core, 0.f)));
    a.Fill(a.Circle(0.5f, 0.5f, 0.1f), Hex(0xffffff));
}

void PaintFlash(Art& a) {
    a.Fill(a.Circle(0.5f, 0.5f, 0.5f),
           a.Radial(0.5f, 0.5f, 0.5f, Hex(0xe6f8ff, 0.8f), Hex(0x6fd3ff, 0.f)));
    a.Fill(a.StarAt(0.5f, 0.5f, 0.48f, 0.1f, 8),
           a.Radial(0.5f, 0.5f, 0.48f, Hex(0xffffff), Hex(0x9fe8ff, 0.1f)));
    a.Fill(a.StarAt(0.5f, 0.5f, 0.3f, 0.08f, 8, Pi / 8), Hex(0xfffbe0, 0.9f));
    a.Fill(a.Circle(0.5f, 0.5f, 0.1f), Hex(0xffffff));
}

void PaintBattlefield(Art& a) {
    const Color top = Hex(0x5fae4b), bottom = Hex(0x3f8a3a);
    a.Fill(Path().AddRect({0, 0, a.w, a.h}), a.Linear(0.5f, 0.f, top, 0.5f, 1.f, bottom));
    // Broad patches of lighter and darker grass.
    Hash hash(2024);
    for (int i = 0; i < 26; ++i) {
        const float x = hash.Next(), y = hash.Next();
        const float rx = hash.Range(0.06f, 0.16f), ry = rx * hash.Range(0.5f, 0.8f);
        const bool light = hash.Next() > 0.5f;
        const Color c = light ? Hex(0x8fd36a, 0.12f) : Hex(0x2e6e2c, 0.12f);
        // Three ellipses of 1, 0.75 and 0.5 of the size soften the patch: its middle is covered
        // three times and its rim once. Both radii use the width, so the canvas's height does not
        // stretch them.
        for (int k = 0; k < 3; ++k) {
            const float f = 1.f - 0.25f * static_cast<float>(k);
            a.Fill(Path().AddEllipse(a.P(x, y), rx * a.w * f, ry * a.w * f), c);
        }
    }
    // A checker of mown stripes gives the field some depth.
    Path stripes;
    // Eight of sixteen bands, the even ones. On a 3:4 canvas, the shape Aspect gives for the
    // battlefield, a band is one map unit high: 1600 / 16 = 100 pixels, the same as 1200 / 12 for
    // `u`.
    for (int i = 0; i < 16; i += 2)
        stripes.AddRect({0, static_cast<float>(i) / 16.f * a.h, a.w, a.h / 16.f});
    a.Fill(stripes, Hex(0xffffff, 0.035f));
    // Tufts, flowers and pebbles.
    Path tufts, petals, pebbles;
    const float u = a.w / 12.f;  // one map unit
    for (int i = 0; i < 420; ++i) {
        const Vec2 p{hash.Next() * a.w, hash.Next() * a.h};
        const float sz = u * hash.Range(0.05f, 0.09f);
        const std::vector<Vec2> blade1{{p.x - sz * 0.6f, p.y - sz}, {p.x, p.y}};
        const std::vector<Vec2> blade2{{p.x, p.y - sz * 1.2f}, {p.x, p.y}};
        const std::vector<Vec2> blade3{{p.x + sz * 0.6f, p.y - sz}, {p.x, p.y}};
        tufts.AddStroke(blade1, u * 0.014f)
            .AddStroke(blade2, u * 0.014f)
            .AddStroke(blade3, u * 0.014f);
    }
    a.Fill(tufts, Hex(0x2c6a2a, 0.45f));
    for (int i = 0; i < 70; ++i) {
        const Vec2 p{hash.Next() * a.w, hash.Next() * a.h};
        const float r = u * hash.Range(0.025f, 0.04f);
        for (int k = 0; k < 5; ++k) {
            // Five petals at distance r with radius 0.6 r: neighbouring centres are about 1.18 r
            // apart and two radii add up to 1.2 r, so the petals just touch.
            const float t = 2 * Pi * static_cast<float>(k) / 5.f;
            petals.AddCircle({p.x + std::cos(t) * r, p.y + std::sin(t) * r}, r * 0.6f);
        }
    }
    a.Fill(petals, Hex(0xfdf6e3, 0.75f));
    for (int i = 0; i < 40; ++i) {
        const Vec2 p{hash.Next() * a.w, hash.Next() * a.h};
        pebbles.AddEllipse(p, u * hash.Range(0.03f, 0.06f), u * hash.Range(0.02f, 0.04f));
    }
    a.Fill(pebbles, Hex(0xc8c2b0, 0.6f));
    // Soft darkening towards the edges.
    const float cx = a.w / 2, cy = a.h / 2;
    Path all = Path().AddRect({0, 0, a.w, a.h});
    // The radius is half the diagonal, so the full darkness of 0.35 is reached only in the
    // corners; on 1200 x 1600 it is 1000 pixels, against 600 to the side edge.
    a.Fill(all, Paint::Radial({cx, cy}, std::sqrt(cx * cx + cy * cy), Hex(0x000000, 0.f),
                              Hex(0x0a200a, 0.35f)));
}

void PaintTrail(Art& a) {
    a.Fill(a.Circle(0.5f, 0.5f, 0.5f),
           a.Radial(0.5f, 0.5f, 0.5f, Hex(0xdff3ff, 0.85f), Hex(0x7cc8ff, 0.f)));
    a.Fill(a.Circle(0.5f, 0.5f, 0.2f), Hex(0xffffff, 0.95f));
}

// ---- interface icons ------------------------------------------------------------------

// Icons sit on buttons of every colour: a soft drop shadow and a dark rim keep them
// readable on light and dark alike. They live in the centred square (Art::Square).
const Color IconInk = Hex(0x1d1a24, 0.85f);
const Color IconWhite = Hex(0xffffff);
const Color IconGrey = Hex(0xd3d9e1);

// Unit vector for an angle with y downwards: Dir(0) points right and Dir(-pi / 2) up, and growing
// angles turn clockwise on the screen.
Vec2 Dir(float t) {
    return {std::cos(t), std::sin(t)};
}

// Points on a circle from angle t0 to t1 (radians, turning towards +y), in fractions.
std::vector<Vec2> ArcPoints(const Art& a, Vec2 c, float r, float t0, float t1, int n = 40) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= n; ++i) {
        const float t = t0 + (t1 - t0) * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back(a.P(c + Dir(t) * r));
    }
    return pts;
}

// A contour wound against the others, so it cuts a hole where it lies.
void AddHole(Path& p, std::vector<Vec2> pts) {
    // Sums the cross products round the loop, j starting at the last point, which gives twice the
    // signed area. The play sign in PaintVideo gives about +0.077 in fractions, so its points are
    // reversed; a list that is already negative is left alone. The list must not be empty, since
    // pts[0] is read.
    float area = 0;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        area += Vec2::Cross(pts[j], pts[i]);
    if (area > 0) std::reverse(pts.begin(), pts.end());
    p.MoveTo(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) p.LineTo(pts[i]);
    p.Close();
}

// Shadow and rim under an icon's silhouette; the body is filled over them, so only
// the outer half of the rim shows and overlapping pieces show no seams.
void IconBase(Art& a, const Path& shape, float rim = 0.05f, Color ink = IconInk) {
    // Works on a copy, so the caller's shape stays where it is. Callers run this before they fill
    // the body. The shadow sits 0.03 lower, and its three edges of falling width overlap near the
    // shape, so it fades outwards.
    Path shadow = shape;
    shadow.Transform(engine::Affine::Translate({0, a.L(0.03f)}));
    for (float k : {2.6f, 1.8f, 1.f}) a.Edge(shadow, rim * k, Hex(0x000000, 0.09f));
    a.Fill(shadow, Hex(0x000000, 0.22f));
    a.Edge(shape, rim, ink);
}

Paint WhiteBody(const Art& a, float top, float bottom) {
    return a.Linear(0.5f, top, IconWhite, 0.5f, bottom, IconGrey);
}

void PaintCoin(Art& a) {
    const float cx = 0.5f, cy = 0.5f, r = 0.4f;
    const Path disc = a.Circle(cx, cy, r);
    IconBase(a, disc);
    a.Fill(disc,
           a.Linear(cx - r * 0.5f, cy - r, Hex(0xffe68c), cx + r * 0.5f, cy + r, Hex(0xc27e0c)));
    // The face is lit from below, so it reads as sunk inside the raised rim.
    const Path face = a.Circle(cx, cy, r * 0.76f);
    a.Fill(face, a.Linear(cx, cy - r, Hex(0xe8a21a), cx, cy + r, Hex(0xffd452)));
    a.Fill(a.Ring(cx, cy, r * 0.8f, r * 0.74f), Alpha(Hex(0x8f5606), 0.75f));
    // Embossed star: dark lower edge, light upper edge, then the star itself.
    const float sy = cy + 0.018f, so = 0.2f, si = 0.088f;
    a.Fill(a.StarAt(cx + 0.01f, sy + 0.018f, so, si), Alpha(Hex(0x8a5206), 0.75f));
    a.Fill(a.StarAt(cx - 0.008f, sy - 0.01f, so, si), Hex(0xfff4c2));
    a.Fill(a.StarAt(cx, sy, so, si),
           a.Linear(cx, sy - so, Hex(0xffe680), cx, sy + so, Hex(0xf5b324)));
    // Shine on the rim.
    a.Fill(Path().AddStroke(ArcPoints(a, {cx, cy}, r * 0.88f, Pi * 1.05f, Pi * 1.45f, 12),
                            a.L(0.035f)),
           Hex(0xffffff, 0.75f));
}

void PaintGear(Art& a) {
    const Vec2 c{0.5f, 0.5f};
    const int teeth = 8;
    const float tip = 0.42f, root = 0.3f, hole = 0.12f;
    // The ring reaches 0.02 past the radius where the teeth begin, so teeth and ring overlap and
    // no gap opens between them. The hole belongs to the ring's own path, so the body fill leaves
    // it open.
    Path gear = a.Ring(c.x, c.y, root + 0.02f, hole);
    for (int i = 0; i < teeth; ++i) {
        const float t = 2 * Pi * static_cast<float>(i) / static_cast<float>(teeth);
        const std::vector<Vec2> tooth{a.P(c + Dir(t - 0.24f) * root), a.P(c + Dir(t - 0.15f) * tip),
                                      a.P(c + Dir(t + 0.15f) * tip),
                                      a.P(c + Dir(t + 0.24f) * root)};
        gear.AddPolygon(tooth);
    }
    IconBase(a, gear);
    a.Fill(gear, WhiteBody(a, c.y - tip, c.y + tip));
    // A groove round the hub gives it a machined look.
    a.Fill(a.Ring(c.x, c.y, 0.225f, 0.2f), Alpha(Hex(0x8d96a3), 0.55f));
}

void PaintRestart(Art& a) {
    const Vec2 c{0.5f, 0.53f};
    const float r = 0.27f, width = 0.11f;
    // Clockwise from the upper right round to the top, where the head points on.
    const float t0 = -0.4f, t1 = Pi * 1.5f;
    Path arrow = Path().AddStroke(ArcPoints(a, c, r, t0, t1 - 0.05f), a.L(width));
    // At t1 = 1.5 pi the arc ends at the top, (0.5, 0.26). `along` is the direction of travel, (1,
    // 0), and `out` points away from the centre, (0, -1). The head then has its corners at (0.47,
    // 0.12), (0.66, 0.26) and (0.47, 0.40).
    const Vec2 end = c + Dir(t1) * r, along{-std::sin(t1), std::cos(t1)}, out = Dir(t1);
    const Vec2 base = end - along * 0.03f;
    arrow.AddPolygon(std::vector<Vec2>{a.P(base + out * 0.14f), a.P(base + along * 0.19f),
                                       a.P(base - out * 0.14f)});
    IconBase(a, arrow);
    a.Fill(arrow, WhiteBody(a, c.y - r - 0.14f, c.y + r));
}

void PaintLock(Art& a) {
    const Vec2 hoop{0.5f, 0.33f};
    const float hr = 0.17f, bar = 0.09f;
    // A single line goes up the left leg, round the top from pi to 2 pi and down the right leg.
    // Both legs end at 0.52, below the body's top at 0.43, so the body painted later hides their
    // ends.
    std::vector<Vec2> shackle{a.P(hoop.x - hr, 0.52f)};
    for (Vec2 p : ArcPoints(a, hoop, hr, Pi, 2 * Pi, 24)) shackle.push_back(p);
    shackle.push_back(a.P(hoop.x + hr, 0.52f));
    const Path hoopPath = Path().AddStroke(shackle, a.L(bar));
    const Path body = a.Box(0.18f, 0.43f, 0.64f, 0.47f, 0.1f);
    Path whole = hoopPath;
    whole.AddPath(body);
    IconBase(a, whole);
    a.Fill(hoopPath, a.Linear(hoop.x - hr, 0, Hex(0xf2f4f7), hoop.x + hr, 0, Hex(0xa5aeba)));
    a.Fill(body, WhiteBody(a, 0.43f, 0.9f));
    a.Edge(body, 0.02f, Alpha(IconInk, 0.5f));
    // Keyhole.
    Path key = a.Circle(0.5f, 0.6f, 0.06f);
    key.AddPolygon(std::vector<Vec2>{a.P(0.47f, 0.62f), a.P(0.53f, 0.62f), a.P(0.55f, 0.77f),
                                     a.P(0.45f, 0.77f)});
    a.Fill(key, Hex(0x363b46));
}

void PaintBomb(Art& a) {
    const Vec2 c{0.44f, 0.58f};
    const float r = 0.31f;
    const Vec2 up = Dir(-Pi / 4), side = Dir(Pi / 4);
    const Path ball = a.Circle(c.x, c.y, r);
    // The cap where the fuse goes in, square to the ball's surface.
    const Vec2 capAt = c + up * (r + 0.02f);
    Path cap;
    for (Vec2 q : {capAt - up * 0.06f - side * 0.085f, capAt + up * 0.05f - side * 0.075f,
                   capAt + up * 0.05f + side * 0.075f, capAt - up * 0.06f + side * 0.085f})
        cap.LineTo(a.P(q));
    cap.Close();
    const Vec2 spark{0.79f, 0.18f};
    std::vector<Vec2> fuse;
    const Vec2 f0 = capAt + up * 0.04f, f1{0.66f, 0.16f};
    for (int i = 0; i <= 16; ++i) {
        const float t = static_cast<float>(i) / 16.f;
        // A quadratic curve written out: it starts inside the cap at f0, bends towards f1 and ends
        // at the spark, in 16 steps. At t = 0.5 the weights are 0.25, 0.5 and 0.25.
        fuse.push_back(a.P(f0 * ((1 - t) * (1 - t)) + f1 * (2 * t * (1 - t)) + spark * (t * t)));
    }
    const Path fusePath = Path().AddStroke(fuse, a.L(0.045f));
    Path whole = ball;
    whole.AddPath(cap).AddPath(fusePath);
    IconBase(a, whole);
    a.Fill(fusePath, Hex(0xd8b27c));
    a.Fill(cap, a.Linear(capAt.x - 0.08f, capAt.y, Hex(0x9aa3b0), capAt.x + 0.08f, capAt.y,
                         Hex(0x3e444d)));
    a.Fill(ball, a.Radial(c.x - 0.11f, c.y - 0.12f, r * 1.45f, Hex(0x5d6472), Hex(0x0b0c10)));
    a.Fill(a.Ellipse(c.x - 0.12f, c.y - 0.13f, 0.085f, 0.045f, -0.75f), Hex(0xffffff, 0.55f));
    a.Fill(a.Circle(c.x - 0.17f, c.y - 0.03f, 0.02f), Hex(0xffffff, 0.35f));
    // The lit end: a warm glow, a ragged flame and a white-hot core.
    a.Fill(a.Circle(spark.x, spark.y, 0.12f),
           a.Radial(spark.x, spark.y, 0.12f, Hex(0xffd23a, 0.9f), Hex(0xff7a00, 0.f)));
    a.Fill(a.StarAt(spark.x, spark.y, 0.11f, 0.045f, 8), Hex(0xff8f1f));
    a.Edge(a.StarAt(spark.x, spark.y, 0.11f, 0.045f, 8), 0.015f, Alpha(Hex(0x8a2c00), 0.6f));
    a.Fill(a.StarAt(spark.x, spark.y, 0.075f, 0.03f, 4, Pi / 4), Hex(0xfff27a));
    a.Fill(a.Circle(spark.x, spark.y, 0.025f), IconWhite);
}

void PaintIntensify(Art& a) {
    // y0 is the tip of the chevron, whose lowest points are 0.47 further down: 0.11 gives 0.58 and
    // 0.42 gives 0.89. The gradients below end at these same values.
    auto chevron = [&](float y0) {
        return a.Poly({{0.5f, y0},
                       {0.87f, y0 + 0.3f},
                       {0.87f, y0 + 0.47f},
                       {0.5f, y0 + 0.17f},
                       {0.13f, y0 + 0.47f},
                       {0.13f, y0 + 0.3f}});
    };
    const Path top = chevron(0.11f), low = chevron(0.42f);
    Path both = top;
    both.AddPath(low);
    IconBase(a, both);
    a.Fill(low, a.Linear(0.5f, 0.42f, Hex(0xffc23a), 0.5f, 0.89f, Hex(0xff6d12)));
    a.Fill(top, a.Linear(0.5f, 0.11f, Hex(0xfff38a), 0.5f, 0.58f, Hex(0xffa21f)));
    // A glint along each upper edge.
    for (float y0 : {0.11f, 0.42f})
        a.Fill(a.Line({{0.2f, y0 + 0.31f}, {0.5f, y0 + 0.06f}, {0.8f, y0 + 0.31f}}, 0.03f),
               Hex(0xffffff, 0.45f));
}

void PaintSnowflake(Art& a) {
    const Vec2 c{0.5f, 0.5f};
    const float R = 0.41f;
    Path arms;
    for (int i = 0; i < 6; ++i) {
        const float t = -Pi / 2 + Pi / 3 * static_cast<float>(i);
        arms.AddStroke(std::vector<Vec2>{a.P(c), a.P(c + Dir(t) * R)}, a.L(0.08f));
        // Each pair is a place along the arm and a twig length: long twigs half way out and short
        // ones at 0.78. The three points make a V that opens outwards with its corner on the arm.
        for (auto [at, len] : {std::pair{0.5f, 0.17f}, std::pair{0.78f, 0.1f}}) {
            const Vec2 b = c + Dir(t) * (R * at);
            arms.AddStroke(std::vector<Vec2>{a.P(b + Dir(t - 0.85f) * len), a.P(b),
                                             a.P(b + Dir(t + 0.85f) * len)},
                           a.L(0.065f));
        }
    }
    std::vector<Vec2> hex;
    for (int i = 0; i < 6; ++i)
        hex.push_back(a.P(c + Dir(-Pi / 2 + Pi / 3 * static_cast<float>(i)) * 0.13f));
    arms.AddPolygon(hex);
    IconBase(a, arms, 0.05f, Hex(0x0e2f52, 0.9f));
    a.Fill(arms, a.Radial(c.x, c.y, R, Hex(0xf4fbff), Hex(0x6cc6ff)));
    std::vector<Vec2> inner;
    for (int i = 0; i < 6; ++i)
        inner.push_back(a.P(c + Dir(-Pi / 2 + Pi / 3 * static_cast<float>(i)) * 0.065f));
    a.Fill(Path().AddPolygon(inner), Hex(0xa8e0ff));
}

void PaintGuideHand(Art& a) {
    // Drawn upright, then leant so the fingertip leads towards the upper left.
    const Vec2 pivot = a.P(0.5f, 0.5f);
    // Moves the centre to the origin, turns by -0.2 radian and moves it back, so the hand leans
    // about the middle of the icon. With y downwards a negative angle leans the top to the left.
    const engine::Affine lean = engine::Affine::Translate(pivot)
                                    .After(engine::Affine::Rotate(-0.2f))
                                    .After(engine::Affine::Translate(-pivot));
    auto turn = [&](Path p) { return p.Transform(lean); };
    const Path finger = turn(a.Box(0.4f, 0.07f, 0.15f, 0.5f, 0.075f));
    const Path knuckles[] = {turn(a.Box(0.53f, 0.37f, 0.13f, 0.24f, 0.065f)),
                             turn(a.Box(0.635f, 0.41f, 0.12f, 0.22f, 0.06f)),
                             turn(a.Box(0.725f, 0.46f, 0.1f, 0.19f, 0.05f))};
    const Path palm = turn(a.Box(0.3f, 0.46f, 0.5f, 0.34f, 0.14f));
    const Path thumb = turn(a.Ellipse(0.31f, 0.6f, 0.065f, 0.14f, -0.55f));
    const Path cuff = turn(a.Box(0.37f, 0.77f, 0.38f, 0.15f, 0.035f));
    Path whole = finger;
    for (const Path& k : knuckles) whole.AddPath(k);
    whole.AddPath(palm).AddPath(thumb).AddPath(cuff);
    IconBase(a, whole, 0.055f);
    // One gradient in canvas coordinates serves palm, thumb, knuckles and finger, so the separate
    // pieces shade as one hand.
    const Paint skin = WhiteBody(a, 0.07f, 0.8f);
    a.Fill(cuff, a.Linear(0.37f, 0, Hex(0xc2cad6), 0.75f, 0, Hex(0x8f9aab)));
    a.Fill(palm, skin);
    a.Fill(thumb, skin);
    a.Edge(thumb, 0.02f, Alpha(IconInk, 0.45f));
    for (const Path& k : knuckles) {
        a.Fill(k, skin);
        a.Edge(k, 0.02f, Alpha(IconInk, 0.45f));
    }
    a.Fill(finger, skin);
    a.Edge(finger, 0.02f, Alpha(IconInk, 0.45f));
    // Nail at the tip, so the finger reads as pointing away.
    a.Fill(turn(a.Box(0.435f, 0.1f, 0.08f, 0.1f, 0.035f)), Hex(0xe9edf2));
    a.Edge(turn(a.Box(0.435f, 0.1f, 0.08f, 0.1f, 0.035f)), 0.014f, Alpha(IconInk, 0.3f));
}

void PaintVideo(Art& a) {
    Path screen = a.Box(0.1f, 0.21f, 0.8f, 0.58f, 0.14f);
    // The play sign is cut out, so the button's own colour shows through it.
    AddHole(screen, {a.P(0.42f, 0.34f), a.P(0.66f, 0.5f), a.P(0.42f, 0.66f)});
    // Runs after the hole is cut: Edge follows each contour, so the rim also goes round the play
    // sign.
    IconBase(a, screen);
    a.Fill(screen, WhiteBody(a, 0.21f, 0.79f));
}

void PaintGoldStar(Art& a) {
    const Vec2 c{0.5f, 0.535f};
    const float ro = 0.44f, ri = 0.2f;
    const Path star = a.StarAt(c.x, c.y, ro, ri);
    IconBase(a, star, 0.055f);
    a.Fill(star, a.Linear(c.x, c.y - ro, Hex(0xffe566), c.x, c.y + ro, Hex(0xf09c12)));
    // Facets: each point has a lit and a shaded side.
    Path lit, shade;
    for (int k = 0; k < 5; ++k) {
        // The tips start straight up and are 72 degrees apart, and the notches lie 36 degrees to
        // each side. Centre, tip and notch make a triangle, the left ones lit and the right ones
        // shaded. They must use the same ro and ri as the star.
        const float t = -Pi / 2 + 2 * Pi * static_cast<float>(k) / 5.f;
        const Vec2 tip = c + Dir(t) * ro;
        const std::vector<Vec2> left{a.P(c), a.P(tip), a.P(c + Dir(t - Pi / 5) * ri)};
        const std::vector<Vec2> right{a.P(c), a.P(tip), a.P(c + Dir(t + Pi / 5) * ri)};
        lit.AddPolygon(left);
        shade.AddPolygon(right);
    }
    a.Fill(lit, Hex(0xfff7c8, 0.32f));
    a.Fill(shade, Hex(0xa85a00, 0.22f));
    a.Fill(a.Ellipse(c.x - 0.1f, c.y - 0.1f, 0.05f, 0.03f, -0.6f), Hex(0xffffff, 0.7f));
}

// The treasure chest: oak planks in gold-bound frames, lit from the upper left.
// `top` is where the lid meets the body; everything scales with `k` about (cx, cy).
struct ChestFrame {
    float cx = 0.5f, cy = 0.5f, k = 1.f;
    // Scales about (0.5, 0.5) and moves that point to (cx, cy). With the open chest's 0.5, 0.54
    // and 0.92, At(0.5, 0.45) is (0.5, 0.494). Only positions are scaled here; lengths have to be
    // multiplied by k separately, as ChestBox does.
    Vec2 At(float x, float y) const { return {cx + (x - 0.5f) * k, cy + (y - 0.5f) * k}; }
};

const Color ChestWood = Hex(0xa8642c);
const Color ChestWoodDark = Hex(0x6b3a17);
const Color ChestGold = Hex(0xffcf4a);
const Color ChestGoldDark = Hex(0xb9780c);

Path ChestBox(const Art& a, const ChestFrame& f, float x, float y, float w, float h, float r) {
    const Vec2 p = f.At(x, y);
    return a.Box(p.x, p.y, w * f.k, h * f.k, r * f.k);
}

void ChestBody(Art& a, const ChestFrame& f) {
    const Path body = ChestBox(a, f, 0.13f, 0.47f, 0.74f, 0.4f, 0.05f);
    const Vec2 t = f.At(0.5f, 0.47f), b = f.At(0.5f, 0.87f);
    a.Fill(body, a.Linear(t.x, t.y, ChestWood, b.x, b.y, ChestWoodDark));
    // Plank seams.
    for (float y : {0.6f, 0.73f}) {
        const Vec2 l = f.At(0.15f, y), r = f.At(0.85f, y);
        a.Fill(a.Line({l, r}, 0.012f * f.k), Alpha(Hex(0x3d1e08), 0.55f));
    }
    // Gold corner straps and the rim under the lid.
    for (float x : {0.2f, 0.73f}) {
        const Path strap = ChestBox(a, f, x, 0.47f, 0.07f, 0.4f, 0.012f);
        const Vec2 l = f.At(x, 0), r = f.At(x + 0.07f, 0);
        a.Fill(strap, a.Linear(l.x, 0, ChestGold, r.x, 0, ChestGoldDark));
        a.Edge(strap, 0.01f * f.k, Alpha(Hex(0x5a3300), 0.6f));
    }
    a.Edge(body, 0.014f * f.k, Alpha(Hex(0x3d1e08), 0.8f));
}

void ChestLock(Art& a, const ChestFrame& f) {
    // The plate spans 0.43 to 0.60 and so lies over both the lid's rim and the body; it has to be
    // drawn after them.
    const Path plate = ChestBox(a, f, 0.42f, 0.43f, 0.16f, 0.17f, 0.035f);
    const Vec2 t = f.At(0.5f, 0.43f), b = f.At(0.5f, 0.6f);
    a.Fill(plate, a.Linear(t.x, t.y, Hex(0xfff0a0), b.x, b.y, ChestGoldDark));
    a.Edge(plate, 0.012f * f.k, Alpha(Hex(0x5a3300), 0.7f));
    const Vec2 hole = f.At(0.5f, 0.5f);
    Path key = a.Circle(hole.x, hole.y, 0.022f * f.k);
    const Vec2 k0 = f.At(0.488f, 0.505f), k1 = f.At(0.512f, 0.505f), k2 = f.At(0.518f, 0.565f),
               k3 = f.At(0.482f, 0.565f);
    key.AddPolygon(std::vector<Vec2>{a.P(k0), a.P(k1), a.P(k2), a.P(k3)});
    a.Fill(key, Hex(0x2a1604));
}

// The closed lid: an arched top over the body, with its own gold band.
Path ChestLidShape(const Art& a, const ChestFrame& f) {
    Path lid;
    const Vec2 l = f.At(0.13f, 0.48f), r = f.At(0.87f, 0.48f);
    lid.MoveTo(a.P(l));
    lid.LineTo(a.P(f.At(0.13f, 0.33f)));
    // The curve's control points are at 0.13 and its ends at 0.33, so the arch peaks at 0.25 *
    // 0.33 + 0.75 * 0.13 = 0.18, the height where ChestLid starts its gradient.
    lid.CubicTo(a.P(f.At(0.13f, 0.13f)), a.P(f.At(0.87f, 0.13f)), a.P(f.At(0.87f, 0.33f)));
    lid.LineTo(a.P(r));
    lid.Close();
    return lid;
}

void ChestLid(Art& a, const ChestFrame& f) {
    const Path lid = ChestLidShape(a, f);
    const Vec2 t = f.At(0.4f, 0.18f), b = f.At(0.6f, 0.48f);
    a.Fill(lid, a.Linear(t.x, t.y, Lighter(ChestWood, 0.25f), b.x, b.y, ChestWood));
    for (float x : {0.2f, 0.73f}) {
        a.Clip(&lid);
        const Path strap = ChestBox(a, f, x, 0.1f, 0.07f, 0.4f, 0.f);
        a.Fill(strap, a.Linear(f.At(x, 0).x, 0, ChestGold, f.At(x + 0.07f, 0).x, 0, ChestGoldDark));
        a.Clip(nullptr);
    }
    // The rim, from 0.43 to 0.50, covers the seam between the body's top at 0.47 and the lid's
    // lower edge at 0.48, and stands out 0.02 on each side.
    const Path rim = ChestBox(a, f, 0.11f, 0.43f, 0.78f, 0.07f, 0.02f);
    a.Fill(rim, a.Linear(0, f.At(0, 0.43f).y, Hex(0xffe27a), 0, f.At(0, 0.5f).y, ChestGoldDark));
    a.Edge(rim, 0.01f * f.k, Alpha(Hex(0x5a3300), 0.6f));
    a.Edge(lid, 0.014f * f.k, Alpha(Hex(0x3d1e08), 0.8f));
    // Shine along the arch.
    std::vector<Vec2> arc;
    for (int i = 0; i <= 12; ++i) {
        const float u = static_cast<float>(i) / 12.f;
        arc.push_back(a.P(f.At(0.2f + 0.28f * u, 0.27f - 0.07f * std::sin(u * Pi * 0.9f))));
    }
    a.Fill(Path().AddStroke(arc, a.L(0.02f * f.k)), Hex(0xffffff, 0.35f));
}

Path ChestSilhouette(const Art& a, const ChestFrame& f) {
    Path whole = ChestLidShape(a, f);
    // This box takes in both the rim and the body, 0.43 to 0.87, so that lid, rim and body get a
    // single shadow and outline. It has to grow with them if they change.
    whole.AddPath(ChestBox(a, f, 0.11f, 0.43f, 0.78f, 0.44f, 0.05f));
    return whole;
}

void PaintChestClosed(Art& a) {
    const ChestFrame f;
    IconBase(a, ChestSilhouette(a, f));
    // The order matters: the lid's rim covers the top edge of the body, and the lock lies over the
    // rim.
    ChestBody(a, f);
    ChestLid(a, f);
    ChestLock(a, f);
}

void PaintChestOpen(Art& a) {
    const ChestFrame f{0.5f, 0.54f, 0.92f};
    // The lid thrown back: its dark inside faces us above the body.
    Path lid;
    lid.MoveTo(a.P(f.At(0.15f, 0.47f)));
    lid.LineTo(a.P(f.At(0.1f, 0.2f)));
    lid.CubicTo(a.P(f.At(0.16f, 0.02f)), a.P(f.At(0.84f, 0.02f)), a.P(f.At(0.9f, 0.2f)));
    lid.LineTo(a.P(f.At(0.85f, 0.47f)));
    lid.Close();
    Path whole = lid;
    whole.AddPath(ChestBox(a, f, 0.11f, 0.43f, 0.78f, 0.44f, 0.05f));
    IconBase(a, whole);
    a.Fill(lid,
           a.Linear(0.5f, f.At(0, 0.05f).y, Hex(0x8a4c1e), 0.5f, f.At(0, 0.47f).y, Hex(0x3a1c08)));
    a.Edge(lid, 0.014f, Alpha(Hex(0x3d1e08), 0.8f));
    // The treasure's glow spills from the mouth of the chest.
    const Vec2 mouth = f.At(0.5f, 0.45f);
    a.Fill(a.Circle(mouth.x, mouth.y, 0.34f),
           a.Radial(mouth.x, mouth.y, 0.34f, Hex(0xfff3b0, 0.95f), Hex(0xffc43a, 0.f)));
    ChestBody(a, f);
    // Coins heaped over the rim.
    Hash h(7);
    // Nine coins from 0.22 to 0.78, each moved a little by the hash. The sine lifts the middle one
    // by 0.06, so they form a heap, and the rim drawn next hides the lower edges of the outer
    // ones.
    for (int i = 0; i < 9; ++i) {
        const float x = 0.22f + 0.56f * static_cast<float>(i) / 8.f + h.Range(-0.02f, 0.02f);
        const float y =
            0.44f - 0.06f * std::sin(static_cast<float>(i) / 8.f * Pi) + h.Range(-0.01f, 0.01f);
        const Vec2 c = f.At(x, y);
        a.Fill(a.Ellipse(c.x, c.y, 0.06f, 0.04f),
               a.Linear(c.x, c.y - 0.04f, Hex(0xfff0a0), c.x, c.y + 0.04f, ChestGoldDark));
        a.Edge(a.Ellipse(c.x, c.y, 0.06f, 0.04f), 0.008f, Alpha(Hex(0x7a4a00), 0.7f));
    }
    const Path rim = ChestBox(a, f, 0.11f, 0.46f, 0.78f, 0.06f, 0.02f);
    a.Fill(rim, a.Linear(0, f.At(0, 0.46f).y, Hex(0xffe27a), 0, f.At(0, 0.52f).y, ChestGoldDark));
    a.Edge(rim, 0.01f, Alpha(Hex(0x5a3300), 0.6f));
    // The same lock, moved down by 0.06 through a shifted frame, because the rim of the open chest
    // also sits lower than that of the closed one.
    ChestLock(a, ChestFrame{f.cx, f.cy + 0.06f, f.k});
    // Sparkles.
    for (auto [x, y, r] : {std::tuple{0.27f, 0.2f, 0.06f}, std::tuple{0.7f, 0.14f, 0.045f},
                           std::tuple{0.5f, 0.08f, 0.035f}}) {
        a.Fill(a.StarAt(x, y, r, r * 0.28f, 4), Hex(0xffffff, 0.95f));
    }
}

// The chest in flight: closed, on a pair of white wings spread up and out.
void PaintFlyChest(Art& a) {
    const ChestFrame f{0.5f, 0.6f, 0.58f};
    // Wing points are given for the right wing; the left one mirrors them.
    auto side = [](float s, float x, float y) {
        // s is 1 for the right side and -1 for the left, and x is the distance from the middle.
        // The wing tip (0.47, 0.1) becomes about (0.904, 0.152) on the right and (0.096, 0.152) on
        // the left.
        return Vec2{0.5f + s * x * 0.86f, 0.06f + y * 0.92f};
    };
    // Feather tips of the trailing edge, from the wing's tip back down to the chest.
    const Vec2 edge[] = {
        {0.47f, 0.1f}, {0.49f, 0.25f}, {0.44f, 0.38f}, {0.34f, 0.5f}, {0.19f, 0.58f}};
    const Vec2 middle{0.33f, 0.33f};
    auto wing = [&](float s) {
        Path w;
        w.MoveTo(a.P(side(s, 0.17f, 0.44f)));
        w.CubicTo(a.P(side(s, 0.2f, 0.2f)), a.P(side(s, 0.34f, 0.05f)),
                  a.P(side(s, edge[0].x, edge[0].y)));
        // One scallop per feather, bulging away from the middle of the wing.
        for (std::size_t i = 0; i + 1 < std::size(edge); ++i) {
            // The control point lies 0.05 away from the chord, on the side away from `middle`; a
            // curve like this reaches half way to it, so each scallop bulges by about 0.025 before
            // `side` scales it.
            const Vec2 mid = (edge[i] + edge[i + 1]) * 0.5f;
            const Vec2 bulge = mid + (mid - middle).Normalized() * 0.05f;
            w.QuadTo(a.P(side(s, bulge.x, bulge.y)), a.P(side(s, edge[i + 1].x, edge[i + 1].y)));
        }
        w.Close();
        return w;
    };
    auto quills = [&](float s) {
        Path q;
        const Vec2 base{0.19f, 0.46f};
        // Skips the first and the last tip, so three quills are drawn, from 0.3 to 0.88 of the way
        // between `base` and the tip.
        for (std::size_t i = 1; i + 1 < std::size(edge); ++i) {
            const Vec2 from = Vec2::Lerp(base, edge[i], 0.3f),
                       to = Vec2::Lerp(base, edge[i], 0.88f);
            q.AddStroke(std::vector<Vec2>{a.P(side(s, from.x, from.y)), a.P(side(s, to.x, to.y))},
                        a.L(0.012f));
        }
        return q;
    };
    const Path left = wing(-1), right = wing(1);
    // One path for chest and wings gives them one shadow and rim. The wings are filled before the
    // chest, which then covers their roots.
    Path whole = ChestSilhouette(a, f);
    whole.AddPath(left).AddPath(right);
    IconBase(a, whole);
    for (float s : {-1.f, 1.f}) {
        const Path& w = s < 0 ? left : right;
        a.Fill(w, a.Linear(0.5f, 0.1f, IconWhite, 0.5f, 0.62f, Hex(0xc2d0e2)));
        a.Fill(quills(s), Alpha(Hex(0x8a9ab0), 0.7f));
        a.Edge(w, 0.012f, Alpha(Hex(0x5a6a80), 0.55f));
    }
    ChestBody(a, f);
    ChestLid(a, f);
    ChestLock(a, f);
}

// ---- line materials ------------------------------------------------------------------

// A tile: x along the line, y across. The band fills the middle of the width with
// soft edges; the pattern sits in the middle of the tile so seams never show.
void PaintLineTile(PaintCanvas& tile, Color band, Color ink, Mark pattern, bool invalid) {
    // Works on the canvas in pixels without an Art, because the length and the width of the tile
    // mean different things here. The band takes the middle 0.72 of the width; the strips above
    // and below it stay unpainted.
    const float L = static_cast<float>(tile.Width()), W = static_cast<float>(tile.Height());
    const float top = W * 0.14f, bottom = W * 0.86f;
    // The band starts one pixel before the tile and ends one after it, so its soft ends fall
    // outside and no seam shows where tiles meet.
    Path bandPath = Path().AddRect({-1, top, L + 2, bottom - top});
    tile.Fill(bandPath,
              Paint::Linear({0, top}, Lighter(band, 0.25f), {0, bottom}, Darker(band, 0.25f)));
    Path edges = Path()
                     .AddRect({-1, top, L + 2, W * 0.07f})
                     .AddRect({-1, bottom - W * 0.07f, L + 2, W * 0.07f});
    tile.Fill(edges, Paint::Solid(Alpha(Darker(band, 0.45f), 0.8f)));
    // r is at most 0.22 of either side, so a mark of radius r stays between 0.28 and 0.72 of the
    // length, clear of the joins.
    const float cx = L * 0.5f, cy = W * 0.5f, r = std::min(L, W) * 0.22f;
    Path mark;
    if (invalid) {
        const std::vector<Vec2> a{{cx - r, cy - r}, {cx + r, cy + r}},
            b{{cx + r, cy - r}, {cx - r, cy + r}};
        mark.AddStroke(a, W * 0.1f).AddStroke(b, W * 0.1f);
    } else {
        switch (pattern) {
            case Mark::Star: {
                // Arrows: the player's lines show which way troops walk.
                const std::vector<Vec2> chevron{
                    {cx - r * 0.6f, cy - r}, {cx + r * 0.5f, cy}, {cx - r * 0.6f, cy + r}};
                mark.AddStroke(chevron, W * 0.11f);
                break;
            }
            case Mark::Stripes: {
                const float sw = L * 0.16f;
                mark.AddPolygon(std::vector<Vec2>{{cx - r * 0.5f - sw * 0.5f, bottom},
                                                  {cx - r * 0.5f + sw * 0.5f, bottom},
                                                  {cx + r * 0.5f + sw * 0.5f, top},
                                                  {cx + r * 0.5f - sw * 0.5f, top}});
                break;
            }
            case Mark::Dots:
                mark.AddCircle({cx, cy}, r * 0.62f);
                break;
            case Mark::Chevron:
                mark.AddPolygon(std::vector<Vec2>{{cx, cy - r * 0.9f},
                                                  {cx + r * 0.9f, cy},
                                                  {cx, cy + r * 0.9f},
                                                  {cx - r * 0.9f, cy}});
                break;
            case Mark::Plain:
                break;
        }
    }
    if (!mark.Empty()) {
        tile.SetClip(&bandPath);
        tile.Fill(mark, Paint::Solid(ink));
        tile.SetClip(nullptr);
    }
}

// ---- names ------------------------------------------------------------------------------

bool StartsWith(std::string_view s, std::string_view p) {
    // substr shortens the count when s is too short, so a short name simply compares unequal.
    return s.substr(0, p.size()) == p;
}

constexpr int MaxSlots = 3;

// "<owner>_<n>" with n 1..MaxSlots.
bool ParseOwnerSlots(std::string_view rest, const OwnerLook*& owner, int& slots) {
    // Owner names may hold an underscore themselves, so the last one is the divider. "ai_a_3"
    // splits at index 4 into "ai_a" and 3; "player_12" is refused because more than one character
    // follows.
    const std::size_t u = rest.rfind('_');
    if (u == std::string_view::npos || u + 2 != rest.size()) return false;
    const char d = rest[u + 1];
    if (d < '1' || d > '0' + MaxSlots) return false;
    owner = FindOwner(rest.substr(0, u));
    slots = d - '0';
    return owner != nullptr;
}

// "<owner>_<facing>".
bool ParseOwnerFacing(std::string_view rest, const OwnerLook*& owner, float& angle) {
    // Both parts may contain underscores, so no single divider can be searched for and each owner
    // name is tried as a prefix. "ai_a_back_left" fits "ai_a", then an underscore at index 4, and
    // leaves "back_left", -135 degrees.
    for (const OwnerLook& o : Owners()) {
        const std::string_view n = o.name;
        if (rest.size() <= n.size() + 1 || !StartsWith(rest, n) || rest[n.size()] != '_') continue;
        if (auto a = FacingAngle(rest.substr(n.size() + 1))) {
            owner = &o;
            angle = *a;
            return true;
        }
    }
    return false;
}

// Every picture with a name of its own, and its painter. The art sheet lists this
// table, so nothing can be drawn in the battle and be missing from the sheet.
struct NamedSprite {
    const char* name;
    void (*paint)(Art&);
    bool icon;  // drawn on a square in the middle of whatever shape it is given
};
constexpr NamedSprite NamedSprites[] = {
    {"slot_white", [](Art& a) { PaintSlot(a, false); }, false},
    {"slot_gray", [](Art& a) { PaintSlot(a, true); }, false},
    {"effect_born", PaintBorn, false},
    {"tower_range", PaintRange, false},
    {"lightning_glow", [](Art& a) { PaintGlow(a, Hex(0xd8f6ff), Hex(0x52c4ff)); }, false},
    {"lightning_flash", PaintFlash, false},
    {"swipe_trail", PaintTrail, false},
    {"battlefield", PaintBattlefield, false},
    {"effect_levelup", [](Art& a) { PaintGlow(a, Hex(0xfff6b0), Hex(0xffc83a)); }, false},
    {"effect_hit", PaintFlash, false},
    {"effect_fireball", [](Art& a) { PaintGlow(a, Hex(0xffe08a), Hex(0xff5a1f)); }, false},
    {"effect_explosion", [](Art& a) { PaintGlow(a, Hex(0xfff0c0), Hex(0xe8421a)); }, false},
    {"effect_frozen_shard", [](Art& a) { PaintGlow(a, Hex(0xf0fbff), Hex(0x7fd4ff)); }, false},
    {"effect_win", PaintBorn, false},
    {"effect_intensify", [](Art& a) { PaintGlow(a, Hex(0xc8ffd0), Hex(0x3adb6a)); }, false},
    {"frost_low", [](Art& a) { PaintGlow(a, Hex(0xeafaff), Hex(0x9fdcff)); }, false},
    {"frost_high", [](Art& a) { PaintGlow(a, Hex(0xeafaff), Hex(0x9fdcff)); }, false},
    {"icon_coin", PaintCoin, true},
    {"icon_settings", PaintGear, true},
    {"icon_restart", PaintRestart, true},
    {"icon_lock", PaintLock, true},
    {"icon_prop_bomb", PaintBomb, true},
    {"icon_prop_intensify", PaintIntensify, true},
    {"icon_prop_frozen", PaintSnowflake, true},
    {"guide_hand", PaintGuideHand, true},
    {"icon_video", PaintVideo, true},
    {"icon_star", PaintGoldStar, true},
    {"icon_chest", PaintChestClosed, true},
    {"icon_chest_open", PaintChestOpen, true},
    {"fly_chest", PaintFlyChest, true},
};

// Families named "<prefix><owner>_<slots>" and "troop_<kind>_<owner>_<facing>".
struct BuildingFamily {
    const char* prefix;
    void (*paint)(Art&, const OwnerLook&, int slots);
};
// "tower_range" also starts with "tower_", but PaintSprite looks at the exact names first, and
// "range" has no slot count to parse.
constexpr BuildingFamily Buildings[] = {
    {"camp_", PaintCamp}, {"tank_", PaintTank}, {"tower_", PaintTower}};
struct TroopFamily {
    const char* prefix;
    void (*paint)(Art&, const OwnerLook&, float angle);
};
constexpr TroopFamily Troops[] = {{"troop_camp_", PaintSoldier}, {"troop_tank_", PaintMiniTank}};

// "barrier_<kind>", and "barrier_<kind>_shadow" with its shadow on the ground.
struct BarrierKind {
    const char* name;
    void (*paint)(Art&, bool shadow);
};
constexpr BarrierKind Barriers[] = {
    {"tree_one", [](Art& a, bool shadow) { PaintTrees(a, 1, shadow); }},
    {"tree_two", [](Art& a, bool shadow) { PaintTrees(a, 2, shadow); }},
    {"tree_three", [](Art& a, bool shadow) { PaintTrees(a, 3, shadow); }},
    {"wood", PaintWood},
    {"stone", PaintStone},
};

}  // namespace

bool BattleArt::PaintSprite(std::string_view name, PaintCanvas& canvas) const {
    // An empty canvas is refused before an Art is made. False means that nothing was painted, for
    // an unknown name as well.
    if (canvas.Empty()) return false;
    for (const NamedSprite& n : NamedSprites) {
        if (name != n.name) continue;
        Art a = n.icon ? Art::Square(canvas) : Art(canvas);
        n.paint(a);
        return true;
    }
    Art a(canvas);
    const OwnerLook* owner = nullptr;
    int slots = 0;
    float angle = 0;
    for (const TroopFamily& t : Troops) {
        // The parser runs only after the prefix matches, and `owner` is used only when it returned
        // true, so it is never null in the call below.
        if (!StartsWith(name, t.prefix) ||
            !ParseOwnerFacing(name.substr(std::string_view(t.prefix).size()), owner, angle))
            continue;
        t.paint(a, *owner, angle);
        return true;
    }
    for (const BuildingFamily& b : Buildings) {
        if (!StartsWith(name, b.prefix) ||
            !ParseOwnerSlots(name.substr(std::string_view(b.prefix).size()), owner, slots))
            continue;
        b.paint(a, *owner, slots);
        return true;
    }
    if (!StartsWith(name, "barrier_")) return false;
    // The 8 is the length of "barrier_" and the 7 below that of "_shadow".
    // "barrier_tree_one_shadow" becomes "tree_one" with a shadow; "barrier_unknown", the fallback
    // of BuildBarrier, matches no kind and gives false.
    std::string_view kind = name.substr(8);
    const bool shadow = kind.ends_with("_shadow");
    if (shadow) kind.remove_suffix(7);
    for (const BarrierKind& b : Barriers) {
        if (kind != b.name) continue;
        b.paint(a, shadow);
        return true;
    }
    return false;
}

bool BattleArt::PaintMaterial(std::string_view name, PaintCanvas& tile) const {
    if (tile.Empty()) return false;
    // "line_invalid" is handled first, since "invalid" is not an owner and the lookup below would
    // refuse it.
    if (name == "line_invalid") {
        PaintLineTile(tile, Hex(0x59595f), Hex(0xff5a5a), Mark::Plain, true);
        return true;
    }
    if (!StartsWith(name, "line_")) return false;
    const OwnerLook* owner = FindOwner(name.substr(5));
    // Refuses the neutral owner too: its mark is Plain, and MaterialNames leaves it out in the
    // same way.
    if (!owner || owner->mark == Mark::Plain) return false;
    PaintLineTile(tile, owner->main, Alpha(Lighter(owner->light, 0.5f), 0.95f), owner->mark, false);
    return true;
}

float BattleArt::Aspect(std::string_view sprite) {
    // Width over height. Wood gives 2.25, the shape of the 0.9 x 0.4 picture in BuildBarrier, and
    // the prefix test covers the shadowed name as well. If the two differed, the logs would look
    // stretched.
    if (sprite.starts_with("barrier_wood")) return 0.9f / 0.4f;
    if (sprite == "battlefield") return 0.75f;
    return 1.f;
}

std::vector<std::string> BattleArt::SpriteNames() {
    std::vector<std::string> names;
    // The order is buildings, troops, barriers, named pictures: 3 families x 5 owners x 3 slots
    // make 45 names, 2 x 4 x 8 troops make 64, and 5 barriers with and without shadow make 10.
    for (const BuildingFamily& b : Buildings) {
        for (const OwnerLook& o : Owners()) {
            for (int n = 1; n <= MaxSlots; ++n)
                names.push_back(std::string(b.prefix) + o.name + "_" + std::to_string(n));
        }
    }
    for (const TroopFamily& t : Troops) {
        for (const OwnerLook& o : Owners()) {
            if (o.mark == Mark::Plain) continue;  // nobody sends neutral troops
            for (const FacingLook& f : Facings)
                names.push_back(std::string(t.prefix) + o.name + "_" + f.name);
        }
    }
    for (const BarrierKind& b : Barriers) {
        names.push_back(std::string("barrier_") + b.name);
        names.push_back(std::string("barrier_") + b.name + "_shadow");
    }
    for (const NamedSprite& n : NamedSprites) names.emplace_back(n.name);
    return names;
}

std::vector<std::string> BattleArt::MaterialNames() {
    std::vector<std::string> names{"line_invalid"};
    for (const OwnerLook& o : Owners()) {
        if (o.mark != Mark::Plain) names.push_back(std::string("line_") + o.name);
    }
    return names;
}

/*
 * Software rasteriser for a canvas of 8-bit pixels whose colour is premultiplied by alpha. Paths
 * go through Rasterize, which turns outlines into coverage per row and hands the rows to a
 * callback: Fill blends a paint with them, SetClip stores them as a mask that later fills are
 * multiplied by. Triangles and images take their own routes and obey the rectangle they are given,
 * not that mask. Colours arrive straight and are multiplied by alpha just before blending;
 * ToStraightRGBA reverses this for output.
 */
#include "engine/PaintCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Path.h"

namespace engine {

namespace {

// Vertical coverage therefore comes in steps of one fifth, while horizontal coverage is computed
// exactly. More strips would smooth near-level edges at a proportional cost.
constexpr int SubScanlines = 5;

inline std::uint8_t ToByte(float v) {
    // Clamps first, as casting an out-of-range float to a byte is undefined. Adding 0.5 rounds to
    // nearest: 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// x * y / 255, rounded, for bytes.
inline std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
    // Replaces the division by shifts: 128 * 128 gives 16512, then (16512 + 64) >> 8 = 64, and 255
    // * 255 gives exactly 255.
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Expects s to be premultiplied, with no channel above its alpha. The sums then fit a byte: with
// alpha 100 a channel is at most 100 + 155.
inline void BlendOver(Pixel& d, Pixel s) {
    if (s.a == 0) return;
    if (s.a == 255) {
        d = s;
        return;
    }
    const std::uint32_t inv = 255u - s.a;
    d.r = static_cast<std::uint8_t>(s.r + Mul255(d.r, inv));
    d.g = static_cast<std::uint8_t>(s.g + Mul255(d.g, inv));
    d.b = static_cast<std::uint8_t>(s.b + Mul255(d.b, inv));
    d.a = static_cast<std::uint8_t>(s.a + Mul255(d.a, inv));
}

// Premultiplied float colour over a pixel.
inline void BlendOverF(Pixel& d, float r, float g, float b, float a) {
    if (a <= 0) return;
    // Half-transparent white over opaque black gives 0.5 + 0 * 0.5 in each colour, stored as 128,
    // and alpha 0.5 + 0.5 stays full.
    const float inv = 1 - a;
    d.r = ToByte(r + static_cast<float>(d.r) / 255.f * inv);
    d.g = ToByte(g + static_cast<float>(d.g) / 255.f * inv);
    d.b = ToByte(b + static_cast<float>(d.b) / 255.f * inv);
    d.a = ToByte(a + static_cast<float>(d.a) / 255.f * inv);
}

// Tint factors 0..256 for a straight colour, applied to premultiplied pixels.
struct Tint {
    std::uint32_t r, g, b, a;
    bool identity;
    explicit Tint(Color c) {
        const float ca = std::clamp(c.a, 0.f, 1.f);
        // Colour factors include the alpha because the pixels they scale are premultiplied. With
        // 256 as one, the division in Apply is a plain shift and full white changes nothing.
        r = static_cast<std::uint32_t>(std::clamp(c.r, 0.f, 1.f) * ca * 256.f + 0.5f);
        g = static_cast<std::uint32_t>(std::clamp(c.g, 0.f, 1.f) * ca * 256.f + 0.5f);
        b = static_cast<std::uint32_t>(std::clamp(c.b, 0.f, 1.f) * ca * 256.f + 0.5f);
        a = static_cast<std::uint32_t>(ca * 256.f + 0.5f);
        identity = r == 256 && g == 256 && b == 256 && a == 256;
    }
    // At half alpha the factors of a white tint are 128, so a channel of 200 becomes 100.
    Pixel Apply(Pixel p) const {
        if (identity) return p;
        return {
            static_cast<std::uint8_t>((p.r * r) >> 8), static_cast<std::uint8_t>((p.g * g) >> 8),
            static_cast<std::uint8_t>((p.b * b) >> 8), static_cast<std::uint8_t>((p.a * a) >> 8)};
    }
};

// Half-open pixel range: x1 and y1 are the first column and row outside.
struct ClipBox {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

ClipBox ToBox(Rect clip, int w, int h) {
    // Rounds outwards so that partly covered pixels are included: x 1.5 with width 3 gives columns
    // 1 to 4, x1 being 5. The result is then cut to the canvas, which lets the drawing loops index
    // rows without further checks.
    ClipBox b{static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
              static_cast<int>(std::ceil(clip.x + clip.width)),
              static_cast<int>(std::ceil(clip.y + clip.height))};
    b.x0 = std::max(b.x0, 0);
    b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, w);
    b.y1 = std::min(b.y1, h);
    return b;
}

}  // namespace

Pixel ToPixel(Color c) {
    const float a = std::clamp(c.a, 0.f, 1.f);
    // Half-transparent red {1, 0, 0, 0.5} is stored as {128, 0, 0, 128}.
    return {ToByte(c.r * a), ToByte(c.g * a), ToByte(c.b * a), ToByte(a)};
}

Color Paint::At(Vec2 p) const {
    switch (kind) {
        case Kind::Solid:
            return c0;
        case Kind::Linear: {
            const Vec2 d = p1 - p0;
            const float len2 = d.SqrLength();
            // Projects p onto the line from p0 to p1. From {0, 0} to {10, 0}, the point {5, 7}
            // gives 50 / 100 = 0.5. Points beyond the ends take the end colour, and a line of no
            // length gives c0 throughout.
            const float t = len2 > 1e-9f ? Clamp01(Vec2::Dot(p - p0, d) / len2) : 0.f;
            return Color::Lerp(c0, c1, t);
        }
        case Kind::Radial: {
            // A radius of practically zero counts everything as past the rim, hence c1.
            const float t = radius > 1e-6f ? Clamp01((p - p0).Length() / radius) : 1.f;
            return Color::Lerp(c0, c1, t);
        }
    }
    return c0;
}

PaintCanvas::PaintCanvas(int width, int height)
    : _width(std::max(width, 0)),
      _height(std::max(height, 0)),
      _pixels(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height)) {}

Pixel PaintCanvas::At(int x, int y) const {
    // Reads outside the canvas give a default Pixel, which SampleBilinear uses for neighbours
    // beyond the border.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    return _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                   static_cast<std::size_t>(x)];
}

Color PaintCanvas::ColorAt(int x, int y) const {
    const Pixel p = At(x, y);
    // Alpha 0 holds no recoverable colour and would divide by zero below.
    if (p.a == 0) return {0, 0, 0, 0};
    const float a = static_cast<float>(p.a) / 255.f;
    return {static_cast<float>(p.r) / 255.f / a, static_cast<float>(p.g) / 255.f / a,
            static_cast<float>(p.b) / 255.f / a, a};
}

void PaintCanvas::Clear(Color c) {
    // Replaces every pixel without blending and ignores the clip mask.
    std::fill(_pixels.begin(), _pixels.end(), ToPixel(c));
}

// Scanline fill with the non-zero winding rule. The sink gets a row number, the column range x0 to
// x1 and coverage whose first element belongs to x0. Rows in which no span was found are skipped,
// so a sink must not expect to see every row.
template <class Sink>
void PaintCanvas::Rasterize(const Path& path, Sink&& sink) const {
    struct Edge {
        float xa, ya, yb, dxdy;
        int dir;
    };
    std::vector<Edge> edges;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const auto& c : path.Contours()) {
        const std::size_t n = c.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The modulo joins the last point to the first, so every contour is treated as closed.
            Vec2 a = c[i], b = c[(i + 1) % n];
            minX = std::min(minX, a.x);
            maxX = std::max(maxX, a.x);
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, a.y);
            // A level edge crosses no sampling line and would divide by zero in the slope. Its
            // points have already counted towards the bounds.
            if (a.y == b.y) continue;
            int dir = 1;
            // Edges are stored top to bottom, with dir remembering the original direction for the
            // winding count.
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back({a.x, a.y, b.y, (b.x - a.x) / (b.y - a.y), dir});
        }
    }
    if (edges.empty()) return;
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(_height, static_cast<int>(std::ceil(maxY)));
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(_width, static_cast<int>(std::ceil(maxX)) + 1);
    if (y0 >= y1 || x0 >= x1) return;
    // Ordered by top, so the next index below only ever moves forward.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ya < b.ya; });

    std::vector<float> acc(static_cast<std::size_t>(x1 - x0) + 1);
    std::vector<std::pair<float, int>> crossings;
    const float w = 1.f / SubScanlines;
    const float left = static_cast<float>(x0), right = static_cast<float>(x1);
    // Adds one strip's share to the pixels between xa and xb. With w = 0.2, a span from 2.25 to
    // 4.5 adds 0.15 to pixel 2, 0.2 to pixel 3 and 0.1 to pixel 4.
    auto addSpan = [&](float xa, float xb) {
        xa = std::clamp(xa, left, right);
        xb = std::clamp(xb, left, right);
        if (xb <= xa) return;
        const int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
        // Shifted so that canvas columns can be used as the index directly.
        float* row = acc.data() - x0;
        if (ia == ib) {
            row[ia] += (xb - xa) * w;
            return;
        }
        row[ia] += (static_cast<float>(ia + 1) - xa) * w;
        for (int i = ia + 1; i < ib; ++i) row[i] += w;
        // A span ending at the right limit has ib equal to x1, where no part of a pixel is left to
        // cover.
        if (ib < x1) row[ib] += (xb - static_cast<float>(ib)) * w;
    };
    // Edges enter the active list by their top and leave it past their bottom.
    std::vector<const Edge*> active;
    std::size_t next = 0;
    for (int y = y0; y < y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        bool any = false;
        for (int s = 0; s < SubScanlines; ++s) {
            // Samples the middle of each strip: y + 0.1, 0.3, 0.5, 0.7 and 0.9.
            const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) * w;
            while (next < edges.size() && edges[next].ya <= sy) active.push_back(&edges[next++]);
            // An edge covers its top but not its bottom. Where two edges meet end to end on a
            // sampling line just one of them counts, which keeps the winding balanced.
            std::erase_if(active, [sy](const Edge* e) { return e->yb <= sy; });
            crossings.clear();
            for (const Edge* ed : active)
                crossings.emplace_back(ed->xa + (sy - ed->ya) * ed->dxdy, ed->dir);
            if (crossings.size() < 2) continue;
            std::sort(crossings.begin(), crossings.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            int winding = 0;
            float start = 0;
            // A span runs from where the winding leaves zero to where it returns. An inner contour
            // in the opposite direction brings +1 back to 0 and so cuts a hole; in the same
            // direction it reaches 2 and stays filled.
            for (auto& [x, dir] : crossings) {
                const int before = winding;
                winding += dir;
                if (before == 0 && winding != 0) {
                    start = x;
                } else if (before != 0 && winding == 0) {
                    addSpan(start, x);
                    any = true;
                }
            }
        }
        if (any) sink(y, x0, x1, acc.data());
    }
}

void PaintCanvas::Fill(const Path& path, const Paint& paint) {
    const bool solid = paint.kind == Paint::Kind::Solid;
    const Color sc = paint.c0;
    // Full-alpha solid colours can overwrite fully covered pixels and skip the blend.
    const bool opaque = solid && sc.a >= 1.f;
    const Pixel solidPixel = ToPixel(sc);
    const bool clipped = !_clip.empty();
    Rasterize(path, [&](int y, int x0, int x1, const float* cov) {
        Pixel* row =
            _pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width);
        const std::uint8_t* clipRow =
            clipped ? _clip.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width)
                    : nullptr;
        for (int x = x0; x < x1; ++x) {
            // Adding the strips in floating point can land slightly above 1.
            float c = std::min(cov[x - x0], 1.f);
            if (c <= 0.f) continue;
            // The mask is as large as the canvas, so the same row and column address it; a
            // half-covered pixel with mask 128 ends near a quarter.
            if (clipRow) c *= static_cast<float>(clipRow[x]) / 255.f;
            if (c <= 0.f) continue;
            // Five strips of 0.2 may add up to just under 1, so the test leaves a little slack.
            if (opaque && c >= 0.999f) {
                row[x] = solidPixel;
                continue;
            }
            // Gradients are evaluated at the pixel's centre.
            const Color col =
                solid ? sc : paint.At({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // Coverage scales the alpha, and the colour is then premultiplied by the result.
            const float a = std::clamp(col.a, 0.f, 1.f) * c;
            BlendOverF(row[x], col.r * a, col.g * a, col.b * a, a);
        }
    });
}

// Replaces the previous mask rather than intersecting with it; null removes clipping.
void PaintCanvas::SetClip(const Path* path) {
    if (!path) {
        _clip.clear();
        return;
    }
    // Must start from zero, because Rasterize reports only rows it covers. A path that covers
    // nothing leaves a mask that blocks every fill.
    _clip.assign(_pixels.size(), 0);
    Rasterize(*path, [&](int y, int x0, int x1, const float* cov) {
        std::uint8_t* row =
            _clip.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width);
        for (int x = x0; x < x1; ++x) row[x] = ToByte(std::min(cov[x - x0], 1.f));
    });
}

Pixel PaintCanvas::SampleBilinear(float u, float v, bool clampEdges) const {
    // Pixel centres sit at half coordinates; weights in 1/256ths.
    const float fx = u - 0.5f, fy = v - 0.5f;
    // At u = 2 this gives fx 1.5, column 1 and weight 128, an even mix of columns 1 and 2.
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    // The cast cuts towards zero, so negatives need one step down: -0.25 becomes column -1 with
    // weight 192, not column 0 with a negative weight.
    if (fx < static_cast<float>(ix)) --ix;
    if (fy < static_cast<float>(iy)) --iy;
    const std::uint32_t tx = static_cast<std::uint32_t>((fx - static_cast<float>(ix)) * 256.f);
    const std::uint32_t ty = static_cast<std::uint32_t>((fy - static_cast<float>(iy)) * 256.f);
    Pixel p00, p10, p01, p11;
    // When all four neighbours are inside, they are read directly without a bounds check for each.
    if (ix >= 0 && iy >= 0 && ix + 1 < _width && iy + 1 < _height) {
        const Pixel* p = _pixels.data() +
                         static_cast<std::size_t>(iy) * static_cast<std::size_t>(_width) +
                         static_cast<std::size_t>(ix);
        p00 = p[0];
        p10 = p[1];
        p01 = p[_width];
        p11 = p[_width + 1];
    } else {
        auto at = [&](int x, int y) {
            // Clamping repeats the border pixels; otherwise outside neighbours come from At as
            // default pixels.
            if (clampEdges) {
                x = std::clamp(x, 0, _width - 1);
                y = std::clamp(y, 0, _height - 1);
            }
            return At(x, y);
        };
        p00 = at(ix, iy);
        p10 = at(ix + 1, iy);
        p01 = at(ix, iy + 1);
        p11 = at(ix + 1, iy + 1);
    }
    // The four weights add up to 65536, so adding 32768 and shifting by 16 gives the rounded
    // average. The largest sum, 255 * 65536 + 32768, fits 32 bits.
    const std::uint32_t w00 = (256 - tx) * (256 - ty), w10 = tx * (256 - ty), w01 = (256 - tx) * ty,
                        w11 = tx * ty;
    auto mix = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        return static_cast<std::uint8_t>((a * w00 + b * w10 + c * w01 + d * w11 + 32768u) >> 16);
    };
    return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
            mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a)};
}

void PaintCanvas::DrawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                                const PaintCanvas* texture, Rect clip) {
    const ClipBox box = ToBox(clip, _width, _height);
    if (box.Empty()) return;
    // A null or empty texture falls back to plain vertex colours.
    const bool textured = texture && !texture->Empty();
    const float tw = textured ? static_cast<float>(texture->Width()) : 0.f;
    const float th = textured ? static_cast<float>(texture->Height()) : 0.f;
    // One or two leftover indices at the end are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const int nv = static_cast<int>(vertices.size());
        // Triangles with an index outside the vertex list are skipped before anything is read.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nv || i1 >= nv || i2 >= nv) continue;
        const Vertex* v[3] = {&vertices[static_cast<std::size_t>(i0)],
                              &vertices[static_cast<std::size_t>(i1)],
                              &vertices[static_cast<std::size_t>(i2)]};
        float area = Vec2::Cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
        if (std::abs(area) < 1e-6f) continue;
        // Brings every triangle to one winding so that inside means all edge values are positive.
        // Whole vertices are swapped, which keeps colours and texture coordinates with their
        // positions.
        if (area < 0) {
            std::swap(v[1], v[2]);
            area = -area;
        }
        const Vec2 p0 = v[0]->position, p1 = v[1]->position, p2 = v[2]->position;
        // A pixel centre exactly on a shared edge belongs to one triangle only.
        auto topLeft = [](Vec2 a, Vec2 b, Vec2 other) {
            const Vec2 e = b - a;
            // A normal turned towards the third corner. Pointing right marks a left edge, pointing
            // straight down a top edge, and those own the pixels lying on them. The neighbour sees
            // the same edge with the opposite normal, so blended seams are neither doubled nor
            // left open.
            Vec2 n{-e.y, e.x};
            if (Vec2::Dot(n, other - a) < 0) n = -n;
            return n.x > 0 || (n.x == 0 && n.y > 0);
        };
        const bool tl0 = topLeft(p1, p2, p0), tl1 = topLeft(p2, p0, p1), tl2 = topLeft(p0, p1, p2);
        // The loops cover the triangle's bounding box, cut to the clip.
        const int bx0 =
            std::max(box.x0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
        const int by0 =
            std::max(box.y0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
        const int bx1 =
            std::min(box.x1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))) + 1);
        const int by1 =
            std::min(box.y1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))) + 1);
        if (bx0 >= bx1 || by0 >= by1) continue;
        const float inv = 1.f / area;
        const Color c0 = v[0]->color, c1 = v[1]->color, c2 = v[2]->color;
        // With equal corner colours the mix for each pixel can be left out.
        const bool flat = c0 == c1 && c1 == c2;
        for (int y = by0; y < by1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            Pixel* row =
                _pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width);
            for (int x = bx0; x < bx1; ++x) {
                const Vec2 p{static_cast<float>(x) + 0.5f, py};
                // Each edge value belongs to the corner opposite that edge. Together they add up
                // to area, so after scaling by inv the weights add up to 1; at the centroid each
                // is a third.
                const float e0 = Vec2::Cross(p2 - p1, p - p1);
                const float e1 = Vec2::Cross(p0 - p2, p - p2);
                const float e2 = Vec2::Cross(p1 - p0, p - p0);
                if (e0 < 0 || e1 < 0 || e2 < 0) continue;
                if ((e0 == 0 && !tl0) || (e1 == 0 && !tl1) || (e2 == 0 && !tl2)) continue;
                const float w0 = e0 * inv, w1 = e1 * inv, w2 = e2 * inv;
                Color c = c0;
                if (!flat) {
                    // Straight colours are mixed here and multiplied by alpha afterwards.
                    c = {c0.r * w0 + c1.r * w1 + c2.r * w2, c0.g * w0 + c1.g * w1 + c2.g * w2,
                         c0.b * w0 + c1.b * w1 + c2.b * w2, c0.a * w0 + c1.a * w1 + c2.a * w2};
                }
                const float ca = std::clamp(c.a, 0.f, 1.f);
                if (ca <= 0) continue;
                if (textured) {
                    // Texture coordinates 0..1 become texture pixels: 0.5 on a 64-pixel texture is
                    // 32.
                    const float u = (v[0]->uv.x * w0 + v[1]->uv.x * w1 + v[2]->uv.x * w2) * tw;
                    const float vv = (v[0]->uv.y * w0 + v[1]->uv.y * w1 + v[2]->uv.y * w2) * th;
                    // Edge clamping keeps the rim of a textured quad from fading into what lies
                    // outside the texture.
                    const Pixel s = texture->SampleBilinear(u, vv, true);
                    if (s.a == 0) continue;
                    // Texture bytes are already premultiplied, so they need only the vertex
                    // colour, its alpha and the scale down from 255.
                    const float k = ca / 255.f;
                    BlendOverF(row[x], static_cast<float>(s.r) * c.r * k,
                               static_cast<float>(s.g) * c.g * k, static_cast<float>(s.b) * c.b * k,
                               static_cast<float>(s.a) * k);
                } else {
                    BlendOverF(row[x], c.r * ca, c.g * ca, c.b * ca, ca);
                }
            }
        }
    }
}

void PaintCanvas::DrawImage(const PaintCanvas& img, const ImageDraw& d, Rect clip) {
    if (img.Empty() || d.size.x <= 0 || d.size.y <= 0) return;
    const ClipBox box = ToBox(clip, _width, _height);
    if (box.Empty()) return;
    const Tint tint(d.tint);
    // A fully transparent tint would leave every pixel as it was.
    if (tint.a == 0) return;
    const float iw = static_cast<float>(img.Width()), ih = static_cast<float>(img.Height());
    const bool turned = std::abs(d.rotation) > 1e-3f;

    if (!turned && std::abs(d.size.x - iw) < 0.01f && std::abs(d.size.y - ih) < 0.01f) {
        // Drawn at its own size: a straight copy on whole pixels.
        const int ox = static_cast<int>(std::lround(d.centre.x - iw * 0.5f));
        // The corner is rounded to a whole pixel, halves away from zero: centre 10 with height 5
        // gives 7.5 and starts at row 8.
        const int oy = static_cast<int>(std::lround(d.centre.y - ih * 0.5f));
        const int xa = std::max(box.x0, ox), xb = std::min(box.x1, ox + img.Width());
        const int ya = std::max(box.y0, oy), yb = std::min(box.y1, oy + img.Height());
        for (int y = ya; y < yb; ++y) {
            Pixel* dst =
                _pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width);
            const Pixel* src = img._pixels.data() + static_cast<std::size_t>(y - oy) *
                                                        static_cast<std::size_t>(img.Width());
            for (int x = xa; x < xb; ++x) {
                // Mirrors within the row: for a width of 4, the first column drawn reads source
                // column 3.
                const int sx = d.flipX ? img.Width() - 1 - (x - ox) : x - ox;
                BlendOver(dst[x], tint.Apply(src[sx]));
            }
        }
        return;
    }

    const float rad = d.rotation * Deg2Rad;
    const float cr = std::cos(rad), sr = std::sin(rad);
    const float hx = d.size.x * 0.5f, hy = d.size.y * 0.5f;
    // Screen bounds of the turned rectangle.
    const float ex = std::abs(hx * cr) + std::abs(hy * sr),
                ey = std::abs(hx * sr) + std::abs(hy * cr);
    // One pixel of margin leaves room for the soft border that sampling produces past the exact
    // edge.
    const int xa = std::max(box.x0, static_cast<int>(std::floor(d.centre.x - ex)) - 1);
    const int xb = std::min(box.x1, static_cast<int>(std::ceil(d.centre.x + ex)) + 1);
    const int ya = std::max(box.y0, static_cast<int>(std::floor(d.centre.y - ey)) - 1);
    const int yb = std::min(box.y1, static_cast<int>(std::ceil(d.centre.y + ey)) + 1);
    // Image pixels per drawn pixel: an image 64 wide drawn at 32 steps by 2.
    const float su = iw / d.size.x, sv = ih / d.size.y;
    for (int y = ya; y < yb; ++y) {
        Pixel* dst =
            _pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width);
        const float dy = static_cast<float>(y) + 0.5f - d.centre.y;
        for (int x = xa; x < xb; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - d.centre.x;
            // Turns the pixel's offset back into the image's own axes, so every target pixel is
            // looked up once and no gaps appear. At 90 degrees the image's right side points to
            // smaller y, which is counter-clockwise with rows running downwards.
            const float lx = dx * cr - dy * sr, ly = dx * sr + dy * cr;
            if (lx < -hx - 1 || lx > hx + 1 || ly < -hy - 1 || ly > hy + 1) continue;
            float u = (lx + hx) * su;
            // Mirrored after the rotation was undone, so the flip follows the image's own axis
            // rather than the screen's.
            if (d.flipX) u = iw - u;
            const float v = (ly + hy) * sv;
            // Without clamping, samples at the border mix with pixels outside the image, which
            // softens the edges of scaled or turned images.
            const Pixel s = img.SampleBilinear(u, v, false);
            if (s.a == 0) continue;
            BlendOver(dst[x], tint.Apply(s));
        }
    }
}

std::vector<std::uint8_t> PaintCanvas::ToStraightRGBA() const {
    std::vector<std::uint8_t> out(_pixels.size() * 4);
    for (std::size_t i = 0; i < _pixels.size(); ++i) {
        const Pixel p = _pixels[i];
        std::uint8_t* o = &out[i * 4];
        if (p.a == 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        // Divides the alpha back out with rounding: 64 at alpha 128 becomes (16320 + 64) / 128 =
        // 128. The cap handles a channel larger than its alpha.
        o[0] = static_cast<std::uint8_t>(std::min(255u, (p.r * 255u + p.a / 2u) / p.a));
        o[1] = static_cast<std::uint8_t>(std::min(255u, (p.g * 255u + p.a / 2u) / p.a));
        o[2] = static_cast<std::uint8_t>(std::min(255u, (p.b * 255u + p.a / 2u) / p.a));
        o[3] = p.a;
    }
    // Transparent pixels next to visible ones borrow their colour (alpha stays 0).
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                                  static_cast<std::size_t>(x);
            // Tests the source alpha, not the output, so borrowed colour spreads by one pixel and
            // does not creep on. It matters once the image is scaled with filtering, where hidden
            // black would darken the outline.
            if (_pixels[i].a != 0) continue;
            static const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& o : nb) {
                const int nx = x + o[0], ny = y + o[1];
                if (nx < 0 || ny < 0 || nx >= _width || ny >= _height) continue;
                const std::size_t j =
                    static_cast<std::size_t>(ny) * static_cast<std::size_t>(_width) +
                    static_cast<std::size_t>(nx);
                if (_pixels[j].a == 0) continue;
                // The first visible neighbour wins, tried in the order right, left, next row,
                // previous row.
                out[i * 4] = out[j * 4];
                out[i * 4 + 1] = out[j * 4 + 1];
                out[i * 4 + 2] = out[j * 4 + 2];
                break;
            }
        }
    }
    return out;
}

}  // namespace engine

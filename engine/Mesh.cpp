/*
 * Builds triangle lists for simple shapes by appending to the shared vertex and index arrays. A
 * shape notes the current vertex count as its base and addresses its own vertices from there, so
 * many shapes can follow one another in one mesh. Soft edges come from pairs of vertices with the
 * same colour, one solid and one with zero alpha, placed half a feather either side of the true
 * outline. Textured quads get no feather.
 */
#include "engine/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/Path.h"

namespace engine {

namespace {
constexpr float Pi = 3.14159265358979f;

// Keeps the colour channels, so that a feather fades in alpha alone and does not darken towards
// black.
Color Transparent(Color c) {
    return {c.r, c.g, c.b, 0};
}
}  // namespace

int Mesh::AddVertex(Vec2 p, Color c, Vec2 uv) {
    vertices.push_back({p, c, uv});
    return static_cast<int>(vertices.size()) - 1;
}

void Mesh::AddTriangle(int a, int b, int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void Mesh::AddConvexPolygon(std::span<const Vec2> pts, Color color, float feather) {
    const std::size_t n = pts.size();
    if (n < 3) return;
    float area = 0;
    // Sums to twice the signed area: a 10 by 10 square gives 200 or -200, depending on its
    // direction.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) area += Vec2::Cross(pts[j], pts[i]);
    // Points on one line enclose nothing and have no outward side.
    if (std::abs(area) < 1e-6f) return;
    const float side = area > 0 ? 1.f : -1.f;
    const float hf = feather * 0.5f;
    const int base = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
        const Vec2 d0 = (cur - prev).Normalized(), d1 = (next - cur).Normalized();
        // Outward normals for the winding found above.
        const Vec2 n0 = Vec2{d0.y, -d0.x} * side, n1 = Vec2{d1.y, -d1.x} * side;
        Vec2 m = (n0 + n1).Normalized();
        // Dividing by this dot keeps the feather's width constant along both edges; its lower
        // limit stops a needle-sharp corner from shooting out. For a square corner at {0, 0} with
        // feather 1, m is {-0.71, -0.71}, dot is 0.71 and the offset is {-0.5, -0.5}.
        const float dot = std::max(Vec2::Dot(m, n1), 0.25f);
        // Opposite normals cancel to zero, so one edge's normal stands in.
        if (m == Vec2{}) m = n1;
        const Vec2 off = m * (hf / dot);
        // Solid vertices take the even offsets from base and transparent ones the odd; the index
        // arithmetic below depends on it.
        AddVertex(cur - off, color);
        AddVertex(cur + off, Transparent(color));
    }
    // A fan from the first solid vertex, which fills the outline correctly only because it is
    // convex.
    for (std::size_t i = 1; i + 1 < n; ++i)
        AddTriangle(base, base + static_cast<int>(2 * i), base + static_cast<int>(2 * (i + 1)));
    // Joins each solid edge to its transparent twin; the modulo closes the last edge onto the
    // first.
    for (std::size_t i = 0; i < n; ++i) {
        const int a = base + static_cast<int>(2 * i),
                  b = base + static_cast<int>(2 * ((i + 1) % n));
        AddTriangle(a, a + 1, b + 1);
        AddTriangle(a, b + 1, b);
    }
}

void Mesh::AddCircle(Vec2 c, float r, Color inner, Color outer, float feather) {
    if (r <= 0) return;
    const int n = Path::SegmentsFor(r);
    const float hf = feather * 0.5f;
    // For a radius below half the feather the solid rim shrinks to the centre instead of turning
    // inside out.
    const float rin = std::max(r - hf, 0.f), rout = r + hf;
    const int centre = AddVertex(c, inner);
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < n; ++i) {
        const float t = 2 * Pi * static_cast<float>(i) / static_cast<float>(n);
        const Vec2 d{std::cos(t), std::sin(t)};
        AddVertex(c + d * rin, outer);
        AddVertex(c + d * rout, Transparent(outer));
    }
    for (int i = 0; i < n; ++i) {
        const int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
        // The gradient comes from interpolating between the centre vertex and the rim vertices.
        AddTriangle(centre, a, b);
        AddTriangle(a, a + 1, b + 1);
        AddTriangle(a, b + 1, b);
    }
}

void Mesh::AddRing(Vec2 c, float r0, float r1, Color color, float feather) {
    // Accepts the radii in either order; from here on r0 is the outer one and width is not
    // negative.
    if (r1 > r0) std::swap(r0, r1);
    if (r0 <= 0) return;
    const int n = Path::SegmentsFor(r0);
    const float hf = feather * 0.5f;
    float width = r0 - r1;
    Color core = color;
    // A width of 0.25 with feather 1 keeps a quarter of the alpha. Feather must exceed width to
    // get here, so the divisor is above zero.
    if (width < feather)
        core.a *= std::max(width, 0.f) / feather;  // thinner than a pixel: fade instead
    const float mid = (r0 + r1) * 0.5f;
    // Radii 50 and 40 with feather 1 give a solid band from 49.5 to 40.5, fading out at 50.5 and
    // 39.5. A thin ring collapses both solid radii onto the middle.
    const float a0 = std::max(mid + std::max(width * 0.5f - hf, 0.f), 0.f);
    const float a1 = std::max(mid - std::max(width * 0.5f - hf, 0.f), 0.f);
    const float o0 = a0 + feather, o1 = std::max(a1 - feather, 0.f);
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < n; ++i) {
        const float t = 2 * Pi * static_cast<float>(i) / static_cast<float>(n);
        const Vec2 d{std::cos(t), std::sin(t)};
        AddVertex(c + d * o0, Transparent(core));
        AddVertex(c + d * a0, core);
        AddVertex(c + d * a1, core);
        AddVertex(c + d * o1, Transparent(core));
    }
    for (int i = 0; i < n; ++i) {
        const int a = base + 4 * i, b = base + 4 * ((i + 1) % n);
        // Three bands between neighbouring spokes: outer fade, solid core, inner fade.
        for (int k = 0; k < 3; ++k) {
            AddTriangle(a + k, a + k + 1, b + k + 1);
            AddTriangle(a + k, b + k + 1, b + k);
        }
    }
}

void Mesh::AddPolyline(std::span<const Vec2> in, float width, Color color, float feather) {
    const std::vector<float> widths(in.size(), width);
    const std::vector<Color> colors(in.size(), color);
    AddPolyline(in, widths, colors, feather);
}

void Mesh::AddPolyline(std::span<const Vec2> in, std::span<const float> inWidths,
                       std::span<const Color> inColors, float feather) {
    // Drop repeated points: they have no direction.
    std::vector<Vec2> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    // The shortest of the three spans sets how many points are used.
    for (std::size_t i = 0; i < in.size() && i < inWidths.size() && i < inColors.size(); ++i) {
        // Measured from the last point kept, so a run of tiny steps is not lost: a point is taken
        // once it is more than 0.001 away. Width and colour are skipped with it to keep the arrays
        // aligned.
        if (!pts.empty() && (in[i] - pts.back()).SqrLength() <= 1e-6f) continue;
        pts.push_back(in[i]);
        widths.push_back(std::max(inWidths[i], 0.f));
        colors.push_back(inColors[i]);
    }
    if (pts.size() < 2) return;
    const float hf = feather * 0.5f;
    const std::size_t n = pts.size();
    const int base = static_cast<int>(vertices.size());
    std::vector<bool> hasCore(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float width = widths[i];
        Color core = colors[i];
        if (width < feather) core.a *= width / feather;  // thinner than the feather: fade instead
        // Distances from the centre line: width 4 with feather 1 gives 1.5 and 2.5, width 0.5
        // gives 0 and 1.
        const float inner = std::max(width * 0.5f - hf, 0.f),
                    outer = std::max(width * 0.5f, hf) + hf;
        hasCore[i] = inner > 0;
        const Vec2 dPrev =
            i > 0 ? (pts[i] - pts[i - 1]).Normalized() : (pts[1] - pts[0]).Normalized();
        // An end point uses its single segment for both directions, which leaves the end cut
        // square.
        const Vec2 dNext = i + 1 < n ? (pts[i + 1] - pts[i]).Normalized() : dPrev;
        const Vec2 nPrev{-dPrev.y, dPrev.x}, nNext{-dNext.y, dNext.x};
        Vec2 m = (nPrev + nNext).Normalized();
        if (m == Vec2{}) m = nNext;
        // Lengthens the offset at a bend so the line keeps its width: a right angle gives 1.41.
        // The limit of 0.4 caps it at 2.5.
        const float scale = 1.f / std::max(Vec2::Dot(m, nNext), 0.4f);
        const Vec2 p = pts[i];
        AddVertex(p + m * (outer * scale), Transparent(core));
        AddVertex(p + m * (inner * scale), core);
        AddVertex(p - m * (inner * scale), core);
        AddVertex(p - m * (outer * scale), Transparent(core));
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int a = base + static_cast<int>(4 * i), b = a + 4;
        for (int k = 0; k < 3; ++k) {
            // Without a core at either end the middle band has no area.
            if (k == 1 && !hasCore[i] && !hasCore[i + 1]) continue;
            AddTriangle(a + k, a + k + 1, b + k + 1);
            AddTriangle(a + k, b + k + 1, b + k);
        }
    }
}

void Mesh::AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color) {
    const Color colors[4] = {color, color, color, color};
    AddQuad(corners, uvs, colors);
}

void Mesh::AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color (&colors)[4]) {
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 4; ++i) AddVertex(corners[i], colors[i], uvs[i]);
    // Both triangles share the diagonal from corner 0 to corner 2, so the corners must go round
    // the quad, not zigzag.
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base, base + 2, base + 3);
}

}  // namespace engine

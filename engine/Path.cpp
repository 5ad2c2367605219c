/*
 * Builds outlines as lists of points, turning curves into short straight pieces on the way in.
 * Points drawn one by one collect in an open contour, which moves to the finished ones when a new
 * move, a close, a whole shape, a transform or a reader such as the bounds needs it. Whole shapes
 * are computed as points and pass through one helper that fixes their winding, while contours
 * drawn by hand keep the direction they were drawn in. Contours are closed implicitly, so the
 * first point need not be repeated.
 */
#include "engine/Path.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float Pi = 3.14159265358979f;

// Shoelace sum, with j trailing i so that the closing edge counts too. The corners (0,0), (1,0),
// (1,1), (0,1) give +1, the positive winding here. For an empty contour j wraps round, but the
// loop never runs.
float SignedArea(const std::vector<Vec2>& c) {
    float a = 0;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) a += Vec2::Cross(c[j], c[i]);
    return a * 0.5f;
}

std::vector<Vec2> CirclePoints(Vec2 centre, float rx, float ry, float rotation) {
    const int n = Path::SegmentsFor(std::max(rx, ry));
    std::vector<Vec2> pts;
    pts.reserve(static_cast<std::size_t>(n));
    const float cr = std::cos(rotation), sr = std::sin(rotation);
    for (int i = 0; i < n; ++i) {
        const float t = 2 * Pi * static_cast<float>(i) / static_cast<float>(n);
        const float x = std::cos(t) * rx, y = std::sin(t) * ry;
        pts.push_back({centre.x + x * cr - y * sr, centre.y + x * sr + y * cr});
    }
    return pts;
}
}  // namespace

// For example, Translate({10, 0}).After(Scale(2, 2)) takes x = 3 to 16: scaled to 6, then moved.
Affine Affine::After(const Affine& m) const {
    // this * m, so that m applies first.
    return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

Affine Affine::Rotate(float r) {
    const float cr = std::cos(r), sr = std::sin(r);
    return {cr, sr, -sr, cr, 0, 0};
}

// Growing with the square root keeps the gap between chord and arc near 0.14 pixels: radius 100
// gives 60 segments. Radii up to 4, negative ones included, get 12; beyond about 700 the cap of
// 160 holds and the gap widens.
int Path::SegmentsFor(float radius) {
    const int n = static_cast<int>(std::ceil(std::sqrt(std::max(radius, 0.f)) * 6.f));
    return std::clamp(n, 12, 160);
}

// Fewer than three points enclose nothing and are dropped. Being const, this also runs from
// readers, so reading a path ends its open contour and a later LineTo starts another.
void Path::FlushOpen() const {
    if (_open.size() >= 3) _contours.push_back(std::move(_open));
    // Also leaves the moved-from vector definitely empty.
    _open.clear();
}

Path& Path::MoveTo(Vec2 p) {
    FlushOpen();
    _open.push_back(p);
    return *this;
}

Path& Path::LineTo(Vec2 p) {
    // A repeated point would only add an edge of no length.
    if (_open.empty() || !(_open.back() == p)) _open.push_back(p);
    return *this;
}

Path& Path::QuadTo(Vec2 ctrl, Vec2 to) {
    const Vec2 from = _open.empty() ? ctrl : _open.back();
    const float len = (ctrl - from).Length() + (to - ctrl).Length();
    // The control legs are at least as long as the curve, so pieces come to about 3 pixels or less
    // until the cap: two legs of 30 give 20 pieces.
    const int n = std::clamp(static_cast<int>(len / 3.f), 4, 48);
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
        LineTo(from * (u * u) + ctrl * (2 * u * t) + to * (t * t));
    }
    return *this;
}

Path& Path::CubicTo(Vec2 c1, Vec2 c2, Vec2 to) {
    const Vec2 from = _open.empty() ? c1 : _open.back();
    const float len = (c1 - from).Length() + (c2 - c1).Length() + (to - c2).Length();
    const int n = std::clamp(static_cast<int>(len / 3.f), 4, 64);
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
        LineTo(from * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + to * (t * t * t));
    }
    return *this;
}

Path& Path::Close() {
    FlushOpen();
    return *this;
}

// Flushing first keeps the open contour ahead of this one. A contour of zero area counts as
// positive.
void Path::AddWound(std::vector<Vec2> contour, bool positive) {
    FlushOpen();
    if (contour.size() < 3) return;
    if ((SignedArea(contour) >= 0) != positive) std::reverse(contour.begin(), contour.end());
    _contours.push_back(std::move(contour));
}

Path& Path::AddPolygon(std::span<const Vec2> points) {
    AddWound({points.begin(), points.end()}, true);
    return *this;
}

Path& Path::AddRect(Rect r) {
    AddWound(
        {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}},
        true);
    return *this;
}

Path& Path::AddRoundedRect(Rect r, float radius) {
    radius = std::clamp(radius, 0.f, std::min(r.width, r.height) * 0.5f);
    if (radius <= 0.01f) return AddRect(r);
    // Segments per quarter turn; both ends are included, so radius 16 gives n = 6 and 28 points in
    // all. The straight sides are the joins between corners.
    const int n = std::max(3, Path::SegmentsFor(radius) / 4);
    std::vector<Vec2> pts;
    const Vec2 corners[4] = {{r.x + r.width - radius, r.y + radius},
                             {r.x + r.width - radius, r.y + r.height - radius},
                             {r.x + radius, r.y + r.height - radius},
                             {r.x + radius, r.y + radius}};
    for (int k = 0; k < 4; ++k) {
        // Starts straight up at the top right corner, as y grows downwards, and goes on a quarter
        // turn per corner.
        const float start = -Pi / 2 + static_cast<float>(k) * Pi / 2;
        for (int i = 0; i <= n; ++i) {
            const float t = start + (Pi / 2) * static_cast<float>(i) / static_cast<float>(n);
            pts.push_back(
                {corners[k].x + std::cos(t) * radius, corners[k].y + std::sin(t) * radius});
        }
    }
    AddWound(std::move(pts), true);
    return *this;
}

Path& Path::AddEllipse(Vec2 centre, float rx, float ry, float rotation) {
    if (rx <= 0 || ry <= 0) return *this;
    AddWound(CirclePoints(centre, rx, ry, rotation), true);
    return *this;
}

Path& Path::AddRing(Vec2 centre, float outer, float inner) {
    if (outer <= 0) return *this;
    AddWound(CirclePoints(centre, outer, outer, 0), true);
    // Inside the hole the windings +1 and -1 cancel to 0, which is unfilled. An inner radius not
    // below the outer one leaves a full disc.
    if (inner > 0 && inner < outer) AddWound(CirclePoints(centre, inner, inner, 0), false);
    return *this;
}

Path& Path::AddStar(Vec2 centre, float outer, float inner, int points, float rotation) {
    if (points < 2) return *this;
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        const float t = rotation - Pi / 2 + Pi * static_cast<float>(i) / static_cast<float>(points);
        pts.push_back({centre.x + std::cos(t) * r, centre.y + std::sin(t) * r});
    }
    AddWound(std::move(pts), true);
    return *this;
}

Path& Path::AddStroke(std::span<const Vec2> points, float width, bool closed) {
    if (points.empty() || width <= 0) return *this;
    const float h = width * 0.5f;
    const std::size_t n = points.size();
    // An open single point has no segments, so only its disc is drawn, as a dot.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % n];
        const Vec2 d = (b - a).Normalized();
        // Without a direction there is no normal to widen along; the discs below still cover the
        // points.
        if (d == Vec2{}) continue;
        const Vec2 nrm{-d.y * h, d.x * h};
        AddWound({a + nrm, b + nrm, b - nrm, a - nrm}, true);
    }
    // Round joins and caps: discs merge with the segments under the non-zero rule.
    for (std::size_t i = 0; i < n; ++i) AddWound(CirclePoints(points[i], h, h, 0), true);
    return *this;
}

Path& Path::AddPath(const Path& other) {
    FlushOpen();
    for (auto& c : other.Contours()) _contours.push_back(c);
    return *this;
}

Path& Path::Transform(const Affine& m) {
    FlushOpen();
    const bool flips = (m.a * m.d - m.b * m.c) < 0;
    for (auto& c : _contours) {
        for (auto& p : c) p = m.Apply(p);
        // A mirror turns every winding round; turn them back so unions still merge.
        if (flips) std::reverse(c.begin(), c.end());
    }
    return *this;
}

Rect Path::Bounds() const {
    FlushOpen();
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (auto& c : _contours) {
        for (auto& p : c) {
            // The first point seeds the box, otherwise the origin would be counted in.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

// The reference is to the path's own list, so later changes to the path show through it.
const std::vector<std::vector<Vec2>>& Path::Contours() const {
    FlushOpen();
    return _contours;
}

}  // namespace engine

#pragma once
#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine {

// A 2D affine map: p' = (a*x + c*y + e, b*x + d*y + f).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This map applied after `first`.
    Affine After(const Affine& first) const;
    static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Radians, turning +x towards +y.
    static Affine Rotate(float radians);
};

// Closed outlines filled with the non-zero rule, in pixel units. Curves are flattened
// as they are added. Shapes added whole (circles, strokes, stars) all wind the same
// way, so overlapping pieces of one path merge instead of cancelling; a ring's hole
// winds the other way.
class Path {
public:
    Path& MoveTo(Vec2 p);
    Path& LineTo(Vec2 p);
    Path& QuadTo(Vec2 control, Vec2 to);
    Path& CubicTo(Vec2 c1, Vec2 c2, Vec2 to);
    Path& Close();

    Path& AddPolygon(std::span<const Vec2> points);
    Path& AddRect(Rect r);
    Path& AddRoundedRect(Rect r, float radius);
    Path& AddCircle(Vec2 centre, float radius) { return AddEllipse(centre, radius, radius); }
    Path& AddEllipse(Vec2 centre, float rx, float ry, float rotation = 0);
    Path& AddRing(Vec2 centre, float outer, float inner);
    // A star of `points` tips; rotation 0 puts the first tip straight up (towards -y).
    Path& AddStar(Vec2 centre, float outer, float inner, int points, float rotation = 0);
    // A wide line along the points with round joins and caps.
    Path& AddStroke(std::span<const Vec2> points, float width, bool closed = false);
    Path& AddPath(const Path& other);

    Path& Transform(const Affine& m);
    bool Empty() const { return _contours.empty() && _open.empty(); }
    // Bounds of every point; an empty rect for an empty path.
    Rect Bounds() const;
    const std::vector<std::vector<Vec2>>& Contours() const;

    // Segments for a circle of that radius in pixels: smooth but not wasteful.
    static int SegmentsFor(float radius);

private:
    void AddWound(std::vector<Vec2> contour, bool positive);
    void FlushOpen() const;

    mutable std::vector<std::vector<Vec2>> _contours;
    mutable std::vector<Vec2> _open;
};

}  // namespace engine

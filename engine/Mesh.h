#pragma once
#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine {

// One corner of a triangle in pixels, with a straight (not premultiplied) colour and
// a texture coordinate (0..1 across the image).
struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

// Triangles for the per-frame shapes of a scene. Edges are anti-aliased by a thin
// feather that fades to transparent, so every backend draws smooth shapes from
// plain triangles.
class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }

    int AddVertex(Vec2 p, Color c, Vec2 uv = {});
    void AddTriangle(int a, int b, int c);
    // Points in order round a convex outline (either way round).
    void AddConvexPolygon(std::span<const Vec2> points, Color color, float feather = 1.f);
    // Radial gradient from the centre to the rim.
    void AddCircle(Vec2 centre, float radius, Color inner, Color outer, float feather = 1.f);
    void AddRing(Vec2 centre, float outerRadius, float innerRadius, Color color,
                 float feather = 1.f);
    // A wide line with mitred joins (sharp corners are cut short), flat ends.
    void AddPolyline(std::span<const Vec2> points, float width, Color color, float feather = 1.f);
    // The same with a width and a colour at every point (tapering, fading streaks).
    void AddPolyline(std::span<const Vec2> points, std::span<const float> widths,
                     std::span<const Color> colors, float feather = 1.f);
    // A textured quad: corners and their texture coordinates in order round the quad.
    void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color);
    void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color (&colors)[4]);
};

}  // namespace engine

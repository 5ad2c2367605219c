#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/Mesh.h"

namespace engine {

class Path;

// One premultiplied RGBA pixel.
struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Pixel&) const = default;
};

// How a filled shape is coloured: one colour, or a linear or radial gradient
// (positions in the canvas's pixels).
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Color c0, c1;
    Vec2 p0, p1;
    float radius = 1;

    static Paint Solid(Color c) { return {Kind::Solid, c, c, {}, {}, 1}; }
    static Paint Linear(Vec2 from, Color a, Vec2 to, Color b) {
        return {Kind::Linear, a, b, from, to, 1};
    }
    static Paint Radial(Vec2 centre, float radius, Color inner, Color outer) {
        return {Kind::Radial, inner, outer, centre, centre, radius};
    }
    Color At(Vec2 p) const;
};

// Where and how an image lands on a canvas: centre and size in pixels, turned
// counter-clockwise as seen on screen, tinted by a colour (multiplied).
struct ImageDraw {
    Vec2 centre;
    Vec2 size;
    float rotation = 0;  // degrees
    bool flipX = false;
    Color tint;
    constexpr bool operator==(const ImageDraw&) const = default;
};

// A software picture: premultiplied RGBA pixels, row by row from the top. Draws
// anti-aliased paths (for the procedural art), triangles with interpolated colours
// and texture coordinates (the per-frame shapes), and images. Everything is
// integer-exact or plain float arithmetic in a fixed order, so the same calls give
// the same pixels.
class PaintCanvas {
public:
    PaintCanvas() = default;
    PaintCanvas(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width <= 0 || _height <= 0; }
    std::span<Pixel> Pixels() { return _pixels; }
    std::span<const Pixel> Pixels() const { return _pixels; }
    Pixel At(int x, int y) const;
    // The straight colour at a pixel; transparent outside the canvas.
    Color ColorAt(int x, int y) const;
    std::size_t Bytes() const { return _pixels.size() * sizeof(Pixel); }

    void Clear(Color c);
    // Anti-aliased fill with the non-zero rule, inside the clip when one is set.
    void Fill(const Path& path, const Paint& paint);
    // Limits later fills to a shape (soft-edged). Null removes the clip.
    void SetClip(const Path* path);

    void DrawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                       const PaintCanvas* texture, Rect clip);
    void DrawImage(const PaintCanvas& image, const ImageDraw& draw, Rect clip);

    // Straight alpha copy, for files and for textures that want it; fully transparent
    // pixels take the colour of a neighbour so that filtering shows no dark fringe.
    std::vector<std::uint8_t> ToStraightRGBA() const;

private:
    template <class Sink>
    void Rasterize(const Path& path, Sink&& sink) const;
    // u, v in pixels. Outside the picture reads as transparent, or as the nearest
    // edge pixel when clamping (tiles that repeat must not fade at their seams).
    Pixel SampleBilinear(float u, float v, bool clampEdges) const;

    int _width = 0, _height = 0;
    std::vector<Pixel> _pixels;
    std::vector<std::uint8_t> _clip;  // empty: no clip
};

// Premultiplied pixel of a straight colour.
Pixel ToPixel(Color c);

}  // namespace engine

// The software raster: anti-aliased path fills, triangles that meet without seams or
// double blending, image draws, and the feathered meshes every backend draws.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Mesh.h"
#include "engine/PaintCanvas.h"
#include "engine/Path.h"

namespace {

using engine::Color;
using engine::Paint;
using engine::PaintCanvas;
using engine::Path;
using engine::Vec2;

constexpr float Pi = 3.14159265f;
// A clip rectangle far larger than the canvases here, for draws that should not be cut.
constexpr engine::Rect Everything{0, 0, 1e6f, 1e6f};

// Sum of alpha over the canvas, in pixels.
double Coverage(const PaintCanvas& c) {
    // A half-covered pixel of an opaque shape adds about 0.5, so the sum comes close to the
    // geometric area, soft edges included. This holds for opaque paint on an empty canvas.
    double sum = 0;
    for (const auto& p : c.Pixels()) sum += p.a / 255.0;
    return sum;
}

TEST(CanvasTest, FilledShapesCoverTheirAreaWithSoftEdges) {
    struct Case {
        const char* what;
        Path path;
        double area;
    };
    // Its area is half the cross product of two edges: 0.5 * |80 * 70 - 20 * 10| = 2700. The two
    // squares below count their shared 20 x 20 once, and the stroke's round ends add up to one
    // circle of radius 5.
    std::vector<Vec2> triangle{{10, 10}, {90, 20}, {30, 80}};
    const std::vector<Case> cases = {
        {"circle", Path().AddCircle({50, 50}, 30), Pi * 30 * 30},
        {"ring", Path().AddRing({50, 50}, 40, 20), Pi * (40 * 40 - 20 * 20)},
        {"triangle", Path().AddPolygon(triangle),
         0.5 * std::abs((90 - 10) * (80 - 10) - (30 - 10) * (20 - 10))},
        {"overlapping squares merge", Path().AddRect({10, 10, 40, 40}).AddRect({30, 30, 40, 40}),
         2 * 1600.0 - 400.0},
        {"stroke", Path().AddStroke(std::vector<Vec2>{{20, 50}, {80, 50}}, 10), 60 * 10 + Pi * 25},
    };
    for (const Case& c : cases) {
        PaintCanvas canvas(100, 100);
        canvas.Fill(c.path, Paint::Solid({1, 0, 0, 1}));
        EXPECT_NEAR(Coverage(canvas), c.area, c.area * 0.01) << c.what;
    }
    PaintCanvas canvas(100, 100);
    // The half in the radius puts the top edge at 50 - 30.5 = 19.5, in the middle of pixel row 19.
    canvas.Fill(Path().AddCircle({50, 50}, 30.5f), Paint::Solid({1, 0, 0, 1}));
    EXPECT_EQ(canvas.At(50, 50).a, 255);
    EXPECT_EQ(canvas.At(50, 5).a, 0);
    const int edge = canvas.At(50, 19).a;  // the circle's top edge halves this pixel
    EXPECT_GT(edge, 20);
    EXPECT_LT(edge, 235);
    PaintCanvas ring(100, 100);
    ring.Fill(Path().AddRing({50, 50}, 40, 20), Paint::Solid({1, 1, 1, 1}));
    EXPECT_EQ(ring.At(50, 50).a, 0) << "the hole stays empty";
}

TEST(CanvasTest, OverlapsInOnePathAreBlendedOnceAndClipsLimitFills) {
    PaintCanvas c(100, 100);
    // The point (40, 40) lies in both squares and (15, 15) in the first alone. Blending half alpha
    // twice would give 0.75, about 191, in place of 128.
    c.Fill(Path().AddRect({10, 10, 40, 40}).AddRect({30, 30, 40, 40}),
           Paint::Solid({0, 0, 1, 0.5f}));
    EXPECT_NEAR(c.At(40, 40).a, 128, 1) << "the overlap is not darker";
    EXPECT_EQ(c.At(40, 40), c.At(15, 15));

    PaintCanvas clipped(100, 100);
    // A named path, since SetClip is given its address and the path has to be there while the clip
    // is in use.
    const Path left = Path().AddRect({0, 0, 50, 100});
    clipped.SetClip(&left);
    clipped.Fill(Path().AddRect({0, 0, 100, 100}), Paint::Solid({1, 1, 1, 1}));
    clipped.SetClip(nullptr);
    EXPECT_EQ(clipped.At(25, 50).a, 255);
    EXPECT_EQ(clipped.At(75, 50).a, 0);
}

TEST(CanvasTest, GradientsRunBetweenTheirEnds) {
    PaintCanvas c(100, 10);
    // The colour follows the pixel's centre: column 2 is at 2.5 of 100, about 6 of 255, and column
    // 97 at 97.5, about 249.
    c.Fill(Path().AddRect({0, 0, 100, 10}),
           Paint::Linear({0, 0}, {0, 0, 0, 1}, {100, 0}, {1, 1, 1, 1}));
    EXPECT_LT(c.At(2, 5).r, 10);
    EXPECT_NEAR(c.At(50, 5).r, 128, 3);
    EXPECT_GT(c.At(97, 5).r, 245);
}

TEST(CanvasTest, TrianglesSharingAnEdgeNeitherGapNorOverlap) {
    // A quad at half alpha split along a diagonal that passes through pixel centres.
    PaintCanvas c(64, 64);
    // Both triangles use the edge from (8, 8) to (56, 56), which runs through centres such as
    // (20.5, 20.5). Each such pixel must belong to exactly one of them: drawn by neither it would
    // stay at 0, drawn by both it would reach about 191.
    std::vector<engine::Vertex> v{{{8, 8}, {1, 1, 1, 0.5f}, {}},
                                  {{56, 8}, {1, 1, 1, 0.5f}, {}},
                                  {{56, 56}, {1, 1, 1, 0.5f}, {}},
                                  {{8, 56}, {1, 1, 1, 0.5f}, {}}};
    std::vector<int> idx{0, 1, 2, 0, 2, 3};
    c.DrawTriangles(v, idx, nullptr, Everything);
    for (int y = 8; y < 56; ++y) {
        // An assertion stops at the first bad pixel, where an expectation could report up to 48 *
        // 48 of them.
        for (int x = 8; x < 56; ++x) ASSERT_NEAR(c.At(x, y).a, 128, 1) << x << "," << y;
    }
    EXPECT_EQ(c.At(4, 4).a, 0);
    EXPECT_EQ(c.At(60, 30).a, 0);
}

TEST(CanvasTest, ImagesLandTurnedFlippedAndTinted) {
    // A 2x2 picture: red top left, the rest blue.
    PaintCanvas img(2, 2);
    img.Clear({0, 0, 1, 1});
    // The first pixel in the array is the top left one.
    img.Pixels()[0] = engine::ToPixel({1, 0, 0, 1});
    struct Case {
        const char* what;
        float rotation;
        bool flip;
        int redX, redY;  // where the red quarter lands on a 20x20 draw at (10, 10)
    };
    // Each source pixel fills a 10 x 10 quarter of the canvas. The probes sit near the middle of a
    // quarter, away from the borders where neighbouring colours could mix.
    const Case cases[] = {
        {"as is", 0, false, 5, 5},
        {"flipped", 0, true, 15, 5},
        {"turned a quarter counter-clockwise", 90, false, 5, 15},
        {"turned half round", 180, false, 15, 15},
    };
    for (const Case& k : cases) {
        PaintCanvas c(20, 20);
        engine::ImageDraw d;
        d.centre = {10, 10};
        d.size = {20, 20};
        d.rotation = k.rotation;
        d.flipX = k.flip;
        c.DrawImage(img, d, Everything);
        const Color red = c.ColorAt(k.redX, k.redY);
        EXPECT_GT(red.r, 0.9f) << k.what;
        EXPECT_LT(red.b, 0.1f) << k.what;
    }
    PaintCanvas c(4, 4);
    engine::ImageDraw d;
    // Centred at (2, 2) with size 2, the image covers 1 to 3 on both axes: each source pixel meets
    // one canvas pixel, and (0, 0) stays outside.
    d.centre = {2, 2};
    d.size = {2, 2};
    d.tint = {1, 1, 1, 0.5f};
    c.DrawImage(img, d, Everything);
    EXPECT_NEAR(c.At(1, 1).a, 128, 1) << "drawn at its own size, tinted to half alpha";
    EXPECT_EQ(c.At(0, 0).a, 0);
}

TEST(CanvasTest, FeatheredMeshesCoverTheirGeometricArea) {
    struct Case {
        const char* what;
        engine::Mesh mesh;
        double area;
    };
    std::vector<Case> cases(4);
    const std::vector<Vec2> square{{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    cases[0] = {"convex polygon", {}, 3600};
    cases[0].mesh.AddConvexPolygon(square, {1, 1, 1, 1});
    cases[1] = {"circle", {}, Pi * 25 * 25};
    cases[1].mesh.AddCircle({50, 50}, 25, {1, 1, 1, 1}, {1, 1, 1, 1});
    cases[2] = {"ring", {}, Pi * (30 * 30 - 20 * 20)};
    cases[2].mesh.AddRing({50, 50}, 30, 20, {1, 1, 1, 1});
    // Length times width for both segments, 800 in all. At the corner the 4 x 4 overlap on the
    // inside makes up for the 4 x 4 square on the outside, so a mitred corner with flat ends has
    // just this area.
    cases[3] = {"polyline with a corner", {}, 60 * 8 + 40 * 8};
    cases[3].mesh.AddPolyline(std::vector<Vec2>{{20, 30}, {80, 30}, {80, 70}}, 8, {1, 1, 1, 1});
    for (const Case& k : cases) {
        PaintCanvas c(100, 100);
        c.DrawTriangles(k.mesh.vertices, k.mesh.indices, nullptr, Everything);
        // The feather has to take from the inside about what it adds outside. A one-pixel fringe
        // lying wholly outside the 60 x 60 square would add about 120, past the 108 allowed.
        EXPECT_NEAR(Coverage(c), k.area, k.area * 0.03) << k.what;
    }
}

}  // namespace

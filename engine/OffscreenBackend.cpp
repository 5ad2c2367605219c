/*
 * Draws frames into an in-memory canvas, turning view-relative coordinates into canvas coordinates
 * and clipping to the view. BeginFrame must come first, as it sizes the canvas and sets the view
 * that the other calls read. For a kept layer, BeginLayer diverts drawing to a second canvas,
 * EndLayer brings the frame back, and DrawLayer copies the layer into it.
 */
#include "engine/OffscreenBackend.h"

#include <algorithm>

#include "engine/Path.h"

namespace engine {

void OffscreenBackend::BeginFrame(const FrameSetup& setup) {
    // The canvas is reused between frames while the target size stays the same.
    if (_target.Width() != setup.targetWidth || _target.Height() != setup.targetHeight)
        _target = PaintCanvas(setup.targetWidth, setup.targetHeight);
    _view = setup.view;
    const bool boxed = _view.x > 0 || _view.y > 0 ||
                       _view.width < static_cast<float>(_target.Width()) ||
                       _view.height < static_cast<float>(_target.Height());
    // Fills the whole target, bars and view alike; the view is painted over next, so this must
    // come first.
    if (boxed) _target.Clear(setup.bars);
    // The view is whole pixels in practice; a plain fill keeps it exact.
    const int x0 = static_cast<int>(_view.x), y0 = static_cast<int>(_view.y);
    const int x1 = static_cast<int>(_view.x + _view.width),
              y1 = static_cast<int>(_view.y + _view.height);
    _background = setup.background;
    const Pixel bg = ToPixel(setup.background);
    auto pixels = _target.Pixels();
    // Clamped to the canvas, since a view reaching past it would write outside the pixel array.
    for (int y = std::max(y0, 0); y < std::min(y1, _target.Height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, _target.Width()); ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_target.Width()) +
                   static_cast<std::size_t>(x)] = bg;
    }
}

bool OffscreenBackend::BeginLayer() {
    if (!_keepsLayer) return false;
    PaintCanvas layer(_target.Width(), _target.Height());
    layer.Clear(_background);
    // The unfinished frame is parked in _layer, replacing the layer kept before.
    _layer = std::move(_target);
    _target = std::move(layer);
    return true;
}

void OffscreenBackend::EndLayer() {
    // Swaps frame and layer back, so it may only follow a BeginLayer that returned true.
    std::swap(_target, _layer);
    _layerView = _view;
    _layerKept = true;
}

bool OffscreenBackend::DrawLayer() {
    // A layer drawn for another view or target size would not line up; false tells the caller that
    // nothing was copied.
    if (!_layerKept || !(_layerView == _view) || _layer.Width() != _target.Width() ||
        _layer.Height() != _target.Height())
        return false;
    const int x0 = std::max(static_cast<int>(_view.x), 0),
              y0 = std::max(static_cast<int>(_view.y), 0);
    const int x1 = std::min(static_cast<int>(_view.x + _view.width), _target.Width()),
              y1 = std::min(static_cast<int>(_view.y + _view.height), _target.Height());
    auto from = _layer.Pixels();
    auto to = _target.Pixels();
    for (int y = y0; y < y1; ++y) {
        const std::size_t row =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(_target.Width());
        // Overwrites rather than blends, so this has to run before anything that should appear on
        // top.
        for (int x = x0; x < x1; ++x)
            to[row + static_cast<std::size_t>(x)] = from[row + static_cast<std::size_t>(x)];
    }
    return true;
}

void OffscreenBackend::DrawGeometry(std::span<const Vertex> vertices, std::span<const int> indices,
                                    const Bitmap* texture) {
    // The caller's vertices are read-only, so they are shifted in a copy; the member vector keeps
    // its storage between calls.
    _shifted.assign(vertices.begin(), vertices.end());
    for (Vertex& v : _shifted) v.position += Vec2{_view.x, _view.y};
    _target.DrawTriangles(_shifted, indices, texture ? &texture->Pixels() : nullptr, _view);
}

void OffscreenBackend::DrawImage(const Bitmap& image, const ImageDraw& draw) {
    ImageDraw d = draw;
    d.centre += Vec2{_view.x, _view.y};
    _target.DrawImage(image.Pixels(), d, _view);
}

}  // namespace engine

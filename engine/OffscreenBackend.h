#pragma once
#include <vector>

#include "engine/PaintCanvas.h"
#include "engine/Renderer.h"

namespace engine {

// Draws frames into a canvas in memory: screenshots, screenshot tests and the frame
// benchmark. The same calls give the same pixels on every run.
class OffscreenBackend final : public RenderBackend {
public:
    void BeginFrame(const FrameSetup& setup) override;
    void DrawGeometry(std::span<const Vertex> vertices, std::span<const int> indices,
                      const Bitmap* texture) override;
    void DrawImage(const Bitmap& image, const ImageDraw& draw) override;
    void EndFrame() override {}

    // Off unless asked for: screenshots are single frames. Tests turn it on to see that
    // frames drawn over a kept layer are the frames drawn in full.
    void SetKeepsLayer(bool keep) { _keepsLayer = keep; }
    bool CanKeepLayer() const override { return _keepsLayer; }
    bool BeginLayer() override;
    void EndLayer() override;
    bool DrawLayer() override;

    // The last frame, the size of the whole target.
    const PaintCanvas& Target() const { return _target; }

private:
    PaintCanvas _target;
    PaintCanvas _layer;  // while a layer is being drawn, the frame waits here
    Rect _view;
    Rect _layerView;
    Color _background;
    bool _keepsLayer = false, _layerKept = false;
    std::vector<Vertex> _shifted;
};

}  // namespace engine

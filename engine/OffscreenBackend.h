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

    // The last frame, the size of the whole target.
    const PaintCanvas& Target() const { return _target; }

private:
    PaintCanvas _target;
    Rect _view;
    std::vector<Vertex> _shifted;
};

}  // namespace engine

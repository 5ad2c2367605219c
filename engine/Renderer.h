#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/PaintCanvas.h"

namespace engine {

class Camera;
class Graphic;
class Image;
class LightningBolt;
class RectTransform;
class Text;
class LineRenderer;
class LogSink;
class Renderer;
class SpriteRenderer;
class TextRenderer;
class TrailRenderer;
class World;

// A finished picture that backends may turn into a texture once. Never changes;
// the id is never reused, so a backend can key its textures by it.
class Bitmap {
public:
    explicit Bitmap(PaintCanvas pixels);
    std::uint64_t Id() const { return _id; }
    const PaintCanvas& Pixels() const { return _pixels; }
    int Width() const { return _pixels.Width(); }
    int Height() const { return _pixels.Height(); }

private:
    std::uint64_t _id;
    PaintCanvas _pixels;
};
using BitmapPtr = std::shared_ptr<const Bitmap>;

// The frame's layout on the target: the whole target is cleared to `bars`, the game
// view (letterboxed inside it) to `background`. Later drawing is in view pixels
// (origin at the view's top left) and clipped to the view.
struct FrameSetup {
    int targetWidth = 0, targetHeight = 0;
    Rect view;
    Color bars{0, 0, 0, 1};
    Color background{0, 0, 0, 1};
};

// What a frame is drawn with. Every shape arrives as triangles or as an image, so
// all backends draw the same frame from the same calls.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame(const FrameSetup& setup) = 0;
    // Textured when `texture` is given (vertex colours multiply it).
    virtual void DrawGeometry(std::span<const Vertex> vertices, std::span<const int> indices,
                              const Bitmap* texture) = 0;
    virtual void DrawImage(const Bitmap& image, const ImageDraw& draw) = 0;
    virtual void EndFrame() = 0;

    // A kept layer: a picture of a frame's first draws (the battlefield's ground, or all
    // that lies under a dialog's dimming cover), copied in one go while those draws stay
    // as they were. Backends without one draw every frame in full.
    virtual bool CanKeepLayer() const { return false; }
    // Later draws go into the layer, which starts as the frame's view background, until
    // EndLayer; in view pixels as ever. False when it cannot be made: nothing may be
    // drawn for it then, and EndLayer is not called.
    virtual bool BeginLayer() { return false; }
    virtual void EndLayer() {}
    // Copies the layer over the view; false when there is none to copy (never made, made
    // for another view, or lost with the device).
    virtual bool DrawLayer() { return false; }

    void DrawMesh(const Mesh& mesh, const Bitmap* texture = nullptr) {
        if (!mesh.Empty()) DrawGeometry(mesh.vertices, mesh.indices, texture);
    }
};

// Draws nothing and counts what it was asked to draw (tests).
class NullBackend final : public RenderBackend {
public:
    struct Counts {
        int frames = 0;
        int geometryCalls = 0;
        int triangles = 0;
        int texturedCalls = 0;
        int images = 0;
    };
    void BeginFrame(const FrameSetup& setup) override;
    void DrawGeometry(std::span<const Vertex> vertices, std::span<const int> indices,
                      const Bitmap* texture) override;
    void DrawImage(const Bitmap& image, const ImageDraw& draw) override;
    void EndFrame() override {}

    const Counts& counts() const { return _counts; }
    void ResetCounts() { _counts = {}; }
    const FrameSetup& LastSetup() const { return _setup; }
    // Ids of the images drawn since the last BeginFrame, in order.
    const std::vector<std::uint64_t>& ImagesThisFrame() const { return _images; }

private:
    Counts _counts;
    FrameSetup _setup;
    std::vector<std::uint64_t> _images;
};

// Paints pictures from their names. The game supplies one; the engine keeps what
// it paints and asks again only for a new name or size.
class SpriteArt {
public:
    virtual ~SpriteArt() = default;
    // Fills the canvas (its whole area is the sprite's rectangle). False when the
    // name is unknown; the canvas is then thrown away.
    virtual bool PaintSprite(std::string_view name, PaintCanvas& canvas) const = 0;
    // One tile of a line material: x runs along the line (the tile repeats), y across
    // its width. False when the material is unknown.
    virtual bool PaintMaterial(std::string_view name, PaintCanvas& tile) const = 0;
};

// A piece of text in one colour.
struct TextRun {
    std::string text;
    Color color;
    constexpr bool operator==(const TextRun&) const = default;
};

// Splits text with <color=#RRGGBB[AA]> / <color=name> ... </color> tags into runs;
// other tags (<b>, <i>, <size=..>) are dropped. Unclosed tags run to the end.
std::vector<TextRun> ParseRichText(std::string_view text, Color base);

// Turns text into a picture: lines (split at '\n') centred under each other, each
// `lineHeight` pixels high, with a dark outline for legibility on any ground.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    virtual BitmapPtr Render(const std::vector<TextRun>& runs, int lineHeight, bool bold) = 0;
    // Width in pixels of one line of plain text as Render would draw it (for wrapping).
    // The default guesses from the number of characters.
    virtual float MeasureWidth(std::string_view text, int lineHeight, bool bold);
    // Changes whenever the face in use changes, so kept pictures of texts are redrawn.
    virtual std::uint64_t FaceKey() const { return 0; }
};

// Draws the world's enabled renderers through a camera: sprites, texts, lines,
// trails and lightning bolts, by sorting order and then creation order. Keeps the pictures it
// made (sprites at each pixel size, texts, line tiles) and drops those unused for a
// while, so a frame of an unchanged scene paints nothing new.
class SceneRenderer {
public:
    // Drawn over the world and the UI, in view pixels: screens the game does not own
    // (a shown ad). Registered overlays must outlive their registration.
    class Overlay {
    public:
        virtual ~Overlay() = default;
        virtual void DrawOverlay(SceneRenderer& renderer, RenderBackend& backend) = 0;
    };

    struct Stats {
        int sprites = 0;
        int texts = 0;
        int lines = 0;
        int bolts = 0;
        int trails = 0;
        int uiImages = 0;
        int uiTexts = 0;
        int culled = 0;
        int painted = 0;  // pictures made this frame
    };

    SceneRenderer(const SpriteArt* art, TextRasterizer* text, LogSink& log);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void SetTextRasterizer(TextRasterizer* text) { _text = text; }
    // Draws one frame; without a camera only the background is drawn.
    void Render(World& world, const Camera* camera, RenderBackend& backend,
                const FrameSetup& setup);

    void AddOverlay(Overlay* overlay);
    void RemoveOverlay(Overlay* overlay);

    // Shapes for overlays, in view pixels (y down).
    void FillRoundedRect(RenderBackend& backend, const Rect& rect, float radius, Color color);
    // A sprite of the art stretched over a rectangle, tinted.
    void DrawSpriteRect(RenderBackend& backend, std::string_view sprite, const Rect& rect,
                        Color tint = {1, 1, 1, 1});
    // View pixels per screen pixel this frame (the engine's screen may differ from the view).
    Vec2 ScreenToView() const { return _uiScale; }
    // A line of text centred on a point; `lineHeight` in pixels.
    void DrawLabel(RenderBackend& backend, std::string_view text, Vec2 centre, float lineHeight,
                   Color color, bool bold = true);

    const Stats& LastStats() const { return _stats; }
    // Draws at the start of the frame that the backend's kept layer stood for (0: none).
    std::size_t LayerDraws() const { return _layerUsed; }
    std::size_t CachedImages() const { return _cache.size(); }
    std::size_t CachedBytes() const { return _cachedBytes; }
    // Sprite names that had no art (each logged once).
    const std::unordered_set<std::string>& UnknownSprites() const { return _unknown; }
    // The picture used for a name that has no art.
    static void PaintPlaceholder(PaintCanvas& canvas);

    // Pixel sizes at which pictures of changing size are kept: exact up to 64, then in
    // steps of about 6 %, so a sprite being scaled by a tween does not repaint every
    // frame. A sprite that keeps its size gets a picture of exactly that size.
    static int CacheSize(float pixels);

private:
    struct Entry {
        BitmapPtr image;
        std::int64_t lastUsed = 0;
    };
    BitmapPtr SpriteImage(const std::string& name, int w, int h);
    BitmapPtr MaterialTile(const std::string& name, int length, int width);
    BitmapPtr TextImage(const std::vector<TextRun>& runs, int lineHeight, bool bold);
    BitmapPtr Keep(const std::string& key, BitmapPtr image);
    BitmapPtr Find(const std::string& key);
    void Evict();
    void SortRenderers(World& world);

    void DrawSprite(const SpriteRenderer& r, RenderBackend& backend);
    void DrawText(const TextRenderer& r, RenderBackend& backend);
    void DrawLine(const LineRenderer& r, RenderBackend& backend);
    void DrawBolt(const LightningBolt& r, RenderBackend& backend);
    void DrawTrail(const TrailRenderer& r, RenderBackend& backend);
    void DrawUI(World& world, RenderBackend& backend);
    void DrawUIImage(const Image& image, RenderBackend& backend);
    void DrawUIText(const Text& text, RenderBackend& backend);
    // Appends a rounded rectangle's triangles to `_mesh`.
    void AddRoundedRect(const Rect& rect, float radius, Color color);
    // Draws the untextured shapes in `_mesh` (view pixels): while they change from frame
    // to frame as triangles, once they have held still for a few frames as a picture
    // painted from the same triangles, which a software renderer copies far faster.
    void DrawShapes(RenderBackend& backend);
    std::string WrapText(const std::string& text, float width, int lineHeight, bool bold);
    // A canvas rectangle in view pixels (y down).
    Rect UIRectToView(const RectTransform& rect) const;

    Vec2 ToView(Vec3 world) const;

    // One call of a frame, recorded for the kept layer: an image, or triangles whose
    // vertices and indices are ranges of the frame's recording.
    struct Recorded {
        const Bitmap* image = nullptr;  // valid within its frame only
        std::uint64_t imageId = 0;      // 0: untextured triangles
        bool triangles = false;
        ImageDraw draw;
        std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    class Recorder;
    struct Recording {
        FrameSetup setup;
        std::vector<Recorded> draws;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        void Clear();
    };
    // Draws the world, the UI and the overlays into `backend`.
    void DrawScene(World& world, const Camera* camera, RenderBackend& backend,
                   const FrameSetup& setup);
    // Plays the recorded frame into the backend through its kept layer.
    void PlayWithLayer(RenderBackend& backend);
    static bool SameDraw(const Recording& a, std::size_t i, const Recording& b, std::size_t j);
    static void Play(const Recording& r, std::size_t from, std::size_t to, RenderBackend& backend);

    const SpriteArt* _art;
    TextRasterizer* _text;
    LogSink& _log;
    std::unordered_map<std::string, Entry> _cache;
    std::size_t _cachedBytes = 0;
    std::unordered_set<std::string> _unknown;
    struct SizeMemo {
        int w = 0, h = 0;
        std::int64_t changed = 0, seen = 0;
    };
    std::unordered_map<std::uint64_t, SizeMemo> _spriteSizes;  // by renderer serial
    struct ShapesMemo {
        std::int64_t since = 0, seen = 0;  // frames: first of the run seen, last seen
    };
    std::unordered_map<std::uint64_t, ShapesMemo> _shapesSeen;  // by ShapesHash
    std::vector<Vertex> _shifted;
    std::vector<Renderer*> _sorted;
    std::uint64_t _sortedVersion = UINT64_MAX;
    const World* _sortedWorld = nullptr;
    std::int64_t _frame = 0;
    Stats _stats;
    Mesh _mesh;
    std::string _key;

    std::vector<Graphic*> _graphics;
    std::vector<Vec2> _uiPoints;  // outlines of UI shapes, kept between frames
    std::unordered_map<std::string, std::string> _wrapMemo;
    std::vector<Overlay*> _overlays;
    std::unique_ptr<Recorder> _recorder;
    Recording _now, _last;
    std::size_t _layerLength = 0;  // draws the backend's layer holds
    std::size_t _layerUsed = 0;
    std::vector<std::size_t> _sameRun;  // common first draws with the frame before, latest last
    Vec2 _uiScale{1, 1};                // view pixels per screen pixel

    // This frame's camera mapping.
    const Camera* _camera = nullptr;
    float _pixelsPerUnit = 1;
    Vec2 _viewSize;
};

}  // namespace engine

/*
 * Turns a world into draw calls on a RenderBackend, one frame for each call of Render. The Draw
 * methods place a renderer in view pixels, then take a bitmap from a cache keyed by strings or
 * build triangles in the shared _mesh. For a backend that can keep a layer, the scene is recorded
 * first and compared with the frame before, so that a beginning that holds still is painted once
 * and reused. _frame dates the cache entries and memos, and Evict drops old ones by it. DrawScene
 * has to set the camera, view size and scale before anything is placed.
 */
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/Path.h"
#include "engine/Renderers.h"
#include "engine/World.h"

namespace engine {

namespace {

// Starts at 1, because a recording uses 0 for a draw without a texture. A new bitmap at a freed
// one's address still gets an id of its own, so ids can tell pictures apart where pointers cannot.
std::uint64_t g_nextImageId = 1;

constexpr std::int64_t EvictAfterFrames = 300;
// 67,108,864 bytes of pixels. Evict does its work in any frame that ends above this, not just in
// every 60th.
constexpr std::size_t CacheBudgetBytes = 64u << 20;
// A line that asks for more tiles is drawn plain, which bounds the quads DrawLine builds for it.
constexpr int MaxTilesPerLine = 4096;
// Frames a sprite must keep its size before it gets a picture of exactly that size.
constexpr std::int64_t SteadyFrames = 8;
constexpr std::int64_t ShapesForgetFrames = 30;
// Frames a frame's first draws must stay as they were before they go into a kept layer.
constexpr std::size_t LayerSteadyFrames = 8;

// Takes the digits without the '#', and writes out only on success. In "1f" the digits are 1 and
// 15, so the byte is 1 * 16 + 15 = 31; with six digits alpha stays 255.
bool ParseHexColor(std::string_view hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int byte = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            const char c = hex[i + k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            byte = byte * 16 + d;
        }
        v[i / 2] = byte;
    }
    out = Color::RGBA8(v[0], v[1], v[2], v[3]);
    return true;
}

// Names match exactly, so "Red" is unknown, and ParseRichText then shows its tag as text.
bool NamedColor(std::string_view name, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named table[] = {
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"purple", {0.5f, 0, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"lime", {0, 1, 0, 1}},
    };
    for (const Named& n : table) {
        if (name == n.name) {
            out = n.c;
            return true;
        }
    }
    return false;
}

}  // namespace

Bitmap::Bitmap(PaintCanvas pixels) : _id(g_nextImageId++), _pixels(std::move(pixels)) {}

// ---- NullBackend ------------------------------------------------------------

void NullBackend::BeginFrame(const FrameSetup& setup) {
    // The counts run on from frame to frame, while the list of image ids below starts again with
    // each frame.
    ++_counts.frames;
    _setup = setup;
    _images.clear();
}

void NullBackend::DrawGeometry(std::span<const Vertex>, std::span<const int> indices,
                               const Bitmap* texture) {
    ++_counts.geometryCalls;
    _counts.triangles += static_cast<int>(indices.size() / 3);
    if (texture) ++_counts.texturedCalls;
}

void NullBackend::DrawImage(const Bitmap& image, const ImageDraw&) {
    ++_counts.images;
    _images.push_back(image.Id());
}

// ---- rich text --------------------------------------------------------------

std::vector<TextRun> ParseRichText(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    // Colours of the open tags, innermost last. The base is never popped, so back() can be read at
    // any time.
    std::vector<Color> stack{base};
    std::string current;
    // Closes the text gathered so far in the colour now on top, so it must run before the stack
    // changes. Neighbours of one colour are joined: <color=red>a</color><color=red>b</color> gives
    // the single run "ab".
    auto flush = [&] {
        if (current.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back()) {
            runs.back().text += current;
        } else {
            runs.push_back({current, stack.back()});
        }
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            // Without a closing '>' the '<' is plain text, as in "a < b".
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag.starts_with("color=")) {
                    std::string_view value = tag.substr(6);
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                        value = value.substr(1, value.size() - 2);
                    Color c = stack.back();
                    const bool ok = value.starts_with('#') ? ParseHexColor(value.substr(1), c)
                                                           : NamedColor(value, c);
                    if (ok) {
                        flush();
                        // A tag's colour takes the label's alpha, as a fade of the label fades it
                        // too.
                        c.a *= base.a;
                        stack.push_back(c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    flush();
                    // A closing tag too many is swallowed and leaves the base colour in place.
                    if (stack.size() > 1) stack.pop_back();
                } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" ||
                           tag.starts_with("size=") || tag == "/size") {
                    // Drawn in the label's own style.
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown tag only its '<' is taken here and the scan goes on with the next
        // character, so the tag shows as written and a known tag starting inside it still works.
        current.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

// An estimate from the number of characters alone. Bytes of the form 10xxxxxx continue a UTF-8
// character and are not counted. Five characters at line height 20 give 5 * 20 * 0.55 = 55, or 60
// in bold.
float TextRasterizer::MeasureWidth(std::string_view text, int lineHeight, bool bold) {
    std::size_t chars = 0;
    for (char ch : text) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return static_cast<float>(chars) * static_cast<float>(lineHeight) * (bold ? 0.6f : 0.55f);
}

// ---- SceneRenderer ----------------------------------------------------------

SceneRenderer::SceneRenderer(const SpriteArt* art, TextRasterizer* text, LogSink& log)
    : _art(art), _text(text), _log(log) {}

SceneRenderer::~SceneRenderer() = default;

// The size to paint a picture at when it is to be drawn at this many pixels. Between 64 and 256 it
// goes up to the next of twelve steps per doubling, so something that grows smoothly shares a few
// pictures instead of needing one per pixel. For 100, log2(100 / 64) * 12 is about 7.7, so step 8
// is taken: 64 * 2^(8/12) is about 101.6, which gives 102.
int SceneRenderer::CacheSize(float pixels) {
    const int exact = std::max(1, static_cast<int>(std::lround(pixels)));
    if (exact <= 64 || exact >= 256) return exact;
    // The small subtraction keeps a size that sits on a step, such as 128 on step 12, from being
    // lifted to the next one by float rounding.
    const float steps = std::ceil(std::log2(pixels / 64.f) * 12.f - 1e-4f);
    return std::max(exact, static_cast<int>(std::lround(64.f * std::exp2(steps / 12.f))));
}

void SceneRenderer::PaintPlaceholder(PaintCanvas& c) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float s = std::min(w, h);
    // A centred square with a margin of 8% on each side. On a canvas of 100 by 50, s is 50 and the
    // box is 42 a side with its corner at 29, 4.
    const Rect box{(w - s) / 2 + s * 0.08f, (h - s) / 2 + s * 0.08f, s * 0.84f, s * 0.84f};
    Path back;
    back.AddRoundedRect(box, s * 0.12f);
    c.Fill(back, Paint::Solid(Color::RGBA8(255, 0, 200)));
    Path checks;
    const float cell = box.width / 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            if ((x + y) % 2 == 0) continue;
            checks.AddRect({box.x + cell * static_cast<float>(x),
                            box.y + cell * static_cast<float>(y), cell, cell});
        }
    }
    // Keeps the square checks inside the rounded corners; taken off again before the cross is
    // drawn.
    c.SetClip(&back);
    c.Fill(checks, Paint::Solid(Color::RGBA8(30, 0, 40)));
    c.SetClip(nullptr);
    Path cross;
    const Vec2 a[2] = {{box.x + cell * 0.6f, box.y + cell * 0.6f},
                       {box.x + box.width - cell * 0.6f, box.y + box.height - cell * 0.6f}};
    const Vec2 b[2] = {{box.x + box.width - cell * 0.6f, box.y + cell * 0.6f},
                       {box.x + cell * 0.6f, box.y + box.height - cell * 0.6f}};
    cross.AddStroke(a, std::max(s * 0.1f, 1.f)).AddStroke(b, std::max(s * 0.1f, 1.f));
    c.Fill(cross, Paint::Solid({1, 1, 1, 1}));
}

// A hit also stamps the entry with this frame, which is what keeps a picture in use from being
// evicted.
BitmapPtr SceneRenderer::Find(const std::string& key) {
    auto it = _cache.find(key);
    if (it == _cache.end()) return nullptr;
    it->second.lastUsed = _frame;
    return it->second.image;
}

// Call it only after a miss: the bytes of an entry it replaced would stay in _cachedBytes. A null
// image counts as painted but is not kept, so the next request tries again.
BitmapPtr SceneRenderer::Keep(const std::string& key, BitmapPtr image) {
    ++_stats.painted;
    if (!image) return image;
    _cachedBytes += image->Pixels().Bytes();
    _cache[key] = {image, _frame};
    return image;
}

// First drops what has gone unused for too long, then, while the pictures are still over the
// budget, the least recently used one each time. _cachedBytes has to go down with every entry
// erased, or the budget would drift.
void SceneRenderer::Evict() {
    if (_frame % 60 != 0 && _cachedBytes <= CacheBudgetBytes) return;
    std::erase_if(_spriteSizes,
                  [this](const auto& kv) { return kv.second.seen < _frame - EvictAfterFrames; });
    // Shapes that changed every frame leave one entry each; they go soon.
    std::erase_if(_shapesSeen,
                  [this](const auto& kv) { return kv.second.seen < _frame - ShapesForgetFrames; });
    for (auto it = _cache.begin(); it != _cache.end();) {
        // At frame 400 an entry last used in frame 99 goes and one from frame 100 stays.
        if (it->second.lastUsed < _frame - EvictAfterFrames) {
            if (it->second.image) _cachedBytes -= it->second.image->Pixels().Bytes();
            it = _cache.erase(it);
        } else {
            ++it;
        }
    }
    while (_cachedBytes > CacheBudgetBytes && !_cache.empty()) {
        auto oldest = _cache.begin();
        for (auto it = _cache.begin(); it != _cache.end(); ++it) {
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        }
        if (oldest->second.lastUsed >= _frame) break;  // everything is in use this frame
        if (oldest->second.image) _cachedBytes -= oldest->second.image->Pixels().Bytes();
        _cache.erase(oldest);
    }
}

// The key holds the name and the size, as in "s|tree|32x48"; the first letter keeps sprites,
// materials and texts apart in the one cache. _key is a member so that its memory is reused from
// call to call.
BitmapPtr SceneRenderer::SpriteImage(const std::string& name, int w, int h) {
    _key.assign("s|")
        .append(name)
        .append("|")
        .append(std::to_string(w))
        .append("x")
        .append(std::to_string(h));
    if (BitmapPtr hit = Find(_key)) return hit;
    PaintCanvas canvas(w, h);
    if (!_art || !_art->PaintSprite(name, canvas)) {
        // insert tells whether the name is new, so a missing picture is logged once and not in
        // each frame. Sprites and line materials share this set.
        if (_unknown.insert(name).second)
            _log.Write(LogType::Warning,
                       "No art for sprite \"" + name + "\"; drawing a placeholder");
        // A fresh canvas, so nothing a failed PaintSprite may have left shows around the
        // placeholder. The placeholder is then kept under the sprite's key like real art.
        canvas = PaintCanvas(w, h);
        PaintPlaceholder(canvas);
    }
    return Keep(_key, std::make_shared<Bitmap>(std::move(canvas)));
}

BitmapPtr SceneRenderer::MaterialTile(const std::string& name, int length, int width) {
    _key.assign("m|")
        .append(name)
        .append("|")
        .append(std::to_string(length))
        .append("x")
        .append(std::to_string(width));
    if (BitmapPtr hit = Find(_key)) return hit;
    PaintCanvas tile(length, width);
    if (!_art || !_art->PaintMaterial(name, tile)) {
        if (_unknown.insert(name).second)
            _log.Write(LogType::Warning,
                       "No art for line material \"" + name + "\"; drawing a plain line");
        // No placeholder here: DrawLine takes null as the sign to draw a plain strip.
        return Keep(_key, nullptr);
    }
    return Keep(_key, std::make_shared<Bitmap>(std::move(tile)));
}

BitmapPtr SceneRenderer::TextImage(const std::vector<TextRun>& runs, int lineHeight, bool bold) {
    if (!_text || runs.empty()) return nullptr;
    _key.assign("t|")
        .append(std::to_string(_text->FaceKey()))
        .append(bold ? "b" : "r")
        .append(std::to_string(lineHeight));
    for (const TextRun& r : runs) {
        char col[48];
        std::snprintf(col, sizeof col, "|%.3f,%.3f,%.3f,%.3f|", static_cast<double>(r.color.r),
                      static_cast<double>(r.color.g), static_cast<double>(r.color.b),
                      static_cast<double>(r.color.a));
        _key.append(col).append(r.text);
    }
    if (auto it = _cache.find(_key); it != _cache.end()) {
        it->second.lastUsed = _frame;
        return it->second.image;
    }
    const std::string key = _key;
    return Keep(key, _text->Render(runs, lineHeight, bold));
}

// Sorts again only when the world or its list version differs from last time. Whatever adds,
// removes or reorders renderers must therefore change the version, or the old order, with its raw
// pointers, stays in use.
void SceneRenderer::SortRenderers(World& world) {
    RendererList& list = world.Renderers();
    if (_sortedWorld == &world && _sortedVersion == list.version) return;
    _sorted = list.items;
    std::sort(_sorted.begin(), _sorted.end(), [](const Renderer* a, const Renderer* b) {
        if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
        // std::sort does not keep the order of equals, so the serial settles ties the same way
        // each time.
        return a->Serial() < b->Serial();
    });
    _sortedWorld = &world;
    _sortedVersion = list.version;
}

// World y goes up and view y goes down, hence the minus. In a view of 800 by 600 at 100 pixels per
// unit with the camera at the origin, (1, 1) lands on (500, 200). _camera must be set, which holds
// only while DrawScene goes through the renderers.
Vec2 SceneRenderer::ToView(Vec3 world) const {
    const Vec3 c = _camera->transform().Position();
    return {_viewSize.x * 0.5f + (world.x - c.x) * _pixelsPerUnit,
            _viewSize.y * 0.5f - (world.y - c.y) * _pixelsPerUnit};
}

// Takes a frame's calls down instead of drawing them.
class SceneRenderer::Recorder final : public RenderBackend {
public:
    // Not owned. Render points it at the current recording before each scene, and the draw calls
    // rely on that.
    Recording* out = nullptr;
    void BeginFrame(const FrameSetup&) override {}
    void DrawGeometry(std::span<const Vertex> vertices, std::span<const int> indices,
                      const Bitmap* texture) override {
        Recorded r;
        r.triangles = true;
        // A raw pointer, so the bitmap has to live until Play. Cached ones do, as Render evicts
        // only after the playback.
        r.image = texture;
        r.imageId = texture ? texture->Id() : 0;
        // Offsets and not pointers, because the vectors may move as later draws are added.
        r.firstVertex = out->vertices.size();
        r.vertexCount = vertices.size();
        r.firstIndex = out->indices.size();
        r.indexCount = indices.size();
        // Copied, since the mesh behind the spans is cleared and reused by the next line, bolt or
        // trail.
        out->vertices.insert(out->vertices.end(), vertices.begin(), vertices.end());
        out->indices.insert(out->indices.end(), indices.begin(), indices.end());
        out->draws.push_back(r);
    }
    void DrawImage(const Bitmap& image, const ImageDraw& draw) override {
        Recorded r;
        r.image = &image;
        r.imageId = image.Id();
        r.draw = draw;
        out->draws.push_back(r);
    }
    void EndFrame() override {}
};

// Clearing keeps the vectors' memory for the next frame. setup is left alone, as Render overwrites
// it.
void SceneRenderer::Recording::Clear() {
    draws.clear();
    vertices.clear();
    indices.clear();
}

bool SceneRenderer::SameDraw(const Recording& a, std::size_t i, const Recording& b, std::size_t j) {
    const Recorded& x = a.draws[i];
    const Recorded& y = b.draws[j];
    // Compares ids, as pictures of the older recording may have been evicted and their pointers
    // must not be followed.
    if (x.triangles != y.triangles || x.imageId != y.imageId) return false;
    if (!x.triangles) return x.draw == y.draw;
    if (x.vertexCount != y.vertexCount || x.indexCount != y.indexCount) return false;
    // Compares the bytes. 0 and -0 count as different, which costs no more than a new layer.
    return std::memcmp(a.vertices.data() + x.firstVertex, b.vertices.data() + y.firstVertex,
                       x.vertexCount * sizeof(Vertex)) == 0 &&
           std::memcmp(a.indices.data() + x.firstIndex, b.indices.data() + y.firstIndex,
                       x.indexCount * sizeof(int)) == 0;
}

// Plays the draws from "from" up to but not including "to", in their recorded order.
void SceneRenderer::Play(const Recording& r, std::size_t from, std::size_t to,
                         RenderBackend& backend) {
    for (std::size_t i = from; i < to; ++i) {
        const Recorded& d = r.draws[i];
        if (d.triangles) {
            backend.DrawGeometry({r.vertices.data() + d.firstVertex, d.vertexCount},
                                 {r.indices.data() + d.firstIndex, d.indexCount}, d.image);
        } else {
            backend.DrawImage(*d.image, d.draw);
        }
    }
}

// Plays the new recording, with its first _layerLength draws taken from the backend's kept layer
// when possible. Only a beginning can be kept, since later draws lie on top of earlier ones. The
// frame is complete on either path: layer and rest, or all draws one by one.
void SceneRenderer::PlayWithLayer(RenderBackend& backend) {
    const FrameSetup& a = _now.setup;
    const FrameSetup& b = _last.setup;
    const bool sameSetup = a.targetWidth == b.targetWidth && a.targetHeight == b.targetHeight &&
                           a.view == b.view && a.bars == b.bars && a.background == b.background;
    std::size_t same = 0;
    if (sameSetup) {
        const std::size_t n = std::min(_now.draws.size(), _last.draws.size());
        while (same < n && SameDraw(_now, same, _last, same)) ++same;
    }
    _sameRun.push_back(same);
    if (_sameRun.size() > LayerSteadyFrames)
        _sameRun.erase(_sameRun.begin(), _sameRun.end() - LayerSteadyFrames);
    // What the last few frames all began with, and so what a layer may hold.
    std::size_t steady = 0;
    // With fewer than eight counts steady stays 0, so no layer is made in the first frames. Counts
    // of 40, 40, 12, 40, 40, 40, 40, 40 give 12, until the 12 has left the window.
    if (_sameRun.size() == LayerSteadyFrames)
        steady = *std::min_element(_sameRun.begin(), _sameRun.end());
    // Comparing with the last frame is enough: each frame since the layer was made matched the one
    // before it over this length, or the layer was given up here. A changed setup leaves same at 0
    // and so drops it too.
    if (same < _layerLength) _layerLength = 0;  // something in the layer changed
    backend.BeginFrame(_now.setup);
    bool copied = false;
    if (_layerLength > 0 && steady <= _layerLength) copied = backend.DrawLayer();
    if (!copied) {
        // None yet, more has held still, or the backend lost it: made again.
        _layerLength = 0;
        if (steady > 0 && backend.BeginLayer()) {
            Play(_now, 0, steady, backend);
            backend.EndLayer();
            // Only a layer that was really drawn counts. Otherwise the length stays 0 and the
            // whole recording is played below, so no draw is lost.
            if (backend.DrawLayer()) _layerLength = steady;
        }
    }
    if (_layerLength == 0) {
        Play(_now, 0, _now.draws.size(), backend);
        return;
    }
    _layerUsed = _layerLength;
    Play(_now, _layerLength, _now.draws.size(), backend);
}

void SceneRenderer::Render(World& world, const Camera* camera, RenderBackend& backend,
                           const FrameSetup& setup) {
    // Moves on before any drawing, because cache stamps, size memos and Evict all measure age
    // against this number.
    ++_frame;
    _stats = {};
    _layerUsed = 0;
    if (!backend.CanKeepLayer()) {
        // Forgets the layer, so that a later backend that can keep one starts from a fresh count.
        _layerLength = 0;
        _sameRun.clear();
        backend.BeginFrame(setup);
        DrawScene(world, camera, backend, setup);
    } else {
        if (!_recorder) _recorder = std::make_unique<Recorder>();
        _now.Clear();
        _now.setup = setup;
        _recorder->out = &_now;
        DrawScene(world, camera, *_recorder, setup);
        PlayWithLayer(backend);
        // This frame becomes the one to compare with next time, and the older recording's memory
        // is reused.
        std::swap(_now, _last);
    }
    // Must come after the playback, since the recorded draws hold raw pointers to cached bitmaps.
    Evict();
    backend.EndFrame();
}

void SceneRenderer::DrawScene(World& world, const Camera* camera, RenderBackend& backend,
                              const FrameSetup& setup) {
    _camera = camera;
    if (camera && setup.view.width > 0 && setup.view.height > 0 && camera->OrthographicSize() > 0) {
        _viewSize = {setup.view.width, setup.view.height};
        // OrthographicSize is half the height seen: a view 600 pixels high with size 5 gives 60
        // pixels per unit.
        _pixelsPerUnit = setup.view.height / (2 * camera->OrthographicSize());
        SortRenderers(world);
        for (Renderer* r : _sorted) {
            if (!r->isActiveAndEnabled()) continue;
            // A renderer of a kind not listed here is passed over without a word, so a new kind
            // needs a branch of its own.
            if (auto* s = dynamic_cast<SpriteRenderer*>(r)) {
                DrawSprite(*s, backend);
            } else if (auto* l = dynamic_cast<LineRenderer*>(r)) {
                DrawLine(*l, backend);
            } else if (auto* t = dynamic_cast<TextRenderer*>(r)) {
                DrawText(*t, backend);
            } else if (auto* b = dynamic_cast<LightningBolt*>(r)) {
                DrawBolt(*b, backend);
            } else if (auto* tr = dynamic_cast<TrailRenderer*>(r)) {
                DrawTrail(*tr, backend);
            }
        }
    }
    // ToView reads through _camera, so the UI and overlays, which are drawn without a camera too,
    // must not use it.
    _camera = nullptr;
    if (setup.view.width > 0 && setup.view.height > 0) {
        _viewSize = {setup.view.width, setup.view.height};
        DrawUI(world, backend);
        // Drawn last and in the order they were added, so they lie over the scene and the UI.
        for (Overlay* o : _overlays) o->DrawOverlay(*this, backend);
    }
}

// Keeps a raw pointer, so an overlay has to be removed before it is destroyed. Null and repeats
// are ignored. Do not add or remove one from inside DrawOverlay, as DrawScene is then walking this
// vector.
void SceneRenderer::AddOverlay(Overlay* overlay) {
    if (overlay && std::find(_overlays.begin(), _overlays.end(), overlay) == _overlays.end())
        _overlays.push_back(overlay);
}

void SceneRenderer::RemoveOverlay(Overlay* overlay) {
    std::erase(_overlays, overlay);
}

void SceneRenderer::DrawSprite(const SpriteRenderer& r, RenderBackend& backend) {
    if (r.Sprite().empty()) return;
    const Transform& t = r.transform();
    const Vec3 scale = t.LossyScale();
    const float w = r.Size().x * std::abs(scale.x) * _pixelsPerUnit;
    const float h = r.Size().y * std::abs(scale.y) * _pixelsPerUnit;
    if (w < 0.5f || h < 0.5f || r.color().a <= 0) return;
    const Vec2 centre = ToView(t.Position());
    // Half the diagonal, which covers the sprite at any rotation: 30 by 40 pixels gives 25. No
    // rotation has to be worked out to cull it.
    const float reach = 0.5f * std::sqrt(w * w + h * h);
    if (centre.x + reach < 0 || centre.y + reach < 0 || centre.x - reach > _viewSize.x ||
        centre.y - reach > _viewSize.y) {
        ++_stats.culled;
        return;
    }
    const int exactW = std::max(1, static_cast<int>(std::lround(w))),
              exactH = std::max(1, static_cast<int>(std::lround(h)));
    auto [memo, isNew] = _spriteSizes.try_emplace(r.Serial());
    SizeMemo& m = memo->second;
    // Dated back, so a sprite seen for the first time counts as steady and gets its exact size at
    // once.
    if (isNew) m.changed = _frame - SteadyFrames;
    if (m.w != exactW || m.h != exactH) {
        if (!isNew) m.changed = _frame;
        m.w = exactW;
        m.h = exactH;
    }
    m.seen = _frame;
    // After a change in frame 100 the stepped sizes of CacheSize serve up to frame 107, and the
    // exact size from 108 on. A sprite that keeps growing thus does not fill the cache with a
    // picture for each frame.
    const bool steady = _frame - m.changed >= SteadyFrames;
    const int cw = steady ? exactW : CacheSize(w), ch = steady ? exactH : CacheSize(h);
    BitmapPtr image = SpriteImage(r.Sprite(), cw, ch);
    if (!image) return;
    ImageDraw d;
    d.centre = centre;
    // Within a pixel of the kept size, draw it as it is: sharper and much cheaper.
    const bool near =
        std::abs(w - static_cast<float>(cw)) < 1.f && std::abs(h - static_cast<float>(ch)) < 1.f;
    // At a width of 100.4 the stepped picture is 102 wide, more than a pixel off, so it is scaled
    // down to 100.4.
    d.size = near ? Vec2{static_cast<float>(cw), static_cast<float>(ch)} : Vec2{w, h};
    d.rotation = t.Rotation();
    // A negative x scale mirrors as well, and two mirrorings cancel out.
    d.flipX = r.FlipX() != (scale.x < 0);
    // Applied when drawn and not painted in, so one cached picture serves every colour of a
    // sprite.
    d.tint = r.color();
    backend.DrawImage(*image, d);
    ++_stats.sprites;
}

void SceneRenderer::DrawText(const TextRenderer& r, RenderBackend& backend) {
    if (r.Text().empty() || r.color().a <= 0) return;
    const Transform& t = r.transform();
    const float px = r.FontSize() * std::abs(t.LossyScale().y) * _pixelsPerUnit;
    const int lineHeight = static_cast<int>(std::lround(px));
    if (lineHeight < 2) return;
    const Vec2 centre = ToView(t.Position());
    // The real width is unknown until the text is rendered, so the margins are wide: four line
    // heights for each byte of the text, tags included, at the sides, and eight above and below.
    if (centre.x < -4.f * px * static_cast<float>(r.Text().size()) || centre.y < -px * 8 ||
        centre.x > _viewSize.x + 4.f * px * static_cast<float>(r.Text().size()) ||
        centre.y > _viewSize.y + px * 8) {
        ++_stats.culled;
        return;
    }
    BitmapPtr image = TextImage(ParseRichText(r.Text(), r.color()), lineHeight, r.Bold());
    if (!image) return;
    ImageDraw d;
    d.centre = centre;
    d.size = {static_cast<float>(image->Width()), static_cast<float>(image->Height())};
    d.rotation = t.Rotation();
    // White, because the picture already holds the runs' colours and alpha; tinting with the
    // label's colour would apply it twice.
    d.tint = {1, 1, 1, 1};
    backend.DrawImage(*image, d);
    ++_stats.texts;
}

void SceneRenderer::DrawLine(const LineRenderer& r, RenderBackend& backend) {
    const auto& positions = r.Positions();
    if (positions.size() < 2) return;
    std::vector<Vec2> pts;
    // Distance in pixels from the start of the line to each point, so along[i] belongs to pts[i].
    // Tiles, widths and colours are all laid out by it.
    std::vector<float> along{0.f};
    pts.reserve(positions.size());
    for (const Vec3& p : positions) pts.push_back(ToView(p));
    for (std::size_t i = 1; i < pts.size(); ++i)
        along.push_back(along.back() + (pts[i] - pts[i - 1]).Length());
    const float total = along.back();
    if (total < 0.5f) return;
    const float w0 = r.StartWidth() * _pixelsPerUnit, w1 = r.EndWidth() * _pixelsPerUnit;
    const Color mat = r.MaterialColor();
    // The material's colour tints the line, but its alpha is left out.
    auto tinted = [&](Color c) { return Color{c.r * mat.r, c.g * mat.g, c.b * mat.b, c.a}; };
    const Color c0 = tinted(r.StartColor()), c1 = tinted(r.EndColor());
    ++_stats.lines;

    // The number of tiles over the whole line, not per unit of length; zero or less counts as one.
    const float tiles = r.TextureScale().x > 0 ? r.TextureScale().x : 1.f;
    BitmapPtr tile;
    if (!r.Material().empty() && tiles <= MaxTilesPerLine) {
        const float tileLength = total / tiles;
        const float width = std::max(w0, w1);
        if (tileLength >= 1.f && width >= 1.f)
            tile = MaterialTile(r.Material(), CacheSize(tileLength), CacheSize(width));
    }
    _mesh.Clear();
    if (!tile) {
        // The plain strip has one width and one colour, the mean of both ends.
        _mesh.AddPolyline(pts, (w0 + w1) * 0.5f, Color::Lerp(c0, c1, 0.5f));
        backend.DrawMesh(_mesh);
        return;
    }
    // One quad per tile piece per segment, so the pattern keeps its size along the line.
    const float tileLength = total / tiles;
    // The point at distance s from the start of the line, which must lie on segment seg.
    auto pointAt = [&](std::size_t seg, float s) {
        const float segLen = along[seg + 1] - along[seg];
        const float k = segLen > 0 ? (s - along[seg]) / segLen : 0.f;
        return Vec2::Lerp(pts[seg], pts[seg + 1], k);
    };
    for (std::size_t seg = 0; seg + 1 < pts.size(); ++seg) {
        const float sa = along[seg], sb = along[seg + 1];
        // Points that coincide give no direction to build a quad on.
        if (sb - sa <= 1e-4f) continue;
        const Vec2 dir = (pts[seg + 1] - pts[seg]).Normalized();
        const Vec2 nrm{-dir.y, dir.x};
        // The tile the segment starts in, counted from the start of the line, so the pattern runs
        // on across corners instead of starting again.
        int k = static_cast<int>(std::floor(sa / tileLength));
        while (true) {
            const float ts = static_cast<float>(k) * tileLength;
            // Cuts the tile to the segment. With tiles of 10 and a segment from 25 to 42, k starts
            // at 2 and the pieces are 25 to 30, 30 to 40 and 40 to 42; the first shows the tile
            // from u 0.5 to 1.
            const float s0 = std::max(sa, ts), s1 = std::min(sb, ts + tileLength);
            if (s0 >= sb) break;
            // Rounding in the division can start k one tile early, which gives an empty piece to
            // step over.
            if (s1 > s0) {
                // Shares of the whole line, not of the segment, so width and colour change evenly
                // from end to end.
                const float f0 = s0 / total, f1 = s1 / total;
                const float hw0 = Lerp(w0, w1, f0) * 0.5f, hw1 = Lerp(w0, w1, f1) * 0.5f;
                const Vec2 a = pointAt(seg, s0), b = pointAt(seg, s1);
                const float u0 = Clamp01((s0 - ts) / tileLength),
                            u1 = Clamp01((s1 - ts) / tileLength);
                // Corners, uvs and colors go by the same index: start and end on one side, then
                // end and start on the other.
                const Vec2 corners[4] = {a + nrm * hw0, b + nrm * hw1, b - nrm * hw1,
                                         a - nrm * hw0};
                const Vec2 uvs[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
                const Color ca = Color::Lerp(c0, c1, f0), cb = Color::Lerp(c0, c1, f1);
                const Color colors[4] = {ca, cb, cb, ca};
                _mesh.AddQuad(corners, uvs, colors);
            }
            ++k;
        }
    }
    backend.DrawMesh(_mesh, tile.get());
}

void SceneRenderer::DrawBolt(const LightningBolt& r, RenderBackend& backend) {
    const auto& points = r.Points();
    if (points.size() < 2 || points.front() == points.back()) return;
    std::vector<Vec2> pts;
    pts.reserve(points.size());
    for (const Vec2& p : points) pts.push_back(ToView(p));
    const Color c = r.BoltColor();
    const float u = _pixelsPerUnit;
    _mesh.Clear();
    // Three strips over the same points, wide and faint first and the white core last so that it
    // stays on top. At 100 pixels per unit they are 20, 8 and 2.8 pixels wide; below about 43
    // pixels per unit the core stops at 1.2 so it does not vanish.
    _mesh.AddPolyline(pts, 0.20f * u, {c.r, c.g, c.b, 0.18f * c.a}, 0.08f * u);
    _mesh.AddPolyline(pts, 0.08f * u, {c.r, c.g, c.b, 0.75f * c.a}, 0.03f * u);
    _mesh.AddPolyline(pts, std::max(0.028f * u, 1.2f), {1, 1, 1, c.a});
    backend.DrawMesh(_mesh);
    ++_stats.bolts;
}

void SceneRenderer::DrawTrail(const TrailRenderer& r, RenderBackend& backend) {
    const auto& points = r.Points();
    if (points.size() < 2 || r.Time() <= 0) return;
    // Age is measured from the newest point, which is the last one, and not from the present, so
    // the head has the full start width and colour.
    const double head = points.back().time;
    std::vector<Vec2> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    for (const TrailRenderer::Point& p : points) {
        // With a Time of 2 and the head at 10, a point from 9 has age 0.5 and gets the middle
        // width and colour; points older than Time stay at the end values.
        const float age = Clamp01(static_cast<float>((head - p.time) / r.Time()));
        pts.push_back(ToView(p.position));
        widths.push_back(Lerp(r.StartWidth(), r.EndWidth(), age) * _pixelsPerUnit);
        colors.push_back(Color::Lerp(r.StartColor(), r.EndColor(), age));
    }
    _mesh.Clear();
    _mesh.AddPolyline(pts, widths, colors, 1.5f);
    backend.DrawMesh(_mesh);
    ++_stats.trails;
}

}  // namespace engine

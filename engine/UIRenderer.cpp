// The UI toolkit's part of a frame: every canvas's images and texts over the world,
// back to front, in view pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/UI.h"

namespace engine {

namespace {

// Straight segments in each quarter-turn corner. RoundedRectPoints emits both ends of each arc, so
// a corner has nine points and a whole outline 36.
constexpr int CornerSteps = 8;
// Segments in a full radial sweep, five degrees each; RadialPoints scales the count by the filled
// share.
constexpr int RadialSteps = 72;
// WrapText empties its memo on reaching this many entries, so a label whose text keeps changing
// cannot make it grow without end.
constexpr std::size_t WrapMemoLimit = 512;
// Frames the same shapes must come running before they are painted into a picture.
constexpr std::int64_t ShapesSteadyFrames = 8;

// FNV-1a over the shapes with their positions taken from `origin`, to 1/256 of a pixel
// (rounding differs from place to place): the same plate a whole pixel further along is
// the same picture.
std::uint64_t ShapesHash(const Mesh& mesh, Vec2 origin) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    };
    for (const Vertex& v : mesh.vertices) {
        // A vertex at 10.5 with origin 10 and one at 50.5 with origin 50 both come to 128, so
        // moving a plate by whole pixels keeps its hash. Texture coordinates are left out because
        // DrawShapes paints without a texture.
        const long at[2] = {std::lround((v.position.x - origin.x) * 256.f),
                            std::lround((v.position.y - origin.y) * 256.f)};
        mix(at, sizeof at);
        mix(&v.color, sizeof v.color);
    }
    // The indices count too: the same vertices joined into other triangles make another picture.
    mix(mesh.indices.data(), mesh.indices.size() * sizeof(int));
    return h;
}

void RoundedRectPoints(const Rect& r, float radius, std::vector<Vec2>& out) {
    out.clear();
    // At most half the shorter side, or neighbouring corners would overlap. Width and height must
    // not be negative, as std::clamp needs its upper bound at or above 0.
    radius = std::clamp(radius, 0.f, std::min(r.width, r.height) * 0.5f);
    if (radius < 0.5f) {
        out.insert(out.end(), {{r.x, r.y},
                               {r.x + r.width, r.y},
                               {r.x + r.width, r.y + r.height},
                               {r.x, r.y + r.height}});
        return;
    }
    // Corner centres clockwise from the top left (y down), each swept a quarter turn.
    const Vec2 centres[4] = {{r.x + radius, r.y + radius},
                             {r.x + r.width - radius, r.y + radius},
                             {r.x + r.width - radius, r.y + r.height - radius},
                             {r.x + radius, r.y + r.height - radius}};
    for (int c = 0; c < 4; ++c) {
        // With y down, growing angles turn clockwise: 180 degrees points left and 270 points up,
        // so the first corner runs from the left side to the top. Each arc ends where the next
        // straight side begins.
        const float start = 180.f + 90.f * static_cast<float>(c);
        for (int i = 0; i <= CornerSteps; ++i) {
            const float a = (start + 90.f * static_cast<float>(i) / CornerSteps) * Deg2Rad;
            out.push_back(
                {centres[c].x + std::cos(a) * radius, centres[c].y + std::sin(a) * radius});
        }
    }
}

// Pulls a point on the rectangle's edge in onto its rounded corner.
Vec2 OntoRoundedEdge(Vec2 p, const Rect& r, float radius) {
    if (radius <= 0) return p;
    const Vec2 c = r.Center();
    // Half the size of the inner rectangle whose corners are the arc centres. For a 100 by 100
    // square with radius 20 this is 30, so the outer corner (50, 50) from the centre is pulled in
    // to about (44.1, 44.1).
    const float hw = r.width * 0.5f - radius, hh = r.height * 0.5f - radius;
    const float dx = p.x - c.x, dy = p.y - c.y;
    // Level with a straight side, the point is already on the outline.
    if (std::abs(dx) <= hw || std::abs(dy) <= hh) return p;
    const Vec2 corner{c.x + (dx < 0 ? -hw : hw), c.y + (dy < 0 ? -hh : hh)};
    const Vec2 d = (p - corner).Normalized();
    return corner + d * radius;
}

// The part of a rectangle a horizontal or vertical fill keeps.
Rect FilledPart(const Rect& r, FillMethod method, float amount, int origin) {
    amount = Clamp01(amount);
    Rect out = r;
    if (method == FillMethod::Horizontal) {
        // A rectangle at x 10 and 200 wide, filled to 0.25, keeps 50: from 10 when filled from the
        // left, from 160 when filled from the right.
        out.width = r.width * amount;
        if (origin == 1) out.x = r.x + r.width - out.width;
    } else if (method == FillMethod::Vertical) {
        out.height = r.height * amount;
        if (origin != 1) out.y = r.y + r.height - out.height;  // from the bottom (y down)
    }
    return out;
}

// A clockwise sweep from the top (origin 0) or another side, as a fan round the centre.
void RadialPoints(const Rect& r, float radius, float amount, int origin, std::vector<Vec2>& out) {
    out.clear();
    const Vec2 c = r.Center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Each origin step turns the start a quarter clockwise: 1 starts at the right, 2 at the
    // bottom, 3 at the left.
    const float start = 90.f * static_cast<float>(std::clamp(origin, 0, 3));
    // A quarter fill takes 18 steps. The minimum of two gives even the smallest sweep enough
    // points for AddFan to form triangles.
    const int steps = std::max(2, static_cast<int>(std::ceil(RadialSteps * Clamp01(amount))));
    out.push_back(c);
    for (int i = 0; i <= steps; ++i) {
        const float a =
            (start + 360.f * Clamp01(amount) * static_cast<float>(i) / static_cast<float>(steps)) *
            Deg2Rad;
        const Vec2 d{std::sin(a), -std::cos(a)};
        // Distance along the ray to the vertical sides, and below it to the horizontal ones; the
        // nearer is where the ray leaves the rectangle. A ray parallel to a pair of sides gets a
        // huge distance, so the other pair decides.
        const float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e9f;
        const float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e9f;
        out.push_back(OntoRoundedEdge(c + d * std::min(tx, ty), r, radius));
    }
}

// Divides by the rectangle's size, so it must not be empty; DrawUIImage has already turned away
// anything under half a pixel on either side.
Vec2 UvOf(Vec2 p, const Rect& r) {
    return {(p.x - r.x) / r.width, (p.y - r.y) / r.height};
}

// Triangles from the first point to each pair of the rest; textured across `uvRect` when given.
void AddFan(Mesh& mesh, const std::vector<Vec2>& points, Color color, const Rect* uvRect) {
    auto vertex = [&](Vec2 p) {
        return mesh.AddVertex(p, color, uvRect ? UvOf(p, *uvRect) : Vec2{});
    };
    // Needs at least two points, and the whole outline must be visible from the first one or
    // triangles would cover area outside the shape. N points give N - 2 triangles sharing that
    // vertex.
    const int centre = vertex(points[0]);
    int prev = vertex(points[1]);
    for (std::size_t i = 2; i < points.size(); ++i) {
        const int next = vertex(points[i]);
        mesh.AddTriangle(centre, prev, next);
        prev = next;
    }
}

}  // namespace

// Goes from canvas units with y up to view pixels with y down, so the rectangle's top edge becomes
// its y. On a screen 1920 high with both scales at 1, a rectangle at y 100 and 50 high lands at
// 1770. Uses _uiScale, which DrawUI sets before any element is drawn.
Rect SceneRenderer::UIRectToView(const RectTransform& rt) const {
    const Canvas* canvas = rt.GetCanvas();
    const float k = canvas ? canvas->ScaleFactor() : 1.f;
    const Rect r = rt.WorldRect();
    const float screenH = static_cast<float>(Engine::Get().screen().height);
    return {r.x * k * _uiScale.x, (screenH - (r.y + r.height) * k) * _uiScale.y,
            r.width * k * _uiScale.x, r.height * k * _uiScale.y};
}

// Appends to the shared mesh without clearing it, so several layers can be built up and drawn
// together. The outline goes through _uiPoints, whose earlier contents are lost.
void SceneRenderer::AddRoundedRect(const Rect& rect, float radius, Color color) {
    if (rect.width < 0.5f || rect.height < 0.5f || color.a <= 0) return;
    RoundedRectPoints(rect, radius, _uiPoints);
    _mesh.AddConvexPolygon(_uiPoints, color);
}

void SceneRenderer::FillRoundedRect(RenderBackend& backend, const Rect& rect, float radius,
                                    Color color) {
    _mesh.Clear();
    AddRoundedRect(rect, radius, color);
    DrawShapes(backend);
}

// Draws the shared mesh either directly or, once the same shapes have come in enough frames in a
// row, as a bitmap painted from them once and found again by key.
void SceneRenderer::DrawShapes(RenderBackend& backend) {
    if (_mesh.Empty()) return;
    Vec2 lo = _mesh.vertices[0].position, hi = lo;
    for (const Vertex& v : _mesh.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    // The picture holds only what the view shows: a full-screen cover's feather lies
    // a pixel outside it.
    const Vec2 origin{std::max(std::floor(lo.x), 0.f), std::max(std::floor(lo.y), 0.f)};
    // The right and bottom edges are cut to the view just as the origin is held to its left and
    // top, so shapes wholly outside end with no size and are dropped below.
    const int w = static_cast<int>(std::min(std::ceil(hi.x), _viewSize.x) - origin.x);
    const int h = static_cast<int>(std::min(std::ceil(hi.y), _viewSize.y) - origin.y);
    if (w <= 0 || h <= 0) return;
    const std::uint64_t hash = ShapesHash(_mesh, origin);
    auto [memo, isNew] = _shapesSeen.try_emplace(hash);
    // The count starts again for shapes not seen in the previous frame. Shapes first seen in frame
    // 100 and in each one after are drawn as a mesh up to frame 107 and as a picture from 108.
    if (isNew || memo->second.seen < _frame - 1) memo->second.since = _frame;
    memo->second.seen = _frame;
    if (_frame - memo->second.since < ShapesSteadyFrames) {
        backend.DrawMesh(_mesh);
        return;
    }
    char key[48];
    // The size belongs in the key beside the hash: a plate cut off by the view's right or bottom
    // edge keeps its hash, because its vertices do not change, but needs a smaller picture.
    std::snprintf(key, sizeof key, "u|%016llx|%dx%d", static_cast<unsigned long long>(hash), w, h);
    _key.assign(key);
    BitmapPtr picture = Find(_key);
    if (!picture) {
        PaintCanvas canvas(w, h);
        _shifted.assign(_mesh.vertices.begin(), _mesh.vertices.end());
        // The bitmap's own corner is at zero, so the vertices are moved there in a copy, leaving
        // the mesh as it was.
        for (Vertex& v : _shifted) v.position -= origin;
        canvas.DrawTriangles(_shifted, _mesh.indices, nullptr,
                             {0, 0, static_cast<float>(w), static_cast<float>(h)});
        picture = Keep(_key, std::make_shared<Bitmap>(std::move(canvas)));
    }
    ImageDraw d;
    // The origin is a whole pixel and the size matches the bitmap's, so the picture lands pixel
    // for pixel where the mesh would be.
    d.centre = origin + Vec2{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
    d.size = {static_cast<float>(w), static_cast<float>(h)};
    // The colours and their alpha are already painted into the picture; any other tint would apply
    // them twice.
    d.tint = {1, 1, 1, 1};
    backend.DrawImage(*picture, d);
}

void SceneRenderer::DrawSpriteRect(RenderBackend& backend, std::string_view sprite,
                                   const Rect& rect, Color tint) {
    if (sprite.empty() || rect.width < 0.5f || rect.height < 0.5f || tint.a <= 0) return;
    // The picture is asked for in whole pixels, at least one each way, but drawn at the exact
    // rectangle, so the two may differ by a fraction of a pixel.
    BitmapPtr picture =
        SpriteImage(std::string(sprite), std::max(1, static_cast<int>(std::lround(rect.width))),
                    std::max(1, static_cast<int>(std::lround(rect.height))));
    if (!picture) return;
    ImageDraw d;
    d.centre = rect.Center();
    d.size = {rect.width, rect.height};
    d.tint = tint;
    backend.DrawImage(*picture, d);
}

void SceneRenderer::DrawLabel(RenderBackend& backend, std::string_view text, Vec2 centre,
                              float lineHeight, Color color, bool bold) {
    const int lh = static_cast<int>(std::lround(lineHeight));
    if (text.empty() || lh < 2 || color.a <= 0) return;
    // The text is painted opaque and its alpha goes into the tint below, so a fading label asks
    // for the same image in each frame.
    BitmapPtr image = TextImage(ParseRichText(text, {color.r, color.g, color.b, 1}), lh, bold);
    if (!image) return;
    ImageDraw d;
    d.centre = centre;
    d.size = {static_cast<float>(image->Width()), static_cast<float>(image->Height())};
    d.tint = {1, 1, 1, color.a};
    backend.DrawImage(*image, d);
}

void SceneRenderer::DrawUI(World& world, RenderBackend& backend) {
    const Screen& screen = Engine::Get().screen();
    if (screen.width <= 0 || screen.height <= 0) return;
    // View pixels per screen pixel: a view 540 wide on a screen 1080 wide gives 0.5. It must be
    // set before the loop, as the positions, corner radii and font sizes of the elements are
    // multiplied by it.
    _uiScale = {_viewSize.x / static_cast<float>(screen.width),
                _viewSize.y / static_cast<float>(screen.height)};
    _graphics.clear();
    CollectGraphics(world, _graphics);
    // The list runs back to front, so drawing in its order puts later graphics on top. A graphic
    // that is neither an image nor a text draws nothing.
    for (Graphic* g : _graphics) {
        if (auto* image = dynamic_cast<Image*>(g)) {
            DrawUIImage(*image, backend);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            DrawUIText(*text, backend);
        }
    }
}

void SceneRenderer::DrawUIImage(const Image& image, RenderBackend& backend) {
    const RectTransform* rt = image.rect();
    if (!rt) return;
    const Color color = image.EffectiveColor();
    const Rect r = UIRectToView(*rt);
    if (color.a <= 0 || r.width < 0.5f || r.height < 0.5f) return;
    const Canvas* canvas = rt->GetCanvas();
    // The radius is brought to view pixels and held to half the shorter side, so an oversized
    // cornerRadius gives fully rounded ends.
    const float radius =
        std::min(image.cornerRadius * (canvas ? canvas->ScaleFactor() : 1.f) * _uiScale.y,
                 std::min(r.width, r.height) * 0.5f);
    const bool radial = image.fillMethod == FillMethod::Radial360;
    // A fill of 1 or more counts as unfilled, so a full bar takes the ordinary path, including the
    // plate's shadow and sheen when it has rounded corners.
    const bool filled = image.fillMethod != FillMethod::None && image.fillAmount < 1.f;
    if (filled && image.fillAmount <= 0.f) return;
    // Another name for the shared scratch list that AddRoundedRect also overwrites; its points
    // must be in the mesh before that is called.
    std::vector<Vec2>& points = _uiPoints;
    ++_stats.uiImages;

    if (image.sprite.empty()) {
        if (radial && filled) {
            RadialPoints(r, radius, image.fillAmount, image.fillOrigin, points);
            _mesh.Clear();
            AddFan(_mesh, points, color, nullptr);
            DrawShapes(backend);
            return;
        }
        const Rect part =
            filled ? FilledPart(r, image.fillMethod, image.fillAmount, image.fillOrigin) : r;
        if (radius >= 1.f && !filled) {
            // A plate: a soft shadow below and a sheen on its upper half.
            _mesh.Clear();
            // Shadow, plate and sheen go into one mesh in this order, so the later ones cover the
            // earlier. A plate 200 high drops its shadow by 7 pixels. The shadow and sheen scale
            // their alpha by the image's, so they fade along with it.
            AddRoundedRect({r.x, r.y + r.height * 0.035f, r.width, r.height}, radius,
                           {0, 0, 0, 0.28f * color.a});
            AddRoundedRect(r, radius, color);
            // Buttons only: on a large panel the sheen reads as a box of its own.
            if (r.height <= 160.f * _uiScale.y)
                AddRoundedRect({r.x + radius * 0.3f, r.y + r.height * 0.05f,
                                r.width - radius * 0.6f, r.height * 0.42f},
                               radius * 0.8f, {1, 1, 1, 0.10f * color.a});
            DrawShapes(backend);
            return;
        }
        // A short fill has less room for its corners: a 100 by 20 bar with radius 10, filled to
        // 0.1, is 10 wide and gets a radius of 5.
        FillRoundedRect(backend, part, std::min(radius, std::min(part.width, part.height) * 0.5f),
                        color);
        return;
    }

    const int w = std::max(1, static_cast<int>(std::lround(r.width)));
    const int h = std::max(1, static_cast<int>(std::lround(r.height)));
    // Asked for at the size of the whole rectangle even when only part is shown, so a fill
    // uncovers the sprite instead of squeezing it.
    BitmapPtr picture = SpriteImage(image.sprite, w, h);
    if (!picture) return;
    if (!filled) {
        ImageDraw d;
        d.centre = r.Center();
        d.size = {r.width, r.height};
        d.tint = color;
        backend.DrawImage(*picture, d);
        return;
    }
    _mesh.Clear();
    if (radial) {
        // Sprites do not use cornerRadius, so the sweep runs out to the plain rectangle.
        RadialPoints(r, 0, image.fillAmount, image.fillOrigin, points);
        AddFan(_mesh, points, color, &r);
    } else {
        const Rect part = FilledPart(r, image.fillMethod, image.fillAmount, image.fillOrigin);
        const Vec2 corners[4] = {{part.x, part.y},
                                 {part.x + part.width, part.y},
                                 {part.x + part.width, part.y + part.height},
                                 {part.x, part.y + part.height}};
        // Measured against the whole rectangle, not the kept part: a bar half filled from the left
        // takes u from 0 to 0.5.
        const Vec2 uvs[4] = {UvOf(corners[0], r), UvOf(corners[1], r), UvOf(corners[2], r),
                             UvOf(corners[3], r)};
        _mesh.AddQuad(corners, uvs, color);
    }
    // Goes straight to the backend because DrawShapes has no way to pass a texture along.
    backend.DrawMesh(_mesh, picture.get());
}

std::string SceneRenderer::WrapText(const std::string& text, float width, int lineHeight,
                                    bool bold) {
    // Everything that affects the breaks is in the key: width in whole pixels, line height, weight
    // and the text itself.
    _key.assign("w|")
        .append(std::to_string(static_cast<int>(width)))
        .append("|")
        .append(std::to_string(lineHeight));
    _key.append(bold ? "b|" : "r|").append(text);
    if (auto it = _wrapMemo.find(_key); it != _wrapMemo.end()) return it->second;
    // Colour tags take no room on screen, so they are stripped before measuring; the wrapped
    // result keeps them.
    auto plainWidth = [&](std::string_view piece) {
        std::string plain;
        for (const TextRun& run : ParseRichText(piece, {1, 1, 1, 1})) plain += run.text;
        return _text->MeasureWidth(plain, lineHeight, bold);
    };
    std::string out, line;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(" \n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(pos, end - pos);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // Words are added while they fit. With room for five letters of equal width, "aa bb cc"
        // closes the line at "aa bb" and starts the next with "cc". A single word wider than the
        // box still gets a line of its own, since an empty line accepts anything.
        if (!line.empty() && plainWidth(candidate) > width) {
            out += line + "\n";
            line = word;
        } else {
            line = candidate;
        }
        if (end < text.size() && text[end] == '\n') {
            out += line + "\n";
            line.clear();
        }
        // Steps over the separator. After the last word end is the text's length, so pos passes it
        // and the loop stops.
        pos = end + 1;
    }
    out += line;
    if (_wrapMemo.size() >= WrapMemoLimit) _wrapMemo.clear();
    // _key must still hold the key built at the top, so nothing in the loop above may reuse that
    // shared string, or the result would be stored under another key.
    _wrapMemo.emplace(_key, out);
    return out;
}

void SceneRenderer::DrawUIText(const Text& text, RenderBackend& backend) {
    const RectTransform* rt = text.rect();
    if (!_text || !rt || text.text.empty()) return;
    const Color color = text.EffectiveColor();
    if (color.a <= 0) return;
    const Canvas* canvas = rt->GetCanvas();
    const float k = (canvas ? canvas->ScaleFactor() : 1.f) * _uiScale.y;
    const int lineHeight = static_cast<int>(std::lround(text.fontSize * k));
    if (lineHeight < 2) return;
    const Rect r = UIRectToView(*rt);
    // A box no wider than a pixel gives nothing to wrap against, so its text keeps only its own
    // line breaks.
    const std::string shown =
        text.wrap && r.width > 1 ? WrapText(text.text, r.width, lineHeight, text.bold) : text.text;
    BitmapPtr image =
        TextImage(ParseRichText(shown, {color.r, color.g, color.b, 1}), lineHeight, text.bold);
    if (!image) return;
    // A label too big for its box is drawn smaller rather than spilling out of it.
    float scale = 1;
    // Starts at 1 and only goes down, taking the tighter axis for both so the letters keep their
    // shape: an image 300 wide in a box 200 wide is drawn at two thirds.
    if (r.width > 1) scale = std::min(scale, r.width / static_cast<float>(image->Width()));
    if (r.height > 1) scale = std::min(scale, r.height / static_cast<float>(image->Height()));
    const Vec2 size{static_cast<float>(image->Width()) * scale,
                    static_cast<float>(image->Height()) * scale};
    const int a = static_cast<int>(text.alignment);
    // LowerCenter is 7, which gives column 1 and row 2.
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre, 2 right/lower
    ImageDraw d;
    // The backend places images by their centre, so an aligned side lies half the drawn size away
    // from it. The size used is the shrunken one, which keeps a reduced label against its edge.
    d.centre = {column == 0   ? r.x + size.x / 2
                : column == 1 ? r.x + r.width / 2
                              : r.x + r.width - size.x / 2,
                row == 0   ? r.y + size.y / 2
                : row == 1 ? r.y + r.height / 2
                           : r.y + r.height - size.y / 2};
    d.size = size;
    d.tint = {1, 1, 1, color.a};
    backend.DrawImage(*image, d);
    ++_stats.uiTexts;
}

}  // namespace engine

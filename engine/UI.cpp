/*
 * Lays out UI rectangles in canvas units, fits them to the screen, and finds which graphics are
 * drawn and which one a press hits. Canvas units start at the bottom left with y up, screen pixels
 * at the top left with y down; a canvas's scale factor converts between them. A rectangle is
 * worked out from its parent's, climbing while the direct parent has a RectTransform. Enabled
 * canvases list themselves in the world. Drawing goes through the sorted root canvases and their
 * object trees forwards and the raycast goes backwards, so the topmost graphic wins.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

// ---- RectTransform -------------------------------------------------------------

void RectTransform::SetFixed(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the whole
    // size.
    anchorMin = anchorMax = anchor;
    pivot = pivotAt;
    anchoredPosition = position;
    sizeDelta = size;
}

// The arguments are margins from the parent's edges. Left 10 and right 30 give an anchored x of
// -10 and a size delta of -40; in a parent 200 wide LocalRect then yields x 10 and width 160,
// which ends 30 short of the right edge.
void RectTransform::SetStretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
    sizeDelta = {-(left + right), -(bottom + top)};
}

// The parent's own x and y are included, so the result is in the parent's coordinate space, not
// relative to its corner.
Rect RectTransform::LocalRect(const Rect& parent) const {
    const Vec2 aMin{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
    const Vec2 aMax{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 pivotPos =
        Vec2{Lerp(aMin.x, aMax.x, pivot.x), Lerp(aMin.y, aMax.y, pivot.y)} + anchoredPosition;
    return {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::WorldRect() const {
    const GameObject* parentObj = gameObject().Parent();
    const RectTransform* parent = parentObj ? parentObj->GetComponent<RectTransform>() : nullptr;
    Rect parentRect;
    if (parent) {
        parentRect = parent->WorldRect();
    } else if (const Canvas* c = gameObject().GetComponent<Canvas>()) {
        // A canvas with no RectTransform directly above it fills the screen, whatever its own
        // anchors and scale say. Under such a parent it is laid out like any other object.
        return c->CanvasRect();
    }
    return RectIn(parentRect);
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    Rect r = LocalRect(parentRect);
    // A scale on the transform grows the rectangle around its pivot (pulses, pops).
    const Vec3 s = transform().LocalScale();
    if (s.x != 1 || s.y != 1) {
        const Vec2 p{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
        // With scale 2, x 10, width 20 and pivot 0.5 the pivot stays at 20 while x becomes 0 and
        // width 40. Children are laid out in the grown rectangle, but their own sizeDelta is not
        // multiplied.
        r = {p.x - (p.x - r.x) * s.x, p.y - (p.y - r.y) * s.y, r.width * s.x, r.height * s.y};
    }
    return r;
}

Canvas* RectTransform::GetCanvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

// ---- Canvas ----------------------------------------------------------------------

float Canvas::ScaleFactor() const {
    const Screen& screen = Engine::Get().screen();
    // Guards the divisions and logarithms below, which need positive sizes.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.width <= 0 ||
        screen.height <= 0)
        return 1;
    // Every input is compared, so changing the screen or a field of the canvas takes effect
    // without an explicit reset.
    if (_scale.known && _scale.width == screen.width && _scale.height == screen.height &&
        _scale.reference == referenceResolution && _scale.match == matchWidthOrHeight)
        return _scale.factor;
    // Blending logarithms makes opposite ratios cancel: a screen twice as wide and half as high as
    // the reference gives 1 and -1, so a match of 0.5 yields factor 1, where averaging the ratios
    // would give 1.25.
    const float logW = std::log2(static_cast<float>(screen.width) / referenceResolution.x);
    const float logH = std::log2(static_cast<float>(screen.height) / referenceResolution.y);
    const float factor = std::pow(2.f, Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
    _scale = {screen.width, screen.height, referenceResolution, matchWidthOrHeight, factor, true};
    return factor;
}

Rect Canvas::CanvasRect() const {
    const Screen& screen = Engine::Get().screen();
    const float k = ScaleFactor();
    return {0, 0, static_cast<float>(screen.width) / k, static_cast<float>(screen.height) / k};
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const {
    const float k = ScaleFactor();
    // At factor 2 on a screen 1000 high, canvas y 100 becomes pixel y 800; ScreenToCanvas turns it
    // back into 100.
    return {canvas.x * k, static_cast<float>(Engine::Get().screen().height) - canvas.y * k};
}

Vec2 Canvas::ScreenToCanvas(Vec2 pixels) const {
    const float k = ScaleFactor();
    return {pixels.x / k, (static_cast<float>(Engine::Get().screen().height) - pixels.y) / k};
}

// A nested canvas is reached through its root's object tree, so listing it separately would
// collect its graphics twice.
bool Canvas::IsRootCanvas() const {
    for (const GameObject* g = gameObject().Parent(); g; g = g->Parent()) {
        if (g->GetComponent<Canvas>()) return false;
    }
    return true;
}

void Canvas::SetWorldCamera(Camera* camera) {
    _worldCamera = MakeWeak(camera);
}

void Canvas::OnEnable() {
    // List order matters: it settles which of two canvases with equal sortingOrder is drawn first.
    world().Canvases().push_back(MakeWeak(this));
}

void Canvas::OnDisable() {
    // Entries whose canvas has died are dropped on the same pass.
    std::erase_if(world().Canvases(),
                  [this](const Weak<Canvas>& w) { return !w || w.Get() == this; });
}

// ---- Graphics --------------------------------------------------------------------

RectTransform* Graphic::rect() const {
    return gameObject().GetComponent<RectTransform>();
}

// Groups multiply, the object's own included: two nested groups at 0.5 leave a quarter of the
// colour's alpha.
Color Graphic::EffectiveColor() const {
    Color c = color;
    for (const GameObject* g = &gameObject(); g; g = g->Parent()) {
        if (const auto* group = g->GetComponent<CanvasGroup>()) c.a *= group->alpha;
    }
    return c;
}

bool Graphic::Raycastable() const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    for (const GameObject* g = &gameObject(); g; g = g->Parent()) {
        if (const auto* group = g->GetComponent<CanvasGroup>()) {
            // One blocking group anywhere above is enough; a group nearer the graphic cannot let
            // presses through again.
            if (!group->blocksRaycasts) return false;
        }
    }
    return true;
}

namespace {
TextMeasurer& Measurer() {
    // Built on first use, so a measurer can be installed even during static initialisation.
    static TextMeasurer m;
    return m;
}
}  // namespace

void SetTextMeasurer(TextMeasurer measurer) {
    Measurer() = std::move(measurer);
}

Vec2 MeasureText(const std::string& text, float fontSize, bool bold, const std::string& font) {
    // An empty measurer selects the estimate below.
    if (Measurer()) return Measurer()(text, fontSize, bold, font);
    // Without a font: an average glyph is a little over half the size wide.
    std::size_t longest = 0, current = 0, lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n') {
            longest = std::max(longest, current);
            current = 0;
            ++lines;
        } else if ((ch & 0xC0) != 0x80) {
            // UTF-8 continuation bytes have 10 as their top bits, so a two-byte letter counts
            // once.
            ++current;  // count code points, not bytes
        }
    }
    // The last line has no newline to close it. "ab" and "cde" on two lines at size 20 measure 33
    // by 48; empty text is still one line high.
    longest = std::max(longest, current);
    return {static_cast<float>(longest) * fontSize * (bold ? 0.6f : 0.55f),
            static_cast<float>(lines) * fontSize * 1.2f};
}

namespace {
SpriteAspectSource& AspectSource() {
    static SpriteAspectSource source;
    return source;
}
}  // namespace

void SetSpriteAspectSource(SpriteAspectSource source) {
    AspectSource() = std::move(source);
}

float SpriteAspect(const std::string& sprite) {
    const float a = AspectSource() ? AspectSource()(sprite) : 1.f;
    // The comparison also turns NaN into 1, so callers can divide by the result.
    return a > 0 ? a : 1.f;
}

Vec2 Text::PreferredSize() const {
    return MeasureText(text, fontSize, bold, font);
}

GameObject* CreateUIObject(World& world, const std::string& name, GameObject* parent, bool active) {
    // Activation waits until the RectTransform is attached, so whatever runs on activation can
    // find it.
    GameObject* go = world.CreateGameObject(name, parent, false);
    go->AddComponent<RectTransform>();
    if (active) go->SetActive(true);
    return go;
}

// ---- Raycasts and drawing order ------------------------------------------------

namespace {
std::vector<Canvas*> SortedCanvases(World& world) {
    std::vector<Canvas*> out;
    for (auto& w : world.Canvases()) {
        if (Canvas* c = w.Get(); c && c->isActiveAndEnabled() && c->IsRootCanvas())
            out.push_back(c);
    }
    // Lowest order first; the stable sort keeps ties in list order, which RaycastUI must match.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// Parents go before their children, giving back-to-front order. A disabled graphic is left out but
// its children are still visited, while an inactive object ends its whole branch.
void Collect(GameObject& go, std::vector<Graphic*>& out) {
    if (!go.activeInHierarchy()) return;
    for (auto& c : go.Components()) {
        if (auto* g = ComponentCast<Graphic>(c.get()); g && g->isActiveAndEnabled())
            out.push_back(g);
    }
    for (GameObject* child : go.Children()) Collect(*child, out);
}
}  // namespace

// Appends to `out` without clearing it.
void CollectGraphics(World& world, std::vector<Graphic*>& out) {
    for (Canvas* c : SortedCanvases(world)) Collect(c->gameObject(), out);
}

namespace {
// One object on a raycast's way down, with what its graphics' tests ask of the objects
// above worked out at most once per raycast: whether their groups let presses through
// (Graphic::Raycastable) and the object's rectangle (RectTransform::WorldRect). Asked
// afresh for each graphic, both climbed to the root every time.
struct RayLevel {
    const GameObject& go;
    // Levels live on the stack of HitIn's recursion, so this pointer holds only while the parent's
    // call is running.
    const RayLevel* up;       // the parent's level; null at the canvas the raycast began in
    mutable int passes = -1;  // -1 not yet known
    mutable bool rectKnown = false;
    mutable Rect rect;
};

bool Passes(const RayLevel& l) {
    if (l.passes < 0) {
        bool pass = true;
        if (const auto* group = l.go.GetComponent<CanvasGroup>()) pass = group->blocksRaycasts;
        if (pass && l.up) {
            pass = Passes(*l.up);
        } else if (pass) {
            // The canvas may itself hang under plain objects, whose groups count too, so the climb
            // continues above the first level.
            for (const GameObject* g = l.go.Parent(); g && pass; g = g->Parent()) {
                if (const auto* group = g->GetComponent<CanvasGroup>())
                    pass = group->blocksRaycasts;
            }
        }
        l.passes = pass ? 1 : 0;
    }
    return l.passes == 1;
}

// `rt` is the first RectTransform of the level's object, as WorldRect would find it.
Rect LevelRect(const RayLevel& l, const RectTransform& rt) {
    // The cache is kept per object, not per RectTransform, so each call for a level must pass the
    // same `rt`.
    if (l.rectKnown) return l.rect;
    const GameObject* parentObj = l.go.Parent();
    const RectTransform* parent = parentObj ? parentObj->GetComponent<RectTransform>() : nullptr;
    if (parent) {
        // When there is a level above, its object is this one's parent, so its cached rectangle
        // replaces a fresh climb. The branches must stay in step with WorldRect, or presses would
        // miss what is drawn.
        l.rect = rt.RectIn(l.up ? LevelRect(*l.up, *parent) : parent->WorldRect());
    } else if (const Canvas* c = l.go.GetComponent<Canvas>()) {
        l.rect = c->CanvasRect();
    } else {
        l.rect = rt.RectIn(Rect{});
    }
    l.rectKnown = true;
    return l.rect;
}

// Children are drawn over their parent and later siblings over earlier ones, so the
// search runs the other way round.
Graphic* HitIn(GameObject& go, const RayLevel* up, Vec2 canvasPoint) {
    if (!go.activeInHierarchy()) return nullptr;
    const RayLevel level{go, up};
    const auto& kids = go.Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // Children are searched even when the point lies outside this object's rectangle, since
        // they may reach beyond it.
        if (Graphic* g = HitIn(**it, &level, canvasPoint)) return g;
    }
    const auto& comps = go.Components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
        auto* g = ComponentCast<Graphic>(it->get());
        // The cheap flags come first, so groups and rectangles are worked out only for graphics
        // that could take the press.
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled() || !Passes(level)) continue;
        if (const RectTransform* rt = g->rect(); rt && LevelRect(level, *rt).Contains(canvasPoint))
            return g;
    }
    return nullptr;
}
}  // namespace

Graphic* RaycastUI(World& world, Vec2 screenPixels) {
    // A handful of canvases: a fixed buffer keeps the per-frame raycast allocation-free.
    Canvas* canvases[64];
    std::size_t n = 0;
    for (auto& w : world.Canvases()) {
        // The bound keeps writes inside the buffer; eligible canvases after the first 64 take no
        // part.
        if (Canvas* c = w.Get(); c && c->isActiveAndEnabled() && c->IsRootCanvas() && n < 64)
            canvases[n++] = c;
    }
    // Insertion sort: stable, and unlike std::stable_sort it takes no buffer from the heap.
    for (std::size_t i = 1; i < n; ++i) {
        // The strict comparison leaves equal orders in list order, as in SortedCanvases.
        for (std::size_t j = i; j > 0 && canvases[j - 1]->sortingOrder > canvases[j]->sortingOrder;
             --j)
            std::swap(canvases[j - 1], canvases[j]);
    }
    // Testing before decrementing lets the unsigned index stop at 0 and skips the loop when there
    // are no canvases.
    for (std::size_t i = n; i-- > 0;) {  // top canvas first
        // The point is converted for each canvas because their scale factors can differ.
        if (Graphic* g = HitIn(canvases[i]->gameObject(), nullptr,
                               canvases[i]->ScreenToCanvas(screenPixels)))
            return g;
    }
    return nullptr;
}

}  // namespace engine

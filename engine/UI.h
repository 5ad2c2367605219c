#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/IAlpha.h"
#include "engine/Math.h"

namespace engine {

class Camera;
class Canvas;
class World;

// Where a UI element sits inside its parent's rectangle, in canvas units with y up:
// anchors (0..1 of the parent), a pivot (0..1 of itself), an offset of the pivot
// from the anchor point and a size added to the anchors' span.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    // Left alone by its parent's layout group, which places the other children as if it
    // were not there (a row lifted out of a list while it moves).
    bool ignoreLayout = false;

    // Anchors and pivot at one point, the usual fixed-size element.
    void SetFixed(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = {0.5f, 0.5f});
    // Stretched over the whole parent with the given inner margins.
    void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The rectangle in the parent's space, before scaling.
    Rect LocalRect(const Rect& parent) const;
    // The rectangle in canvas units, through every parent (scales included).
    Rect WorldRect() const;
    // The same, given the parent's rectangle in canvas units (one with a RectTransform).
    Rect RectIn(const Rect& parentWorld) const;
    Vec2 Size() const { return WorldRect().Size(); }
    Canvas* GetCanvas() const;
};

// The root of a UI tree drawn over the battlefield. Canvas units come from a reference
// resolution scaled to the screen, blending width and height matching.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // 0: match width, 1: match height

    // Pixels per canvas unit on this screen.
    float ScaleFactor() const;
    // The canvas rectangle in canvas units (origin bottom-left).
    Rect CanvasRect() const;
    Vec2 CanvasToScreen(Vec2 canvas) const;
    Vec2 ScreenToCanvas(Vec2 pixels) const;
    // Not inside another canvas: drawn and hit-tested on its own, by its sort order.
    bool IsRootCanvas() const;
    // The camera the canvas is shown through (a dialog gives it the UI camera); null
    // when none was given or it is gone.
    Camera* WorldCamera() const { return _worldCamera.Get(); }
    void SetWorldCamera(Camera* camera);

    void OnEnable() override;
    void OnDisable() override;

private:
    Weak<Camera> _worldCamera;
    // The last factor and what it was worked out from: a log and a power per ask, and
    // every UI rectangle and raycast asks.
    struct Scale {
        int width = 0, height = 0;
        Vec2 reference;
        float match = 0;
        float factor = 0;
        bool known = false;
    };
    mutable Scale _scale;
};

// Fades and switches a whole subtree: alpha multiplies down the tree; a group that
// does not block raycasts lets presses through to what is behind.
class CanvasGroup : public Component, public IAlpha {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = Clamp01(a); }
};

// Something the UI draws; a raycast target takes presses.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    RectTransform* rect() const;
    // Colour with every parent group's alpha applied.
    Color EffectiveColor() const;
    // Presses reach it: active, a target, and no parent group blocks them.
    bool Raycastable() const;
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };

class Image : public Graphic {
public:
    std::string sprite;  // drawn procedurally by name; empty draws a plain rectangle
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top
    float cornerRadius = 0;  // canvas units
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A text label; rich-text colour tags (<color=#RRGGBB>..</color>) are honoured.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 40;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    std::string font;  // empty: the default font

    Text() { raycastTarget = false; }
    // Size the text wants with the current measurer (unwrapped).
    Vec2 PreferredSize() const;
};

// Measures text in canvas units; the platform's font renderer installs a real one,
// the default estimates from the character count.
using TextMeasurer = std::function<Vec2(const std::string& text, float fontSize, bool bold,
                                        const std::string& font)>;
void SetTextMeasurer(TextMeasurer measurer);
Vec2 MeasureText(const std::string& text, float fontSize, bool bold = false,
                 const std::string& font = {});

// Width over height of a sprite as the art draws it; the game supplies the art's own
// shapes, the default is square.
using SpriteAspectSource = std::function<float(const std::string& sprite)>;
void SetSpriteAspectSource(SpriteAspectSource source);
float SpriteAspect(const std::string& sprite);

// Makes a UI element: a game object with a RectTransform under `parent`.
GameObject* CreateUIObject(World& world, const std::string& name, GameObject* parent,
                           bool active = true);

// The topmost raycastable graphic under a screen position, across all canvases.
Graphic* RaycastUI(World& world, Vec2 screenPixels);
// Every active graphic of every canvas in drawing order (back to front).
void CollectGraphics(World& world, std::vector<Graphic*>& out);

}  // namespace engine

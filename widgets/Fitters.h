#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {
class Canvas;
class Image;
class Text;
}  // namespace engine

enum class IOSDeviceType : std::int32_t { Other = 0, IPhoneX = 1, IPad = 2 };
enum class ScreenOrientation : std::int32_t {
    Portrait = 0,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight
};

// What kind of screen the game runs on.
class ScreenSizeFitter {
public:
    static constexpr int IPhone10DownDistance = 132;
    // By the device model, lower-cased: "iphone10" first, then "ipad".
    static IOSDeviceType DeviceTypeOf(const std::string& model);
    // A screen of 7 inches or more across.
    static bool IsAndroidPad(int width, int height, float dpi);
    // The engine's screen.
    static bool IsAndroidPad();
    // A tablet the canvases fit by height: 7 inches or more across and wider than the
    // 9:16 the screens are drawn for (a large phone of a phone's shape is no tablet).
    static bool IsPadScreen(int width, int height, float dpi);
    // This device's kind, worked out from its model once and kept; the first ask logs it.
    static IOSDeviceType DeviceType();
    // The model the kind is read from (a desktop has none); forgets the kind worked out.
    static void SetDeviceModel(std::string model);

private:
    static inline std::string s_model;
    static inline std::optional<IOSDeviceType> s_type;
};

// The safe-area fitters read the screen's safe area in pixels and lay out in the
// canvas's units.
// Insets its stretched rectangle, when enabled, to the safe area: the top by the band
// above it and `originTop`, the bottom by the band below it and `originBottom`.
class SafeAreaFitSize : public engine::Component {
public:
    float originTop = 0, originBottom = 0;
    void OnEnable() override;
};

// Covers the unsafe band at the bottom (`IsBottom`) or the top, `originHeight` more, when
// enabled: as tall as that, half its height in from the edge.
class SafeAreaFitStretch : public engine::Component {
public:
    bool IsBottom = true;
    float originHeight = 0;
    void OnEnable() override;
};

// Takes the height of the band below the safe area off its stretched rectangle, at the top
// (its size less that, its middle down half of it).
class SafeAreaFitStretchAll : public engine::Component {
public:
    void OnEnable() override;
};

// On an iPad, sets its object's scale to `scaleTo` on every axis when enabled.
class IpadScaler : public engine::Component {
public:
    float scaleTo = 1;
    void OnEnable() override;
};

// Matches its canvas to the screen's height on tablets, to `otherMatch` otherwise
// (the width, unless the canvas was drawn for another blend).
class ScreenFitPad : public engine::Component {
public:
    engine::Canvas* canvas = nullptr;  // null: the canvas of this object
    float otherMatch = 0;
    void Awake() override;
};

// Once a second: a landscape screen matches the canvas to the height, a portrait one
// to `portraitMatch` (the width by default); a portrait tablet keeps to the height, as
// ScreenFitPad sets it, so that a window resized to a tablet's shape lays out as one.
class ScreenOrientationChangeFitCanvas : public engine::Component {
public:
    static constexpr float CheckTimeOffset = 1.0f;
    engine::Canvas* canvas = nullptr;  // null: the canvas of this object
    float localTimer = 0;
    ScreenOrientation screenOrientation = ScreenOrientation::Portrait;
    float portraitMatch = 0;

    static ScreenOrientation OrientationOf(int width, int height);
    void OnEnable() override;
    void Update() override;

private:
    void Check();
    bool _pad = false;
    bool _checked = false;
};

// Keeps a bottom-anchored element (only while it is one) clear of the banner advert's strip: its
// authored height above the bottom, or higher where the banner takes more of the canvas (a
// landscape window, whose canvas is as tall as a phone's in fewer pixels).
class KeepAboveBanner : public engine::Component {
public:
    float authoredY = 0;  // the anchored y the element was laid out with
    float gap = 0;        // room left between the banner and the element's bottom edge
    // The banner's height in this canvas's units, for a screen of that density.
    static float BannerUnits(const engine::Canvas& canvas, float density);
    void Awake() override;
    void LateUpdate() override;
};

// A row of buttons along the bottom that stands as a column at the right edge of a
// landscape screen, where the bottom is the field's and the banner's; back as it was
// laid out on a portrait one. Its children keep their order, top to bottom.
class SideColumnInLandscape : public engine::Component {
public:
    float sideOffset = 150;  // from the right edge to the column's middle
    bool InColumn() const { return _column; }
    void LateUpdate() override;

private:
    struct Laid {
        engine::Vec2 anchorMin, anchorMax, pivot, position, size;
    };
    void Turn(bool column);
    bool _column = false;
    Laid _row{};
    std::vector<engine::Vec2> _children;
};

// Both fitters on a root canvas of the game's screens, which are drawn for 9:16 portrait
// phones with `phoneMatch`.
void FitCanvasToScreen(engine::Canvas& canvas, float phoneMatch);

// An image fill that moves towards its target at `barMoveSpeed` per second of game
// time and switches itself off once there.
class ProgressBarFilled : public engine::Component {
public:
    engine::Image* bar = nullptr;
    float barMoveSpeed = 1;
    engine::Event<> OnProgressOver;  // the fill reached 1
    engine::Event<> OnProgressStop;  // the fill arrived at its target

    void Reset(float percentage);
    void UpdateProgress(float percentage);
    float CurrentPercentage() const;
    float Target() const { return _target; }
    void Update() override;

private:
    float _target = 0;
};

// Shows a filled bar's fill as "{0}" percent, or as "{0}/{1}" of `max` when `max` is set.
class NumberProgress : public engine::Component {
public:
    ProgressBarFilled* progress = nullptr;
    engine::Text* label = nullptr;
    bool showFraction = false;
    int max = 10;
    void Reset(int newMax) { max = newMax; }
    void Update() override;
};

#pragma once
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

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

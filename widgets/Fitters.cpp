/*
 * Components here adapt the interface to the screen: they inset rectangles to the safe area,
 * choose whether a canvas matches width or height, keep elements above the banner and turn a
 * button row into a column. Pixel measures are divided by the canvas scale before they reach a
 * rectangle. The tablet test in ScreenSizeFitter is shared by both canvas fitters, so they agree
 * on what a tablet is. The progress bar and its number label are separate: the label reads the
 * bar's current fill, not its target.
 */
#include "widgets/Fitters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "framework/Log.h"
#include "framework/StaticReset.h"
#include "platform/MaxSdk.h"

// A substring match, so "iPhone10,3" and "iPad8,1" are recognised whatever follows the family
// name; an empty model gives Other.
IOSDeviceType ScreenSizeFitter::DeviceTypeOf(const std::string& model) {
    std::string lower = model;
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("iphone10") != std::string::npos) return IOSDeviceType::IPhoneX;
    if (lower.find("ipad") != std::string::npos) return IOSDeviceType::IPad;
    return IOSDeviceType::Other;
}

IOSDeviceType ScreenSizeFitter::DeviceType() {
    if (s_type) return *s_type;
    // A test's next case asks again, of the model it sets.
    Tessel::StaticReset::Register([] {
        s_type.reset();
        s_model.clear();
    });
    s_type = DeviceTypeOf(s_model);
    // Indexed by the enum's value, so the order must follow IOSDeviceType.
    const char* names[] = {"Other", "IPhoneX", "IPad"};
    Tessel::Log::Info("Current device name :" + s_model +
                      " DeviceType :" + names[static_cast<int>(*s_type)]);
    return *s_type;
}

void ScreenSizeFitter::SetDeviceModel(std::string model) {
    s_model = std::move(model);
    s_type.reset();
}

namespace {

// Pixels per canvas unit for a fitter's rectangle (1 outside a canvas).
float FitterScale(const engine::RectTransform& rect) {
    const engine::Canvas* canvas = rect.GetCanvas();
    const float k = canvas ? canvas->ScaleFactor() : 1.f;
    // A scale of zero would make the divisions by it infinite, so it counts as 1.
    return k > 0 ? k : 1.f;
}

}  // namespace

void SafeAreaFitSize::OnEnable() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Screen& screen = engine::Engine::Get().screen();
    const engine::Rect safe = screen.SafeArea();
    const float k = FitterScale(*rect);
    // Example: height 2436, safe area from 102 and 2202 tall, scale 2, no origins. The top band is
    // 132 pixels, so top is -66, and bottom is 51.
    const float top = -((static_cast<float>(screen.height) - safe.y - safe.height) / k + originTop);
    const float bottom = safe.y / k + originBottom;
    // Offsets of the edges from the anchors: the size and the pivot's place follow.
    rect->sizeDelta.y = top - bottom;
    // Puts the bottom edge at `bottom` for any pivot. With top -66 and bottom 51 the size is -117,
    // and a middle pivot lands at 51 - 58.5 = -7.5.
    rect->anchoredPosition.y = bottom + rect->sizeDelta.y * rect->pivot.y;
}

void SafeAreaFitStretch::OnEnable() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Screen& screen = engine::Engine::Get().screen();
    const engine::Rect safe = screen.SafeArea();
    const float band =
        (IsBottom ? safe.y : static_cast<float>(screen.height) - safe.y - safe.height) /
        FitterScale(*rect);
    // A band of 102 pixels at scale 2 with 10 more gives 61 units, centred 30.5 in from the edge.
    const float h = band + originHeight;
    rect->sizeDelta = {0, h};
    rect->anchoredPosition = {0, IsBottom ? h / 2 : -h / 2};
}

void SafeAreaFitStretchAll::OnEnable() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    const float band = engine::Engine::Get().screen().SafeArea().y / FitterScale(*rect);
    // Shrinking by the band and moving down by half of it leaves the bottom edge in place when the
    // pivot is in the middle: for 40 units only the top comes down, by 40.
    rect->sizeDelta = {0, -band};
    rect->anchoredPosition = {0, -band / 2};
}

void IpadScaler::OnEnable() {
    if (ScreenSizeFitter::DeviceType() == IOSDeviceType::IPad)
        gameObject().transform().SetLocalScale({scaleTo, scaleTo, scaleTo});
}

bool ScreenSizeFitter::IsAndroidPad(int width, int height, float dpi) {
    // An unknown density cannot give inches, so such a screen is not a tablet.
    if (dpi <= 0 || width <= 0 || height <= 0) return false;
    // Doubles keep the squares from overflowing an int. 1600x2560 at 320 dpi is about 9.4 inches,
    // a tablet; 1080x2400 at 420 is about 6.3, a phone.
    const double w = width, h = height;
    return std::sqrt(w * w + h * h) / dpi >= 7.0;
}

bool ScreenSizeFitter::IsAndroidPad() {
    const engine::Screen& s = engine::Engine::Get().screen();
    return IsAndroidPad(s.width, s.height, s.dpi);
}

bool ScreenSizeFitter::IsPadScreen(int width, int height, float dpi) {
    // Wider than 9:16, in whole numbers so that 9:16 itself is a phone.
    const bool wide = static_cast<long long>(width) * 16 > static_cast<long long>(height) * 9;
    return wide && IsAndroidPad(width, height, dpi);
}

void ScreenFitPad::Awake() {
    engine::Canvas* c = canvas ? canvas : gameObject().GetComponent<engine::Canvas>();
    const engine::Screen& s = engine::Engine::Get().screen();
    if (c)
        c->matchWidthOrHeight =
            ScreenSizeFitter::IsPadScreen(s.width, s.height, s.dpi) ? 1.f : otherMatch;
}

void FitCanvasToScreen(engine::Canvas& canvas, float phoneMatch) {
    engine::GameObject& go = canvas.gameObject();
    canvas.matchWidthOrHeight = phoneMatch;
    // The tablet rule first: the orientation's own check, when it is enabled, has the
    // last word (a landscape phone is no tablet, yet matches the height).
    auto* pad = go.AddComponent<ScreenFitPad>();
    pad->canvas = &canvas;
    pad->otherMatch = phoneMatch;
    auto* orientation = go.AddComponent<ScreenOrientationChangeFitCanvas>();
    orientation->canvas = &canvas;
    orientation->portraitMatch = phoneMatch;
}

ScreenOrientation ScreenOrientationChangeFitCanvas::OrientationOf(int width, int height) {
    // A square screen counts as portrait.
    return width > height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void ScreenOrientationChangeFitCanvas::OnEnable() {
    // A canvas that shows up on a landscape screen is right from its first frame.
    Check();
}

void ScreenOrientationChangeFitCanvas::Update() {
    // Unscaled time keeps the interval the same when the game's time scale changes.
    localTimer += engine::Engine::Get().time().unscaledDeltaTime();
    if (localTimer < CheckTimeOffset) return;
    localTimer = 0;
    Check();
}

void ScreenOrientationChangeFitCanvas::Check() {
    const engine::Screen& s = engine::Engine::Get().screen();
    const ScreenOrientation now = OrientationOf(s.width, s.height);
    const bool pad = ScreenSizeFitter::IsPadScreen(s.width, s.height, s.dpi);
    // The first check sets the canvas whatever it finds: ScreenFitPad may have set it
    // for another screen than the one this check sees.
    if (_checked && now == screenOrientation && pad == _pad) return;
    _checked = true;
    screenOrientation = now;
    _pad = pad;
    engine::Canvas* c = canvas ? canvas : gameObject().GetComponent<engine::Canvas>();
    const bool landscape =
        now == ScreenOrientation::LandscapeLeft || now == ScreenOrientation::LandscapeRight;
    if (c) c->matchWidthOrHeight = landscape || pad ? 1.f : portraitMatch;
}

// Jumps the fill straight to a fraction from 0 to 1. Enabling lets the next Update find no
// distance left and raise OnProgressStop.
void ProgressBarFilled::Reset(float percentage) {
    const float p = std::clamp(percentage, 0.f, 1.f);
    if (bar) bar->fillAmount = p;
    _target = p;
    SetEnabled(true);
}

// Moves the target without touching the fill, so a bar in motion carries on from where it is.
void ProgressBarFilled::UpdateProgress(float percentage) {
    _target = std::clamp(percentage, 0.f, 1.f);
    SetEnabled(true);
}

float ProgressBarFilled::CurrentPercentage() const {
    return bar ? bar->fillAmount : _target;
}

void ProgressBarFilled::Update() {
    if (!bar) return;
    const float step = barMoveSpeed * engine::Engine::Get().time().deltaTime();
    const float now = bar->fillAmount;
    // At speed 1 and a 0.016 s frame, a fill of 0.49 with target 0.5 is 0.01 away and snaps; a
    // plain step would overshoot and swing around the target.
    if (std::abs(_target - now) <= step) {
        // Within one frame's step: snap, report and rest.
        bar->fillAmount = _target;
        OnProgressStop.Invoke();
        if (_target >= 1.f) OnProgressOver.Invoke();
        SetEnabled(false);
        return;
    }
    bar->fillAmount = now < _target ? now + step : now - step;
}

void NumberProgress::Update() {
    if (!progress || !label) return;
    const float fill = progress->CurrentPercentage();
    // Halves to even, as the sheet tools round.
    if (showFraction) {
        // A fill of 0.25 with max 10 is 2.5 and shows "2/10", as ties go to the even number.
        label->text =
            std::to_string(static_cast<int>(std::nearbyint(fill * static_cast<float>(max)))) + "/" +
            std::to_string(max);
    } else {
        label->text = std::to_string(static_cast<int>(std::nearbyint(fill * 100.f)));
    }
}

float KeepAboveBanner::BannerUnits(const engine::Canvas& canvas, float density) {
    const float k = canvas.ScaleFactor();
    // At density 3 and scale 1.5 a dp takes 2 canvas units.
    return k > 0 ? platform::MaxSdk::BannerHeightDp * density / k : 0.f;
}

void KeepAboveBanner::Awake() {
    // Recorded once, before LateUpdate moves the element, so later frames compare with the
    // layout's own height and not with their own result.
    if (auto* rect = gameObject().GetComponent<engine::RectTransform>())
        authoredY = rect->anchoredPosition.y;
}

void KeepAboveBanner::LateUpdate() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas || rect->anchorMin.y != 0 || rect->anchorMax.y != 0) return;
    const float dpi = engine::Engine::Get().screen().dpi;
    // 160 dpi is density 1, so 480 dpi gives 3.
    const float density = dpi > 0 ? dpi / 160.f : 1.f;  // as the ad SDK reckons it
    // The lowest pivot height that clears the banner. For a banner of 100, gap 10 and an 80 tall
    // element with a middle pivot it is 150: an authored 120 rises to 150, while 200 stays.
    const float lowest = BannerUnits(*canvas, density) + gap + rect->sizeDelta.y * rect->pivot.y;
    rect->anchoredPosition.y = std::max(authoredY, lowest);
}

void SideColumnInLandscape::LateUpdate() {
    const engine::Screen& s = engine::Engine::Get().screen();
    const bool landscape = s.width > s.height;
    if (landscape != _column) Turn(landscape);
}

// Saves the row's layout on the way to a column and restores it on the way back. Children turn a
// quarter: one at (-200, 0) goes to (0, 200), the top, and one at (200, 0) to (0, -200). Without a
// rectangle `_column` stays as it was, so the next frame tries again.
void SideColumnInLandscape::Turn(bool column) {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    std::vector<engine::RectTransform*> kids;
    for (engine::GameObject* child : gameObject().Children()) {
        if (auto* r = child->GetComponent<engine::RectTransform>()) kids.push_back(r);
    }
    if (column) {
        _row = {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition,
                rect->sizeDelta};
        _children.clear();
        for (engine::RectTransform* k : kids) _children.push_back(k->anchoredPosition);
        rect->anchorMin = rect->anchorMax = {1, 0.5f};
        rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {-sideOffset, 0};
        // Width and height swap, read from the saved copy: a 600x100 row becomes a 100x600 column.
        rect->sizeDelta = {_row.size.y, _row.size.x};
        // Left to right becomes top to bottom.
        for (engine::RectTransform* k : kids)
            k->anchoredPosition = {k->anchoredPosition.y, -k->anchoredPosition.x};
    } else {
        rect->anchorMin = _row.anchorMin;
        rect->anchorMax = _row.anchorMax;
        rect->pivot = _row.pivot;
        rect->anchoredPosition = _row.position;
        rect->sizeDelta = _row.size;
        // Stops at the shorter list, so children beyond the saved positions are not moved.
        for (std::size_t i = 0; i < kids.size() && i < _children.size(); ++i)
            kids[i]->anchoredPosition = _children[i];
    }
    _column = column;
}

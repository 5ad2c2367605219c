#pragma once
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

// The scale that keeps tester drawing the same size on every screen: the design was
// laid out for 960 x 540, and the smaller of the two ratios wins.
class GUIMatrixProvider {
public:
    static constexpr float WIDTH = 960;
    static constexpr float HEIGHT = 540;
    // The uniform scale for a screen of this many pixels.
    static float Get(float screenWidth, float screenHeight);

private:
    static inline float _ratio = 0;
};

// Rows of labelled values drawn over the game (the window draws them). Each row title
// keeps the height it got when it was first seen.
class DebugInfoDrawer {
public:
    static constexpr float DefaultSpaceY = 50;
    static constexpr float AddtiveSpace = 25;
    static float GetSpace(const std::string& title);
    static void Reset() { _titleToSpace.clear(); }

private:
    static inline std::map<std::string, float> _titleToSpace;
};

// Frames counted over each half second of real time, doubled: "60 FPS". Where the
// window reports what each frame cost, the same half second's mean and worst frame
// time too: "1.8 ms (worst 3.2)".
class FpsHud : public engine::Component {
public:
    static constexpr float fpsMeasurePeriod = 0.5f;
    static constexpr const char* m_display = "{0} FPS";

    void Start() override;
    void Update() override;
    // What one frame's work cost (its events, game frame, drawing and present), in seconds.
    void AddFrameTime(double seconds);
    int CurrentFps() const { return m_CurrentFps; }
    const std::string& Text() const { return _text; }
    // Empty until a half second with frame times has passed.
    const std::string& FrameTimeText() const { return _frameTimeText; }
    // Green at 30 frames a second or more, yellow below.
    engine::Color TextColor() const;

private:
    int m_FpsAccumulator = 0;
    double m_FpsNextPeriod = 0;
    int m_CurrentFps = 0;
    std::string _text;
    int _frameTimes = 0;  // reported this half second
    double _frameTimeSum = 0, _frameTimeWorst = 0;
    std::string _frameTimeText;
};

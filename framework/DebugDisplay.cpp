/*
 * Works out the figures behind the on-screen debug display: a drawing scale, row heights and
 * frame-rate text. Update counts its own calls and publishes when a period ends, while
 * AddFrameTime feeds totals that the same Update turns into text and clears. Start sets the first
 * deadline, so it has to run before Update.
 */
#include "framework/DebugDisplay.h"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.h"
#include "framework/StaticReset.h"
#include "framework/StringFormat.h"

float GUIMatrixProvider::Get(float screenWidth, float screenHeight) {
    const float byWidth = screenWidth / WIDTH;
    const float byHeight = screenHeight / HEIGHT;
    // 1920 x 1200 gives 2 and about 2.22; taking 2 keeps the whole design on screen.
    const float ratio = byWidth < byHeight ? byWidth : byHeight;
    if (ratio != _ratio) _ratio = ratio;
    return _ratio;
}

float DebugInfoDrawer::GetSpace(const std::string& title) {
    if (auto it = _titleToSpace.find(title); it != _titleToSpace.end()) return it->second;
    if (_titleToSpace.empty()) Tessel::StaticReset::Register([] { _titleToSpace.clear(); });
    // Rows get 50, 75, 100 and so on, in order of first request.
    const float space = DefaultSpaceY + AddtiveSpace * static_cast<float>(_titleToSpace.size());
    _titleToSpace[title] = space;
    return space;
}

void FpsHud::Start() {
    m_FpsNextPeriod = engine::Engine::Get().time().realtimeSinceStartup() + fpsMeasurePeriod;
}

void FpsHud::Update() {
    ++m_FpsAccumulator;
    const double now = engine::Engine::Get().time().realtimeSinceStartup();
    if (now <= m_FpsNextPeriod) return;
    m_CurrentFps = static_cast<int>(static_cast<float>(m_FpsAccumulator) / fpsMeasurePeriod);
    m_FpsAccumulator = 0;
    // Stepping from the old deadline, not from now, keeps a late frame from shifting later
    // periods.
    m_FpsNextPeriod += fpsMeasurePeriod;
    _text = StringFormat(m_display, m_CurrentFps);
    // With no reports the division is skipped and the previous text stays.
    if (_frameTimes > 0) {
        char line[64];
        std::snprintf(line, sizeof line, "%.1f ms (worst %.1f)",
                      _frameTimeSum * 1000.0 / _frameTimes, _frameTimeWorst * 1000.0);
        _frameTimeText = line;
    }
    _frameTimes = 0;
    _frameTimeSum = 0;
    _frameTimeWorst = 0;
}

// The negated test also rejects NaN, which would spoil the sum.
void FpsHud::AddFrameTime(double seconds) {
    // Nothing measured yet (0), a clock that stepped back, or a frame stopped for
    // minutes would only mislead.
    if (!(seconds > 0) || seconds > 60) return;
    ++_frameTimes;
    _frameTimeSum += seconds;
    _frameTimeWorst = std::max(_frameTimeWorst, seconds);
}

engine::Color FpsHud::TextColor() const {
    return m_CurrentFps >= 30 ? engine::Color{0, 1, 0, 1}
                              : engine::Color{1, 235.f / 255.f, 4.f / 255.f, 1};
}

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Math.h"

namespace engine {
class Text;
}  // namespace engine

enum class DisplaySpeedType : std::int32_t { Slow = 0, Medium1 = 1, Medium2 = 2, Fast = 3 };

struct IntDisplaySpeed {
    DisplaySpeedType Type = DisplaySpeedType::Slow;
    float Duration = 1;      // seconds: the longest a count may step
    std::int32_t Step = 1;   // increment per step
    float StepDuration = 0;  // seconds between steps
};

// The same for numbers with a fraction: `Step` is a fraction too.
struct FloatDisplaySpeed {
    DisplaySpeedType Type = DisplaySpeedType::Slow;
    float Duration = 1;
    float Step = 0.01f;
    float StepDuration = 0;
};

// The speeds of the counting numbers.
class NumberDisplayerConfig {
public:
    // The game's own speeds: a small rise ticks one by one, a big one strides.
    NumberDisplayerConfig();
    std::vector<IntDisplaySpeed> IntSpeedDatas;
    std::vector<FloatDisplaySpeed> FloatSpeedDatas;
    // The record of a type; the first record when the type is missing.
    const IntDisplaySpeed& GetIntSpeedData(DisplaySpeedType type) const;
    const FloatDisplaySpeed& GetFloatSpeedData(DisplaySpeedType type) const;
};

// A short scale pulse of a counting number, from its third counted step on.
class NumberScaleAnim : public engine::Component {
public:
    std::int32_t _funcTimeToScale = 2;
    engine::Vec3 _scaleValue{0.9f, 1.1f, 1};
    float _scaleTime = 0.1f;
    std::int32_t _funcTimer = 0;

    // One counted step.
    void Count();
    bool IsPlaying() const { return _isPlaying; }
    int Pulses() const { return _pulses; }

    void OnEnable() override;
    void Update() override;

private:
    void Pulse();
    bool _isPlaying = false;
    float _elapsed = 0;
    int _pulses = 0;  // started, for tests and the debug pages
};

// A number label that counts up to a new value in steps instead of jumping; a
// decrease shows at once.
class IntNumberDisplayer : public engine::Component {
public:
    const NumberDisplayerConfig* _config = nullptr;  // null: the game's own speeds
    NumberScaleAnim* _anim = nullptr;
    engine::Text* _text = nullptr;

    std::int32_t Number() const { return _number; }
    // Shows `n` at once, stopping a count.
    void ShowNow(std::int32_t n);
    void SetNumber(std::int32_t n);
    bool Counting() const { return _currentCoroutine != 0; }

    void OnDisable() override;

private:
    engine::Routine Count(std::int32_t from, std::int32_t to);
    engine::Routine CountAt(std::int32_t from, std::int32_t to, DisplaySpeedType type);
    void Show(std::int32_t value);
    const NumberDisplayerConfig& Config() const;
    std::int32_t _number = 0;
    engine::RoutineId _currentCoroutine = 0;
};

// A number with two decimals ("0.00") that counts up like the whole one: below a rise of
// 0.03 slowly, up to 0.4 at the first middle speed, above at the second, each of the
// two quicker legs stopping 0.03 short for the slow finish.
class FloatNumberDisplayer : public engine::Component {
public:
    const NumberDisplayerConfig* _config = nullptr;  // null: the game's own speeds
    NumberScaleAnim* _anim = nullptr;
    engine::Text* _text = nullptr;

    float Number() const { return _number; }
    void ShowNow(float n);
    void SetNumber(float n);
    bool Counting() const { return _currentCoroutine != 0; }
    // "0.00"
    static std::string Format(float value);

    void OnDisable() override;

private:
    engine::Routine Count(float from, float to);
    engine::Routine CountAt(float from, float to, DisplaySpeedType type);
    void Show(float value);
    const NumberDisplayerConfig& Config() const;
    float _number = 0;
    engine::RoutineId _currentCoroutine = 0;
};

#pragma once
#include <cstdint>

namespace engine {

// Shapes of a tween's progress. In starts slow, Out ends slow, InOut does both.
enum class Ease : std::uint8_t {
    Linear = 0,
    InSine = 1,
    OutSine = 2,
    InOutSine = 3,
    InQuad = 4,
    OutQuad = 5,
    InOutQuad = 6,
    InCubic = 7,
    OutCubic = 8,
    InOutCubic = 9,
    InQuart = 10,
    OutQuart = 11,
    InOutQuart = 12,
    InCirc = 13,
    OutCirc = 14,
    InOutCirc = 15,
    // The Back shapes overshoot: they leave [0, 1] on the way.
    InBack = 16,
    OutBack = 17,
    InOutBack = 18,
};

// Eased progress for t in [0, 1]; t outside is clamped. Every shape maps 0 to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

}  // namespace engine

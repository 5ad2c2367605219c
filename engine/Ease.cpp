/*
 * Maps a tween's linear progress to a shaped one, without keeping any state. Evaluate clamps t,
 * then picks a formula; Out shapes are the In shape run backwards, 1 - In(1 - t), which is why u
 * is computed up front. InOut shapes other than the sine join two half-size copies at t = 0.5.
 */
#include "engine/Ease.h"

#include <cmath>

#include "engine/Math.h"

namespace engine {
namespace {
constexpr float HALF_PI = 1.57079632679f;
constexpr float BACK = 1.70158f;
// The InOut form halves its curve, which would halve the dip too. The larger factor keeps it at
// about -0.1, the same depth InBack reaches near t = 0.42.
constexpr float BACK_IN_OUT = BACK * 1.525f;

float Circ(float t) {
    // The max keeps a rounding error from handing sqrt a negative number.
    return 1.f - std::sqrt(std::max(0.f, 1.f - t * t));
}
}  // namespace

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    const float u = 1.f - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * HALF_PI);
        case Ease::OutSine:
            return std::sin(t * HALF_PI);
        case Ease::InOutSine:
            return 0.5f * (1.f - std::cos(t * 2.f * HALF_PI));
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - u * u;
        case Ease::InOutQuad:
            // The factor makes both halves meet at 0.5: 2 * 0.5^2 here, 4 * 0.5^3 for cubic, 8 *
            // 0.5^4 for quart.
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.f * t * t * t : 1.f - 4.f * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.f - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8.f * t * t * t * t : 1.f - 8.f * u * u * u * u;
        case Ease::InCirc:
            return Circ(t);
        case Ease::OutCirc:
            return 1.f - Circ(u);
        case Ease::InOutCirc:
            return t < 0.5f ? 0.5f * Circ(2.f * t) : 1.f - 0.5f * Circ(2.f * u);
        case Ease::InBack:
            return t * t * ((BACK + 1.f) * t - BACK);
        case Ease::OutBack:
            return 1.f - u * u * ((BACK + 1.f) * u - BACK);
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float x = 2.f * t;
                return 0.5f * x * x * ((BACK_IN_OUT + 1.f) * x - BACK_IN_OUT);
            }
            const float x = 2.f * u;
            return 1.f - 0.5f * x * x * ((BACK_IN_OUT + 1.f) * x - BACK_IN_OUT);
        }
    }
    // A number cast to Ease that matches no case ends up linear.
    return t;
}

}  // namespace engine

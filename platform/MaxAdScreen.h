#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace platform {

enum class MaxAdFormat : std::int32_t { Banner = 0, MRec = 1, Interstitial = 2, Rewarded = 3 };

const char* MaxAdFormatName(MaxAdFormat format);

// What the simulated SDK has on screen this frame, in pixels from the top-left
// corner of the window. Banners and MRECs are placeholders; a full-screen ad is a
// cover with a countdown and, once it may be closed, a close button.
struct MaxAdScreen {
    struct Fullscreen {
        MaxAdFormat format = MaxAdFormat::Interstitial;
        std::string adUnitIdentifier;
        std::string placement;
        engine::Rect area;
        engine::Rect closeButton;  // live only while `closable`
        float duration = 0;
        float secondsLeft = 0;
        bool closable = false;
        bool rewardEarned = false;  // rewarded only: the countdown ran out
    };
    struct View {
        MaxAdFormat format = MaxAdFormat::Banner;
        std::string adUnitIdentifier;
        engine::Rect area;
        engine::Color background;
    };
    std::optional<Fullscreen> fullscreen;
    std::vector<View> views;  // visible banners and MRECs, in creation order
};

// Draws what the SDK shows. The desktop renderer implements it; the SDK calls it
// once per frame from the engine's render hook.
class IMaxAdRenderer {
public:
    virtual ~IMaxAdRenderer() = default;
    virtual void DrawAds(const MaxAdScreen& screen) = 0;
};

}  // namespace platform

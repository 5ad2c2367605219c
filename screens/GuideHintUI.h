#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class NoticeStrip;

namespace engine {
class CanvasGroup;
class RectTransform;
}  // namespace engine

// The guide's hint bubble on the battle screen: fades in when it appears and sits
// under the top row (and under the notice strip while that shows), or low on the
// screen while the guide hand works up there, so that the words never hide the drag
// they explain and a notice never hides the words.
class GuideHintUI : public engine::Component {
public:
    static constexpr float FadeSeconds = 0.25f;

    engine::RectTransform* panel = nullptr;  // this object's own rectangle, anchored at the top
    engine::RectTransform* hand = nullptr;   // the guide hand, on the same canvas
    engine::CanvasGroup* group = nullptr;
    float topY = -150;     // below the top row, from the top edge
    float bottomY = 420;   // above the prop buttons, from the bottom edge
    float noticeGap = 12;  // between the notice strip and the bubble
    // Above this share of the screen's height the hand counts as "up there".
    float handHighShare = 0.7f;

    bool AtBottom() const { return _atBottom; }

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Place(bool bottom);
    bool _atBottom = false;
    // The strip of the objects that live through every scene, found when the hint shows.
    engine::Weak<NoticeStrip> _notices;
};

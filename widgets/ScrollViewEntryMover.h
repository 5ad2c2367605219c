#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Tween.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
}  // namespace engine

// Moves one row of a vertical list up by one place, as a ranking does when a row
// overtakes the one above: a spacer of the row's height stands in its place and one of
// no height (less the list's spacing) above the row before it; the row is lifted out of
// the layout, then the upper spacer grows while the lower one shrinks at `moveSpeed` and
// the row rises with them, until it is put back in the upper one's place. Also scrolls
// the list to keep the row in view. The rows are the children of the scroll's content,
// placed by its layout group.
class ScrollViewEntryMover : public engine::Component {
public:
    static constexpr float ScrollUpSeconds = 0.5f;
    static constexpr float ToCenterSeconds = 0.3f;
    static constexpr int RowsAboveCenter = 3;

    engine::ScrollRect* scroll = nullptr;
    float moveSpeed = 300;  // canvas units per second of game time
    // The row now below the moved one, then the moved row.
    engine::Event<engine::RectTransform*, engine::RectTransform*> OnUp;

    void SetMoveTarget(engine::RectTransform* row);
    engine::RectTransform* MoveTarget() const { return _target; }
    // Nothing for the first row, or while a move is on.
    void MoveTargetUp();
    // Ends a move at once, the row in its new place.
    void StopMove();
    bool Moving() const { return _moving; }
    // Scrolls the content up by one row's height.
    void ScrollUp();
    // Scrolls so that the row sits about three rows from the top, when it is further down.
    void SetTargetUpToCenter();
    // Puts the content so that the row's bottom is the view's bottom.
    void SetTargetToBottom();

    void Update() override;

private:
    void Lay();
    void Finish();
    // The row's top below the content's top, and how far the content can scroll.
    float RowTop() const;
    float ScrollRange() const;
    void ScrollTo(float y, float seconds);

    engine::RectTransform* _target = nullptr;
    engine::RectTransform* _above = nullptr;
    engine::GameObject* _upper = nullptr;
    engine::GameObject* _lower = nullptr;
    bool _moving = false;
    std::int64_t _liftedFrame = 0;
    float _height = 0, _spacing = 0;
    float _grown = 0;  // of the row's height and the list's spacing
    float _fromY = 0;  // where the row stood when it was lifted
    engine::TweenHandle _scrollTween;
};

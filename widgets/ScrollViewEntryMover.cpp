/*
 * Moves a list row up one place with an animation and scrolls the list around it. MoveTargetUp
 * puts in two spacers and lifts the row out of the layout, Update advances the progress, Lay turns
 * the progress into spacer heights and a row position, and Finish puts the row back and announces
 * the move. The target, the spacers and the measured height and spacing are shared by these steps
 * and stay fixed while a move is on. The scrolling methods share one tween, which each of them
 * stops before setting a new offset.
 */
#include "widgets/ScrollViewEntryMover.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "engine/World.h"

namespace {

engine::LayoutGroup* LayoutOf(engine::GameObject* list) {
    return list ? list->GetComponent<engine::LayoutGroup>() : nullptr;
}

float SpacingOf(const engine::GameObject* list) {
    const auto* layout = list ? list->GetComponent<engine::LayoutGroup>() : nullptr;
    return layout ? layout->spacing : 0.f;
}

// Whatever stood at `index` comes after the spacer, along with everything below it.
engine::GameObject* MakeSpacer(engine::GameObject& list, float width, float height, int index) {
    engine::GameObject* go = engine::CreateUIObject(list.world(), "MoveSpacer", &list);
    go->GetComponent<engine::RectTransform>()->sizeDelta = {width, height};
    go->SetSiblingIndex(index);
    return go;
}

// Takes the pointer by reference so that the member is null afterwards and a second call does
// nothing.
void DropSpacer(engine::GameObject*& spacer) {
    if (!spacer) return;
    // Destroying waits for the frame's end; the layout must not count it till then.
    spacer->SetActive(false);
    spacer->world().Destroy(spacer);
    spacer = nullptr;
}

}  // namespace

void ScrollViewEntryMover::SetMoveTarget(engine::RectTransform* row) {
    // Lay and Finish work on the target throughout a move, so it cannot be swapped meanwhile.
    if (!_moving) _target = row;
}

void ScrollViewEntryMover::MoveTargetUp() {
    if (_moving || !_target) return;
    engine::GameObject& row = _target->gameObject();
    engine::GameObject* list = row.Parent();
    if (!list) return;
    // The row above is the last one before it that the layout places.
    _above = nullptr;
    for (engine::GameObject* child : list->Children()) {
        if (child == &row) break;
        auto* r = child->GetComponent<engine::RectTransform>();
        // Hidden or ignored children take up no room, so passing one would not be a visible step.
        if (child->activeSelf() && r && !r->ignoreLayout) _above = r;
    }
    if (!_above) return;  // the first row
    _height = _target->sizeDelta.y;
    _spacing = SpacingOf(list);
    _grown = 0;
    _fromY = _target->anchoredPosition.y;
    // The lower spacer takes the row's index first, then the upper one goes in before the row
    // above. The order becomes upper, above, lower, row. Starting at minus the spacing, the upper
    // spacer cancels the extra gap it causes.
    _lower = MakeSpacer(*list, _target->sizeDelta.x, _height, row.SiblingIndex());
    _upper =
        MakeSpacer(*list, _target->sizeDelta.x, -_spacing, _above->gameObject().SiblingIndex());
    // From here on the layout no longer places the row, so Lay can move it freely.
    _target->ignoreLayout = true;
    _liftedFrame = engine::Engine::Get().time().frameCount();
    _moving = true;
    Lay();
}

void ScrollViewEntryMover::Update() {
    if (!_moving) return;
    // The spacers stand still in the frame they were put in.
    if (engine::Engine::Get().time().frameCount() == _liftedFrame) return;
    // The upper spacer has the spacing to make up as well as the height. A row of 100 with a
    // spacing of 10 travels 110, about 0.37 seconds at speed 300.
    const float travel = _height + _spacing;
    _grown = std::min(travel, _grown + moveSpeed * engine::Engine::Get().time().deltaTime());
    Lay();
    if (_grown >= travel) Finish();
}

// Jumps to full progress and ends the same way as a finished move, so OnUp is sent here too.
void ScrollViewEntryMover::StopMove() {
    if (!_moving) return;
    _grown = _height + _spacing;
    Lay();
    Finish();
}

void ScrollViewEntryMover::Lay() {
    // With the list's spacing the spacers go from less than nothing (the spacing the
    // upper one brings) to the row's height and back, so no row jumps as they come and go.
    auto* upper = _upper->GetComponent<engine::RectTransform>();
    // The two heights always add up to the row's height less the spacing, so the rows below stand
    // still. For 100 and 10 they go from -10 and 100, through 45 and 45 at half way, to 100 and
    // -10.
    upper->sizeDelta.y = _grown - _spacing;
    _lower->GetComponent<engine::RectTransform>()->sizeDelta.y = _height - _grown;
    // Arranged at once, because the upper spacer's position is read just below and must fit its
    // new height.
    if (auto* layout = LayoutOf(_target->gameObject().Parent())) layout->Arrange();
    // The upper spacer's top stays where it is; the row rises to it evenly.
    const float travel = _height + _spacing;
    // With nothing to travel the row counts as arrived, which also avoids dividing by zero.
    const float t = travel > 0 ? _grown / travel : 1.f;
    _target->anchoredPosition.y = _fromY + (upper->anchoredPosition.y - _fromY) * t;
}

void ScrollViewEntryMover::Finish() {
    // The index is read while the upper spacer still stands; dropping the spacers first would lose
    // the place.
    _target->gameObject().SetSiblingIndex(_upper->SiblingIndex());
    _target->ignoreLayout = false;
    DropSpacer(_upper);
    DropSpacer(_lower);
    if (auto* layout = LayoutOf(_target->gameObject().Parent())) layout->Arrange();
    // Cleared before the event, so a listener can start the next move straight away.
    _moving = false;
    OnUp.Invoke(_above, _target);
}

float ScrollViewEntryMover::RowTop() const {
    // Rows hang from the content's top-left, as the layout places them.
    return _target ? -_target->anchoredPosition.y : 0.f;
}

float ScrollViewEntryMover::ScrollRange() const {
    if (!scroll || !scroll->content) return 0;
    const engine::RectTransform* view =
        scroll->viewport ? scroll->viewport
                         : scroll->gameObject().GetComponent<engine::RectTransform>();
    const float seen = view ? view->WorldRect().height : 0.f;
    // Content of 2000 in a view of 800 can scroll 1200; content shorter than the view cannot
    // scroll at all.
    return std::max(0.f, scroll->content->WorldRect().height - seen);
}

// The caller must have checked the scroll and its content.
void ScrollViewEntryMover::ScrollTo(float y, float seconds) {
    engine::RectTransform* content = scroll->content;
    // Two tweens running at once would both write the content's offset.
    _scrollTween.Kill();
    const float to = std::clamp(y, 0.f, ScrollRange());
    _scrollTween = engine::Engine::Get()
                       .tweens()
                       .To([content] { return content->anchoredPosition.y; },
                           [content](float v) { content->anchoredPosition.y = v; }, to, seconds)
                       .SetTarget(&content->gameObject());
}

void ScrollViewEntryMover::ScrollUp() {
    if (!_target || !scroll || !scroll->content) return;
    // A smaller offset shows rows nearer the top.
    ScrollTo(scroll->content->anchoredPosition.y - _target->sizeDelta.y, ScrollUpSeconds);
}

void ScrollViewEntryMover::SetTargetUpToCenter() {
    if (!_target || !scroll || !scroll->content) return;
    const float rowStep = _target->sizeDelta.y + SpacingOf(_target->gameObject().Parent());
    // For rows of 100 with a spacing of 10, a row whose top is at 880 asks for 880 - 3 * 110 =
    // 550, leaving three rows above it.
    const float want = RowTop() - RowsAboveCenter * rowStep;
    // Only ever scrolls further down; a row already that high or higher is left alone.
    if (want > scroll->content->anchoredPosition.y) ScrollTo(want, ToCenterSeconds);
}

void ScrollViewEntryMover::SetTargetToBottom() {
    if (!_target || !scroll || !scroll->content) return;
    const engine::RectTransform* view =
        scroll->viewport ? scroll->viewport
                         : scroll->gameObject().GetComponent<engine::RectTransform>();
    const float seen = view ? view->WorldRect().height : 0.f;
    // A tween still running would overwrite the offset set here.
    _scrollTween.Kill();
    // A top of 880 and a height of 100 in a view of 600 give 380. A row near the list's start
    // gives a negative value, held at 0.
    scroll->content->anchoredPosition.y =
        std::clamp(RowTop() + _target->sizeDelta.y - seen, 0.f, ScrollRange());
}

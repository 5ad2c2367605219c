/*
 * Turns drags into page turns and shares drags between nested scroll views. AssitanceScrollRect
 * measures a drag from begin to end and announces its direction, length and speed.
 * ContentSlideRegulator listens for that while enabled, changes its page index, and in Update
 * eases the content towards the place that index gives. SayChildScrollRect instead picks a
 * receiver when a drag begins and sends the rest of the drag to the same one.
 */
#include "widgets/ScrollHelpers.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "framework/Log.h"

// Canvas units keep the flick distance the same on screens of different resolution. Without a
// canvas the raw screen position is used.
float AssitanceScrollRect::CanvasX(const engine::PointerEventData& data) const {
    const auto* rect = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    return canvas ? canvas->ScreenToCanvas(data.position).x : data.position.x;
}

// Both distance and time must fit for a flick. On a view 1080 wide, -600 in half a second is left
// and long (600 > 540) but not fast; 60 in 0.08 seconds is fast but not long. Exactly half the
// width is not yet long.
AssitanceScrollRect::Slide AssitanceScrollRect::Read(float dx, float seconds, float viewWidth) {
    const float moved = std::abs(dx);
    return {dx<0, moved> viewWidth / 2, moved >= FastDistance && seconds < FastSeconds};
}

void AssitanceScrollRect::OnBeginDrag(const engine::PointerEventData& data) {
    _beginX = CanvasX(data);
    // Unscaled time, so slowing or pausing the game does not change how long a drag seems to last.
    _beginAt = engine::Engine::Get().time().unscaledTime();
    _dragging = true;
    OnTouch.Invoke();
    ScrollRect::OnBeginDrag(data);
}

void AssitanceScrollRect::OnDrag(const engine::PointerEventData& data) {
    const float x = normalizedPosition().x;
    if (x >= 0 && x <= 1) ScrollRect::OnDrag(data);
}

void AssitanceScrollRect::OnEndDrag(const engine::PointerEventData& data) {
    ScrollRect::OnEndDrag(data);
    // An end without a begin has no starting point to measure from, so nothing is announced.
    if (!_dragging) return;
    // Cleared before the event goes out, so listeners already see Dragging() as false.
    _dragging = false;
    const float held = static_cast<float>(engine::Engine::Get().time().unscaledTime() - _beginAt);
    const engine::RectTransform* view =
        viewport ? viewport : gameObject().GetComponent<engine::RectTransform>();
    const float width = view ? view->WorldRect().width : 0;
    const Slide s = Read(CanvasX(data) - _beginX, held, width);
    OnSlideEnd.Invoke(s.left, s.longDrag, s.fast);
}

void ContentSlideRegulator::LayOutPages() {
    const auto* rect = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    // The width below holds only when the canvas scales by height alone; in any other case the
    // pages and pageWidth stay as they were.
    if (!canvas || canvas->matchWidthOrHeight != 1.f || !scroll || !scroll->content) return;
    const engine::Screen& screen = engine::Engine::Get().screen();
    if (screen.height <= 0) return;
    // With a reference height of 1920 on a 1080 by 2160 screen, a page is 1920 / 2160 * 1080 = 960
    // wide.
    pageWidth = canvas->referenceResolution.y / static_cast<float>(screen.height) *
                static_cast<float>(screen.width);
    // Five pages give a middle of 2, so page 0 sits two widths to the left and page 4 two to the
    // right. An even count puts the middle between two pages.
    const float middle = (static_cast<float>(pages.size()) - 1) / 2;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto* page =
            pages[i] ? pages[i]->gameObject().GetComponent<engine::RectTransform>() : nullptr;
        if (!page) continue;
        page->sizeDelta.x = pageWidth;
        page->anchoredPosition.x = (static_cast<float>(i) - middle) * pageWidth;
    }
    scroll->content->sizeDelta.x = pageWidth * static_cast<float>(pages.size());
    Tessel::Log::InfoFormat("TargetCanvas sizeDelta :{0},", scroll->content->sizeDelta.x);
    Tessel::Log::InfoFormat("screen W:{0},H:{1}", screen.width, screen.height);
}

void ContentSlideRegulator::OnEnable() {
    // The index may have been set for a different number of pages, so it is brought into range
    // before anything uses it.
    index = pages.empty() ? 0 : std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    LayOutPages();
    if (scroll)
        _slide = scroll->OnSlideEnd.Add(
            [this](bool left, bool longDrag, bool fast) { Turn(left, longDrag, fast); });
}

void ContentSlideRegulator::OnDisable() {
    // Takes back the handler added in OnEnable; otherwise a disabled pager would still turn, and
    // enabling it again would turn two pages per swipe.
    if (scroll) scroll->OnSlideEnd.Remove(_slide);
}

void ContentSlideRegulator::Turn(bool left, bool longDrag, bool fast) {
    if (!fast && !longDrag) return;
    const int last = static_cast<int>(pages.size()) - 1;
    // Swiping left brings in the page on the right, hence the higher index.
    const int next = left ? index + 1 : index - 1;
    if (next < 0 || next > last) return;  // the first or last page is shown
    index = next;
    // Listeners hear of the new index before the page itself is activated. A null page still
    // counts as a place in the order.
    OnPageChange.Invoke(index);
    if (pages[static_cast<std::size_t>(index)]) pages[static_cast<std::size_t>(index)]->Activate();
}

float ContentSlideRegulator::RestingX() const {
    // For page 2 at a width of 1080 this is -2160 - 540 = -2700.
    return -pageWidth * static_cast<float>(index) - pageWidth / 2;
}

void ContentSlideRegulator::Update() {
    // While a finger holds the content, easing would pull against it.
    if (!scroll || !scroll->content || scroll->Dragging()) return;
    // At speed 10 a frame of 0.02 seconds covers a fifth of the remaining way. The cap keeps a
    // long frame from overshooting.
    const float k = std::min(1.f, sliderSpeed * engine::Engine::Get().time().deltaTime());
    float& x = scroll->content->anchoredPosition.x;
    x += (RestingX() - x) * k;
}

void SayChildScrollRect::OnBeginDrag(const engine::PointerEventData& data) {
    // The first movement decides; a tie goes to this view's own way.
    const float along = vertical ? std::abs(data.delta.y) : std::abs(data.delta.x);
    const float across = vertical ? std::abs(data.delta.x) : std::abs(data.delta.y);
    // In a vertical list a first movement of 8 sideways and 3 down goes to the parent. Without a
    // parent the view keeps every drag.
    _toParent = parentScroll && across > along;
    if (_toParent)
        parentScroll->OnBeginDrag(data);
    else
        ScrollRect::OnBeginDrag(data);
}

void SayChildScrollRect::OnDrag(const engine::PointerEventData& data) {
    if (_toParent)
        parentScroll->OnDrag(data);
    else
        ScrollRect::OnDrag(data);
}

void SayChildScrollRect::OnEndDrag(const engine::PointerEventData& data) {
    if (_toParent)
        parentScroll->OnEndDrag(data);
    else
        ScrollRect::OnEndDrag(data);
    // Reset only after the end was passed on, so the view that got the begin also gets the end.
    _toParent = false;
}

/*
 * Implements the interactive controls and the layout components of the UI. Pointer and keyboard
 * handlers change a control's own stored state and raise its event, and LateUpdate then copies
 * that state onto the linked graphics, rectangles and texts, so values written straight to those
 * are replaced on the next frame. Scrolling is the exception: it keeps no state of its own and
 * moves the content rectangle directly. Layout groups place their children again in every
 * LateUpdate, and the size fitter asks a layout group or a text on its own object how large it
 * wants to be.
 */
#include "engine/UIControls.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

namespace {
Canvas* CanvasOf(const Component& c) {
    return c.gameObject().GetComponentInParent<Canvas>();
}
RectTransform* RectOf(const Component& c) {
    return c.gameObject().GetComponent<RectTransform>();
}
}  // namespace

// ---- Selectable and Button -------------------------------------------------------

bool Selectable::IsInteractable() const {
    // The walk starts at the control's own object and goes up to the root. One group with
    // interactable off is enough to refuse, and no group nearer to the control can overrule it.
    if (!interactable) return false;
    for (const GameObject* g = &gameObject(); g; g = g->Parent()) {
        if (const auto* group = g->GetComponent<CanvasGroup>(); group && !group->interactable)
            return false;
    }
    return true;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    // A press that lands while the control is disabled is not remembered, so enabling it with the
    // finger still down does not show it as pressed.
    _pressed = IsInteractable();
}
void Selectable::OnPointerUp(const PointerEventData&) {
    _pressed = false;
}

// The tint is rewritten each frame, so a colour set on the target graphic does not last; change
// normalColor instead. Disabled wins over pressed when a control is switched off during a press.
void Selectable::LateUpdate() {
    if (!targetGraphic) return;
    targetGraphic->color =
        !IsInteractable() ? disabledColor : (_pressed ? pressedColor : normalColor);
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

// Called from code rather than through a pointer event, so it also checks that the component is
// active and enabled before it raises the event.
void Button::Press() {
    if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

// ---- Toggle ------------------------------------------------------------------------

void Toggle::SetIsOnWithoutNotify(bool on) {
    // Changes only this toggle and its graphic: no event is raised and the group is not told, so
    // the caller has to keep the other toggles in step.
    _isOn = on;
    if (graphic) graphic->gameObject().SetActive(on);
}

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    // The new state is stored before the group hears of it. With A on and B being switched on, B
    // is already on when NotifyOn calls A.SetIsOn(false); that inner call passes false and so
    // never notifies the group again, which ends the recursion. A's handlers get false first, then
    // B's get true.
    SetIsOnWithoutNotify(on);
    if (group &&
        std::find(group->toggles.begin(), group->toggles.end(), this) == group->toggles.end())
        group->toggles.push_back(this);
    if (on && group) group->NotifyOn(this);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    // A click cannot leave such a group with nothing selected. Only clicks are held to this;
    // SetIsOn(false) from code still switches the toggle off.
    if (_isOn && group && !group->allowSwitchOff) return;
    SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    // Disabling does not remove the toggle from the list, so the search keeps a second enable from
    // adding it twice.
    if (group &&
        std::find(group->toggles.begin(), group->toggles.end(), this) == group->toggles.end())
        group->toggles.push_back(this);
    if (graphic) graphic->gameObject().SetActive(_isOn);
}

void ToggleGroup::NotifyOn(Toggle* on) {
    // By index: a change handler may enable a toggle that joins the group.
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        Toggle* t = toggles[i];
        // Goes through SetIsOn rather than the silent setter, so the toggles being switched off
        // raise their own events.
        if (t != on && t->isOn()) t->SetIsOn(false);
    }
}

// ---- Slider ------------------------------------------------------------------------

void Slider::SetValue(float v) {
    // std::clamp needs its low bound first, so the two limits are ordered here. This lets a slider
    // run backwards, with minValue 10 and maxValue 0.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    // Setting the value it already has is silent, so a drag that stays on one whole number raises
    // a single event.
    if (v == _value) return;
    _value = v;
    onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero and give 0 instead. A backwards range works too: from 10
    // to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return maxValue == minValue ? 0.f : Clamp01((_value - minValue) / (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEventData& data) {
    // The base call records the press for the tint; the value then jumps to the pressed point
    // without waiting for a drag.
    Selectable::OnPointerDown(data);
    SetFromPointer(data);
}

void Slider::SetFromPointer(const PointerEventData& data) {
    if (!IsInteractable()) return;
    Canvas* canvas = CanvasOf(*this);
    RectTransform* rt = RectOf(*this);
    if (!canvas || !rt) return;
    const Rect r = rt->WorldRect();
    const Vec2 p = canvas->ScreenToCanvas(data.position);
    // Both the rectangle and the point are in canvas units by now. A rectangle starting at 100 and
    // 400 wide, pressed at 300, gives 0.5, which on a range of 0 to 10 sets 5. Points beyond
    // either end stick to that end.
    const float t = r.width > 0 ? Clamp01((p.x - r.x) / r.width) : 0.f;
    SetValue(Lerp(minValue, maxValue, t));
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    const float t = normalizedValue();
    if (fillRect) {
        fillRect->anchorMin = {0, 0};
        // Anchors from 0 to t with no extra size make the fill exactly that share of its parent's
        // width, so it follows the parent when that is resized.
        fillRect->anchorMax = {t, 1};
        fillRect->sizeDelta = {0, 0};
        fillRect->anchoredPosition = {0, 0};
    }
    if (handleRect) {
        // Both anchors meet at t, so the handle keeps its own sizeDelta and only its pivot moves
        // along the parent.
        handleRect->anchorMin = handleRect->anchorMax = {t, 0.5f};
        handleRect->anchoredPosition = {0, 0};
    }
}

// ---- ScrollRect --------------------------------------------------------------------

Vec2 ScrollRect::ScrollRange() const {
    // How far the content can travel on each axis: content 1200 high in a view 800 high gives 400.
    // An axis where the content fits gives 0, as do missing rectangles.
    const RectTransform* view = viewport ? viewport : RectOf(*this);
    if (!content || !view) return {};
    const Vec2 c = content->WorldRect().Size(), v = view->WorldRect().Size();
    return {std::max(0.f, c.x - v.x), std::max(0.f, c.y - v.y)};
}

// Content hangs from the viewport's top-left: x moves left, y moves up as it scrolls.
Vec2 ScrollRect::normalizedPosition() const {
    if (!content) return {0, 1};
    const Vec2 range = ScrollRange();
    const float x = range.x > 0 ? Clamp01(-content->anchoredPosition.x / range.x) : 0.f;
    // With a range of 400 and the content moved up by 100, this gives 1 - 0.25 = 0.75. An axis
    // that cannot scroll reports its top or left end, which also avoids dividing by zero.
    const float y = range.y > 0 ? 1.f - Clamp01(content->anchoredPosition.y / range.y) : 1.f;
    return {x, y};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    if (!content) return;
    const Vec2 range = ScrollRange();
    // The inverse of normalizedPosition: y of 0.75 over a range of 400 puts the content 100 up.
    // Both axes are written whatever the horizontal and vertical flags say, and the event is
    // raised even when nothing moved.
    content->anchoredPosition = {-Clamp01(p.x) * range.x, (1.f - Clamp01(p.y)) * range.y};
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::Clamp() {
    // Does not check content itself; OnDrag has done so before calling. A range of 0 pins that
    // axis to 0.
    const Vec2 range = ScrollRange();
    content->anchoredPosition.x = std::clamp(content->anchoredPosition.x, -range.x, 0.f);
    content->anchoredPosition.y = std::clamp(content->anchoredPosition.y, 0.f, range.y);
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    Canvas* canvas = CanvasOf(*this);
    if (!content || !canvas) return;
    // The drag arrives in screen pixels while the content moves in canvas units: 30 pixels at a
    // factor of 1.5 are 20 units.
    const float k = canvas->ScaleFactor();
    // Screen y grows downwards; dragging up moves the content up.
    if (horizontal) content->anchoredPosition.x += data.delta.x / k;
    if (vertical) content->anchoredPosition.y -= data.delta.y / k;
    Clamp();
    onValueChanged.Invoke(normalizedPosition());
}

// ---- InputField --------------------------------------------------------------------

void InputField::SetText(std::string t) {
    // The limit comes before the comparison: with a limit of 3, typing "d" after "abc" is cut back
    // to "abc", counts as unchanged and raises no event.
    if (characterLimit > 0 && t.size() > characterLimit) t.resize(characterLimit);
    if (t == _text) return;
    _text = std::move(t);
    onValueChanged.Invoke(_text);
}

void InputField::Update() {
    if (!_focused || !IsInteractable()) return;
    auto& input = Engine::Get().input();
    // Edits are gathered in a copy and handed over in one SetText, so typing and Backspace in the
    // same frame raise at most one change event. Typed text is added first, so Backspace removes
    // the last of it.
    std::string t = _text;
    if (!input.inputString().empty()) t += input.inputString();
    if (input.GetKeyDown(Key::Backspace) && !t.empty()) {
        // Remove a whole UTF-8 character.
        std::size_t cut = t.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        // For "é", stored as the bytes C3 A9, the cut starts at A9, steps back to C3 and both are
        // erased. An ASCII letter stops the search at once and loses one byte.
        t.erase(cut);
    }
    SetText(t);
    if (input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::Escape)) {
        // Focus is dropped before the event, so a handler may call Focus again to keep editing.
        // Escape ends the edit just as Return does and keeps what was typed.
        _focused = false;
        onEndEdit.Invoke(_text);
    }
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    if (textComponent) textComponent->text = _text;
    if (placeholder) placeholder->gameObject().SetActive(_text.empty());
}

// ---- Dropdown ----------------------------------------------------------------------

void Dropdown::SetValue(int v) {
    if (options.empty()) return;
    // The index is held to the list: with three options, 7 selects 2 and -1 selects 0.
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == _value) return;
    _value = v;
    onValueChanged.Invoke(v);
}

void Dropdown::Show() {
    if (IsShown() || options.empty()) return;
    auto& world = Engine::Get().world();
    // The list and its rows are created inactive and switched on once their components are filled
    // in, so they do not become active half built.
    GameObject* list = CreateUIObject(world, "Dropdown List", &gameObject(), false);
    _list = MakeWeak(list);
    auto* listRect = list->GetComponent<RectTransform>();
    const float height = itemHeight * static_cast<float>(options.size());
    // Anchored along the dropdown's bottom edge with the pivot at its own top, the list hangs
    // below the control at the same width. Three options of 90 make it 270 high.
    listRect->anchorMin = {0, 0};
    listRect->anchorMax = {1, 0};
    listRect->pivot = {0.5f, 1};
    listRect->anchoredPosition = {0, 0};
    listRect->sizeDelta = {0, height};
    auto* bg = list->AddComponent<Image>();
    bg->color = Color::RGBA8(40, 44, 60, 240);
    for (std::size_t i = 0; i < options.size(); ++i) {
        GameObject* item = CreateUIObject(world, "Item " + std::to_string(i), list, false);
        auto* r = item->GetComponent<RectTransform>();
        r->anchorMin = {0, 1};
        r->anchorMax = {1, 1};
        r->pivot = {0.5f, 1};
        // Rows stack down from the list's top edge: with a height of 90, row 2 starts at -180.
        r->anchoredPosition = {0, -itemHeight * static_cast<float>(i)};
        r->sizeDelta = {0, itemHeight};
        auto* img = item->AddComponent<Image>();
        img->color =
            static_cast<int>(i) == _value ? Color::RGBA8(70, 90, 140) : Color::RGBA8(55, 60, 80);
        auto* button = item->AddComponent<Button>();
        button->targetGraphic = img;
        // The button tints its image from normalColor each frame. Without this copy the row would
        // turn white and the highlight of the chosen option would be lost.
        button->normalColor = img->color;
        const int index = static_cast<int>(i);
        button->onClick.Add([this, index] {
            SetValue(index);
            Hide();
        });
        GameObject* label = CreateUIObject(world, "Label", item);
        label->GetComponent<RectTransform>()->SetStretch(20, 0, 20, 0);
        auto* text = label->AddComponent<Text>();
        text->text = options[i];
        text->fontSize = itemHeight * 0.45f;
        text->alignment = TextAnchor::MiddleLeft;
        item->SetActive(true);
    }
    list->SetActive(true);
}

void Dropdown::Hide() {
    if (GameObject* list = _list.Get()) Engine::Get().world().Destroy(list);
    // Resetting the reference makes IsShown false at once, without depending on when the destroyed
    // object really goes away.
    _list.Reset();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsShown()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::LateUpdate() {
    Selectable::LateUpdate();
    // The options may have been replaced by a shorter list since the value was set; the caption
    // then keeps its last text.
    if (captionText && _value >= 0 && _value < static_cast<int>(options.size()))
        captionText->text = options[static_cast<std::size_t>(_value)];
}

// ---- Layout ------------------------------------------------------------------------

const std::vector<RectTransform*>& LayoutGroup::ActiveChildren() const {
    // Returns the group's own list, which the next call on the same group empties and refills, so
    // callers must not hold on to the reference across such a call.
    _kids.clear();
    // Once for a group of more children than the room it was made with.
    if (_kids.capacity() < gameObject().Children().size())
        _kids.reserve(gameObject().Children().size());
    for (GameObject* child : gameObject().Children()) {
        if (!child->activeSelf()) continue;
        auto* r = child->GetComponent<RectTransform>();
        if (r && !r->ignoreLayout) _kids.push_back(r);
    }
    return _kids;
}

namespace {
Vec2 ChildSize(const RectTransform* r) {
    // A text whose width is zero or less has no size of its own to offer, so both its width and
    // height are measured from its content.
    if (const auto* text = r->gameObject().GetComponent<Text>(); text && r->sizeDelta.x <= 0)
        return text->PreferredSize();
    return r->sizeDelta;
}
// Where a block of `inner` size sits inside `outer` for an alignment (y up).
Vec2 Align(TextAnchor a, Vec2 outer, Vec2 inner) {
    // The enum runs row by row, three to a row: MiddleRight is 5, which gives column 2 and row 1.
    // The returned y is a distance down from the top, and an inner block larger than the outer
    // gives negative centred offsets.
    const int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
    const float x = col == 0 ? 0 : (col == 1 ? (outer.x - inner.x) / 2 : outer.x - inner.x);
    const float yFromTop = row == 0 ? 0 : (row == 1 ? (outer.y - inner.y) / 2 : outer.y - inner.y);
    return {x, yFromTop};
}
}  // namespace

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    float along = 0, across = 0;
    const auto& kids = ActiveChildren();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const Vec2 s = ChildSize(kids[i]);
        // Spacing falls only between children: three of 100 with a spacing of 10 need 320 along
        // the axis, before padding.
        along += (_axis == LayoutAxis::Horizontal ? s.x : s.y) + (i > 0 ? spacing : 0);
        across = std::max(across, _axis == LayoutAxis::Horizontal ? s.y : s.x);
    }
    const Vec2 inner = _axis == LayoutAxis::Horizontal ? Vec2{along, across} : Vec2{across, along};
    return {inner.x + paddingLeft + paddingRight, inner.y + paddingTop + paddingBottom};
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    RectTransform* self = RectOf(*this);
    if (!self) return;
    const Vec2 size = self->WorldRect().Size();
    const Vec2 area{size.x - paddingLeft - paddingRight, size.y - paddingTop - paddingBottom};
    const Vec2 pref = PreferredSize();
    // PreferredSize has just refilled this same list. Nothing in the loop below asks this group
    // for its children again, so the reference stays good.
    const auto& kids = ActiveChildren();
    const Vec2 block{pref.x - paddingLeft - paddingRight, pref.y - paddingTop - paddingBottom};
    const Vec2 start = Align(childAlignment, area, block);
    float cursor = 0;
    for (RectTransform* r : kids) {
        Vec2 s = ChildSize(r);
        if (_axis == LayoutAxis::Horizontal && childControlHeight) s.y = area.y;
        if (_axis == LayoutAxis::Vertical && childControlWidth) s.x = area.x;
        r->anchorMin = r->anchorMax = {0, 1};
        r->pivot = {0, 1};
        r->sizeDelta = s;
        if (_axis == LayoutAxis::Horizontal) {
            // With anchor and pivot both at the top left, right is positive and down is negative.
            // Padding of 10, spacing of 5 and children 100 wide put the first at 10 and the second
            // at 115.
            r->anchoredPosition = {paddingLeft + start.x + cursor, -(paddingTop + start.y)};
            cursor += s.x + spacing;
        } else {
            r->anchoredPosition = {paddingLeft + start.x, -(paddingTop + start.y + cursor)};
            cursor += s.y + spacing;
        }
    }
}

int GridLayoutGroup::Columns() const {
    if (constraintCount > 0) return constraintCount;
    const RectTransform* self = RectOf(*this);
    const float width = self ? self->WorldRect().width - paddingLeft - paddingRight : cellSize.x;
    // N columns need only N - 1 gaps, so one spacing is added to the width before dividing: 430
    // wide with cells of 100 and gaps of 10 gives 440 / 110 = 4. The minimum of 1 also keeps the
    // divisions by the column count valid.
    return std::max(1, static_cast<int>((width + cellSpacing.x) / (cellSize.x + cellSpacing.x)));
}

Vec2 GridLayoutGroup::PreferredSize() const {
    const int n = static_cast<int>(ActiveChildren().size());
    // A grid with fewer children than columns asks only for the columns it uses. With no children
    // it asks for one cell of width and no rows.
    const int cols = std::max(1, std::min(Columns(), std::max(n, 1)));
    // Rounds up, so a part-filled last row counts: 7 children in 3 columns need 9 / 3 = 3 rows.
    const int rows = (n + cols - 1) / cols;
    return {paddingLeft + paddingRight + static_cast<float>(cols) * cellSize.x +
                static_cast<float>(cols - 1) * cellSpacing.x,
            paddingTop + paddingBottom + static_cast<float>(rows) * cellSize.y +
                static_cast<float>(std::max(rows - 1, 0)) * cellSpacing.y};
}

void GridLayoutGroup::Arrange() {
    const int cols = Columns();
    const auto& kids = ActiveChildren();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Fills row by row: child 5 in 3 columns lands in column 2, row 1. Cells of 100 with gaps
        // of 10 and no padding then put it at (220, -110).
        const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        RectTransform* r = kids[i];
        r->anchorMin = r->anchorMax = {0, 1};
        r->pivot = {0, 1};
        r->sizeDelta = cellSize;
        r->anchoredPosition = {
            paddingLeft + static_cast<float>(col) * (cellSize.x + cellSpacing.x),
            -(paddingTop + static_cast<float>(row) * (cellSize.y + cellSpacing.y))};
    }
}

void ContentSizeFitter::LateUpdate() {
    RectTransform* self = RectOf(*this);
    if (!self) return;
    // Starts from the current size, so an object with neither a layout group nor a text is left as
    // it is. A layout group takes precedence over a text.
    Vec2 want = self->sizeDelta;
    if (const auto* layout = gameObject().GetComponent<LayoutGroup>()) {
        want = layout->PreferredSize();
    } else if (const auto* text = gameObject().GetComponent<Text>()) {
        want = text->PreferredSize();
    }
    // Only fixed-size axes can be fitted: a stretched axis takes its size from the parent.
    if (horizontalFit && self->anchorMin.x == self->anchorMax.x) self->sizeDelta.x = want.x;
    if (verticalFit && self->anchorMin.y == self->anchorMax.y) self->sizeDelta.y = want.y;
}

}  // namespace engine

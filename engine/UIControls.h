#pragma once
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/UI.h"

namespace engine {

// A control that can be switched off; tints its target graphic by state.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void LateUpdate() override;

private:
    bool _pressed = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerClick(const PointerEventData&) override;
    // Presses the button as a click would (tests, scripts, keyboard).
    void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Graphic* graphic = nullptr;  // shown while on
    ToggleGroup* group = nullptr;
    Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerEventData&) override;
    void OnEnable() override;

private:
    bool _isOn = false;
};

// At most one toggle of the group is on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void NotifyOn(Toggle* on);
    std::vector<Toggle*> toggles;
};

// A value between min and max set by dragging across the control.
class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;    // stretched to the value
    RectTransform* handleRect = nullptr;  // placed at the value
    Event<float> onValueChanged;

    float value() const { return _value; }
    void SetValue(float v);
    float normalizedValue() const;
    void OnPointerDown(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override { SetFromPointer(data); }
    void OnDrag(const PointerEventData& data) override { SetFromPointer(data); }
    void OnEndDrag(const PointerEventData&) override {}
    void LateUpdate() override;

private:
    void SetFromPointer(const PointerEventData& data);
    float _value = 0;
};

// A viewport over a larger content rectangle, scrolled by dragging.
class ScrollRect : public Component, public IDragHandler, public IPointerDownHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // defaults to this object's rectangle
    bool horizontal = false, vertical = true;
    Event<Vec2> onValueChanged;

    // 0..1 per axis: (0, 1) is the top-left of the content, as scroll bars read it.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    void OnPointerDown(const PointerEventData&) override {}
    void OnBeginDrag(const PointerEventData&) override {}
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData&) override {}

private:
    Vec2 ScrollRange() const;
    void Clamp();
};

// One line of editable text; typing goes to the focused field.
class InputField : public Selectable, public IPointerClickHandler {
public:
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    std::size_t characterLimit = 0;  // 0: no limit
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return _text; }
    void SetText(std::string t);
    bool isFocused() const { return _focused; }
    void Focus() { _focused = true; }
    void Blur() { _focused = false; }
    void OnPointerClick(const PointerEventData&) override { Focus(); }
    void Update() override;
    void LateUpdate() override;

private:
    std::string _text;
    bool _focused = false;
};

// A button showing the chosen option; a click opens the list of options.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    Text* captionText = nullptr;
    std::vector<std::string> options;
    Event<int> onValueChanged;
    float itemHeight = 90;

    int value() const { return _value; }
    void SetValue(int v);
    bool IsShown() const { return static_cast<bool>(_list); }
    void Show();
    void Hide();
    void OnPointerClick(const PointerEventData&) override;
    void LateUpdate() override;

private:
    int _value = 0;
    Weak<GameObject> _list;
};

enum class LayoutAxis { Horizontal, Vertical };

// Places its active children in a row, a column or a grid each frame.
class LayoutGroup : public Component {
public:
    // Room for a row of a few children before the first frame lays them out.
    LayoutGroup() { _kids.reserve(8); }
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false, childControlHeight = false;

    virtual Vec2 PreferredSize() const = 0;
    virtual void Arrange() = 0;
    void LateUpdate() override { Arrange(); }

protected:
    // Refills one kept list: layouts run every frame and must not allocate.
    const std::vector<RectTransform*>& ActiveChildren() const;

private:
    mutable std::vector<RectTransform*> _kids;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    explicit HorizontalOrVerticalLayoutGroup(LayoutAxis axis) : _axis(axis) {}
    Vec2 PreferredSize() const override;
    void Arrange() override;

private:
    LayoutAxis _axis;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(LayoutAxis::Horizontal) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(LayoutAxis::Vertical) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 cellSpacing;
    int constraintCount = 0;  // columns; 0: as many as fit
    Vec2 PreferredSize() const override;
    void Arrange() override;

private:
    int Columns() const;
};

// Sizes its rectangle to what its layout group or text wants.
class ContentSizeFitter : public Component {
public:
    bool horizontalFit = false, verticalFit = true;
    void LateUpdate() override;
};

}  // namespace engine

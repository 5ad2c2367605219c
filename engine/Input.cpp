#include "engine/Input.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"

namespace engine {

void Input::SetPointerDown(bool down) {
    if (down && !_rawDown) _pressEvent = true;
    if (!down && _rawDown) _releaseEvent = true;
    _rawDown = down;
}

void Input::KeyEvent(int key, bool down) {
    (down ? _downEvents : _upEvents).push_back(key);
}

bool Input::GetKeyDown(int key) const {
    return std::find(_downThisFrame.begin(), _downThisFrame.end(), key) != _downThisFrame.end();
}
bool Input::GetKeyUp(int key) const {
    return std::find(_upThisFrame.begin(), _upThisFrame.end(), key) != _upThisFrame.end();
}

void Input::BeginFrame() {
    _position = _rawPosition;
    // A press and release between two frames still count, one frame each: the
    // press now, the release on the next frame.
    _pressedThisFrame = _pressEvent && !_held;
    _releasedThisFrame = _held && (_releaseEvent || !_rawDown) && !_pressedThisFrame;
    if (_pressedThisFrame) {
        _held = true;
        _pressEvent = false;
        if (!_rawDown)
            _releaseEvent = true;  // deliver the quick release next frame
        else
            _releaseEvent = false;
    } else if (_releasedThisFrame) {
        _held = false;
        _releaseEvent = false;
        _pressEvent = false;
    }
    _text.swap(_rawText);
    _rawText.clear();
    _downThisFrame.swap(_downEvents);
    _downEvents.clear();
    _upThisFrame.swap(_upEvents);
    _upEvents.clear();
    for (int k : _downThisFrame) _keys.insert(k);
    for (int k : _upThisFrame) _keys.erase(k);
}

Component* EventSystem::PickAt(Physics2D& physics, Vec2 world) const {
    Component* best = nullptr;
    float bestZ = 0;
    physics.OverlapPoint(world, _eventMask, _under);
    for (Collider2D* c : _under) {
        GameObject& go = c->gameObject();
        Component* handler = nullptr;
        for (auto& comp : go.Components()) {
            Component* cand = comp.get();
            if (!cand->isActiveAndEnabled()) continue;
            if (ComponentCast<IPointerDownHandler>(cand) ||
                ComponentCast<IPointerEnterHandler>(cand) ||
                ComponentCast<IPointerUpHandler>(cand) ||
                ComponentCast<IPointerExitHandler>(cand)) {
                handler = cand;
                break;
            }
        }
        if (!handler) continue;
        const float z = go.transform().Position().z;
        if (!best || z <= bestZ) {  // later (newer) shapes win ties
            best = handler;
            bestZ = z;
        }
    }
    return best;
}

namespace {
// By index: a handler may add components to its object, which moves the list.
// Components added during the call hear nothing of this event.
template <class I, class F>
void SendTo(Component* target, F&& call) {
    if (!target) return;
    GameObject& go = target->gameObject();
    const std::size_t count = go.Components().size();
    for (std::size_t i = 0; i < count && i < go.Components().size(); ++i) {
        Component* comp = go.Components()[i].get();
        if (!comp->isActiveAndEnabled()) continue;
        if (auto* h = ComponentCast<I>(comp)) call(*h);
    }
}

// The nearest object, from the target up through its parents, that handles I.
template <class I>
Component* HandlerUp(Component* target) {
    for (GameObject* g = target ? &target->gameObject() : nullptr; g; g = g->Parent()) {
        for (auto& comp : g->Components()) {
            if (comp->isActiveAndEnabled() && ComponentCast<I>(comp.get())) return comp.get();
        }
    }
    return nullptr;
}
}  // namespace

void EventSystem::Process(const Input& input, Physics2D& physics, const Camera* camera,
                          const Screen& screen) {
    PointerEventData data;
    data.position = input.mousePosition();
    data.worldPosition = camera ? camera->ScreenToWorld(data.position, screen) : data.position;
    data.pressPosition = _pressPosition;
    data.delta = data.position - _lastPosition;
    _lastPosition = data.position;

    // What lies under a pointer at rest is looked up again only when the pointer moves
    // (on the screen or, with the camera, on the map) or a button is down; testing every
    // UI control and shape under it each frame cost a fifth of a battle's frame.
    const bool look = !_looked || data.position != _lastLook ||
                      data.worldPosition != _lastLookWorld || input.GetMouseButtonDown(0) ||
                      input.GetMouseButtonUp(0) || input.GetMouseButton(0);
    // Only the button branches below use `front`, and they always look.
    Component* front = look && _front ? _front(data.position) : nullptr;
    Component* over = !look ? _hovered.Get() : front ? front : PickAt(physics, data.worldPosition);
    if (look) {
        _looked = true;
        _lastLook = data.position;
        _lastLookWorld = data.worldPosition;
    }
    Component* was = _hovered.Get();
    if (over != was) {
        SendTo<IPointerExitHandler>(was, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        _hovered = MakeWeak(over);
        SendTo<IPointerEnterHandler>(over,
                                     [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
    if (input.GetMouseButtonDown(0)) {
        Component* target = over ? over : _ground.Get();
        if (front)
            target = HandlerUp<IPointerDownHandler>(front) ? HandlerUp<IPointerDownHandler>(front)
                                                           : front;
        _pressed = MakeWeak(target);
        _pressPosition = data.pressPosition = data.position;
        _dragStarted = false;
        _dragging = MakeWeak(front ? HandlerUp<IDragHandler>(front) : nullptr);
        SendTo<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    }
    if (input.GetMouseButton(0) && _dragging) {
        if (!_dragStarted && (data.position - _pressPosition).Length() >= DragThreshold) {
            _dragStarted = true;
            SendTo<IDragHandler>(_dragging.Get(), [&](IDragHandler& h) { h.OnBeginDrag(data); });
        }
        if (_dragStarted)
            SendTo<IDragHandler>(_dragging.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
    }
    if (input.GetMouseButtonUp(0)) {
        Component* target = _pressed.Get();
        _pressed.Reset();
        SendTo<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        if (_dragStarted) {
            SendTo<IDragHandler>(_dragging.Get(), [&](IDragHandler& h) { h.OnEndDrag(data); });
        } else if (target && front) {
            // A click: released over the object that took the press.
            Component* clicked = HandlerUp<IPointerClickHandler>(front);
            if (clicked && clicked == HandlerUp<IPointerClickHandler>(target))
                SendTo<IPointerClickHandler>(
                    clicked, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        }
        _dragging.Reset();
        _dragStarted = false;
    }
}

}  // namespace engine

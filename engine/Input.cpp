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

void Input::KeyEvent(int key, bool down) { (down ? _downEvents : _upEvents).push_back(key); }

bool Input::GetKeyDown(int key) const {
    return std::find(_downThisFrame.begin(), _downThisFrame.end(), key) != _downThisFrame.end();
}
bool Input::GetKeyUp(int key) const { return std::find(_upThisFrame.begin(), _upThisFrame.end(), key) != _upThisFrame.end(); }

void Input::BeginFrame() {
    _position = _rawPosition;
    // A press and release between two frames still count, one frame each: the
    // press now, the release on the next frame.
    _pressedThisFrame = _pressEvent && !_held;
    _releasedThisFrame = _held && (_releaseEvent || !_rawDown) && !_pressedThisFrame;
    if (_pressedThisFrame) {
        _held = true;
        _pressEvent = false;
        if (!_rawDown) _releaseEvent = true;  // deliver the quick release next frame
        else _releaseEvent = false;
    } else if (_releasedThisFrame) {
        _held = false;
        _releaseEvent = false;
        _pressEvent = false;
    }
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
            if (dynamic_cast<IPointerDownHandler*>(cand) || dynamic_cast<IPointerEnterHandler*>(cand) ||
                dynamic_cast<IPointerUpHandler*>(cand) || dynamic_cast<IPointerExitHandler*>(cand)) {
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
template <class I, class F>
void SendTo(Component* target, F&& call) {
    if (!target) return;
    for (auto& comp : target->gameObject().Components()) {
        if (!comp->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(comp.get())) call(*h);
    }
}
}  // namespace

void EventSystem::Process(const Input& input, Physics2D& physics, const Camera* camera, const Screen& screen) {
    PointerEventData data;
    data.position = input.mousePosition();
    data.worldPosition = camera ? camera->ScreenToWorld(data.position, screen) : data.position;

    Component* over = PickAt(physics, data.worldPosition);
    Component* was = _hovered.Get();
    if (over != was) {
        SendTo<IPointerExitHandler>(was, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        _hovered = MakeWeak(over);
        SendTo<IPointerEnterHandler>(over, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
    if (input.GetMouseButtonDown(0)) {
        Component* target = over ? over : _ground.Get();
        _pressed = MakeWeak(target);
        SendTo<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    }
    if (input.GetMouseButtonUp(0)) {
        Component* target = _pressed.Get();
        _pressed.Reset();
        SendTo<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
}

}  // namespace engine

#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Camera;
class Collider2D;
class Component;
class Physics2D;
class World;
struct Screen;

// Key codes of the keys the game reads (the same values SDL uses).
namespace Key {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
}  // namespace Key

// The primary pointer (mouse or first touch) and the keyboard, as seen by the game
// during one frame. The platform reports raw changes at any time; BeginFrame turns
// them into this frame's presses and releases.
class Input {
public:
    // Platform side.
    void SetPointerPosition(Vec2 pixels) { _rawPosition = pixels; }
    void SetPointerDown(bool down);
    void SetTouchCount(int n) { _rawTouchCount = n; }
    void KeyEvent(int key, bool down);
    // Typed text (UTF-8), as the platform's text input reports it.
    void TextEvent(const std::string& text) { _rawText += text; }

    // Game side. Button 0 is the primary pointer; other buttons read as up.
    Vec2 mousePosition() const { return _position; }
    bool GetMouseButtonDown(int button) const { return button == 0 && _pressedThisFrame; }
    bool GetMouseButton(int button) const { return button == 0 && _held; }
    bool GetMouseButtonUp(int button) const { return button == 0 && _releasedThisFrame; }
    int touchCount() const { return _held ? std::max(_rawTouchCount, 1) : 0; }
    bool GetKey(int key) const { return _keys.count(key) != 0; }
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    // Text typed since the last frame.
    const std::string& inputString() const { return _text; }

    void BeginFrame();

private:
    Vec2 _rawPosition, _position;
    bool _rawDown = false;
    bool _pressEvent = false, _releaseEvent = false;
    bool _held = false, _pressedThisFrame = false, _releasedThisFrame = false;
    int _rawTouchCount = 0;
    std::unordered_set<int> _keys;
    std::vector<int> _downEvents, _upEvents, _downThisFrame, _upThisFrame;
    std::string _rawText, _text;
};

// Position of a pointer event in screen pixels and in map units.
struct PointerEventData {
    Vec2 position;
    Vec2 worldPosition;
    Vec2 pressPosition;  // where the press began, in screen pixels
    Vec2 delta;          // movement since the last frame, in screen pixels
};

// Components that want pointer events on their object's 2D shape implement these.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
    virtual void OnDrag(const PointerEventData& data) = 0;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

// Sends pointer events to the topmost object under the pointer that has a 2D shape
// and a pointer handler (higher z is farther away; among equals the newer shape is
// on top). A press on no such object goes to the ground receiver. The release goes
// to the object where the press began, wherever the pointer is lifted.
class EventSystem {
public:
    // The UI in front of the battlefield: returns the component hit at a screen
    // position (a control, or a plain graphic that only blocks), or null.
    using FrontRaycaster = std::function<Component*(Vec2 screenPixels)>;
    // Pixels a held pointer must move before a press becomes a drag.
    static constexpr float DragThreshold = 10.f;

    // Room for the shapes under the pointer before the first frame picks.
    EventSystem() { _under.reserve(32); }

    void SetFrontRaycaster(FrontRaycaster raycaster) { _front = std::move(raycaster); }
    void SetGround(Component* ground) { _ground = MakeWeak(ground); }
    // Only shapes whose category is in the mask are picked (all by default), so that
    // crowds of shapes nobody touches can be left out of the search under the pointer.
    std::uint32_t EventMask() const { return _eventMask; }
    void SetEventMask(std::uint32_t mask) { _eventMask = mask; }
    Component* Ground() const { return _ground.Get(); }
    void Process(const Input& input, Physics2D& physics, const Camera* camera,
                 const Screen& screen);
    // The object the pointer is over (null for none), after the last Process.
    Component* Hovered() const { return _hovered.Get(); }
    Component* Pressed() const { return _pressed.Get(); }

private:
    Component* PickAt(Physics2D& physics, Vec2 world) const;

    FrontRaycaster _front;
    Weak<Component> _ground;
    Weak<Component> _dragging;
    Vec2 _pressPosition, _lastPosition;
    // Where the pointer was when what lies under it was last looked up, and what was.
    Vec2 _lastLook, _lastLookWorld;
    bool _looked = false;
    bool _dragStarted = false;
    Weak<Component> _hovered;
    Weak<Component> _pressed;
    std::uint32_t _eventMask = 0xFFFFFFFFu;
    mutable std::vector<Collider2D*> _under;  // kept between frames: picking runs every frame
};

}  // namespace engine

#pragma once
#include <deque>
#include <functional>

#include "engine/Math.h"

namespace engine {

class Engine;

// Pointer gestures played through the engine's input over several frames, the way
// a finger would: hover, press, move in steps, rest, release.
class GestureQueue {
public:
    static constexpr int MoveFrames = 8;

    // Asked with each gesture's press in screen pixels; true keeps the whole gesture
    // (press, moves and release) from the game, as the window does for a shown ad.
    std::function<bool(Vec2 pixels)> takePress;

    // World positions on the battlefield.
    void Drag(Vec2 fromWorld, Vec2 toWorld) { _queue.push_back({fromWorld, toWorld}); }
    void Swipe(Vec2 fromWorld, Vec2 toWorld) { _queue.push_back({fromWorld, toWorld}); }
    // A press and release in place, at a position in screen pixels (UI buttons).
    void TapScreen(Vec2 pixels) { _queue.push_back({pixels, pixels, true}); }
    bool Busy() const { return !_queue.empty(); }
    std::size_t Pending() const { return _queue.size(); }
    // Sets this frame's pointer state; call before the engine's Tick.
    void FeedFrame(Engine& engine);

private:
    struct Gesture {
        Vec2 from, to;
        bool screen = false;  // positions are pixels, not map units
    };
    std::deque<Gesture> _queue;
    int _frame = 0;
    bool _taken = false;  // the gesture now under way went to `takePress`
};

// Map position to screen pixels through the main camera.
Vec2 WorldToScreen(Engine& engine, Vec2 world);

}  // namespace engine

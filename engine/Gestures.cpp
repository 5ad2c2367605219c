/*
 * Plays queued gestures one at a time: each FeedFrame call moves the front one on by a frame and
 * writes its pointer state into the engine's input.
 */
#include "engine/Gestures.h"

#include "engine/Camera.h"
#include "engine/Engine.h"

namespace engine {

Vec2 WorldToScreen(Engine& eng, Vec2 world) {
    const Camera* cam = Camera::Main();
    return cam ? cam->WorldToScreen({world.x, world.y, 0}, eng.screen()) : world;
}

void GestureQueue::FeedFrame(Engine& eng) {
    if (_queue.empty()) return;
    const Gesture& g = _queue.front();
    auto& input = eng.input();
    // With MoveFrames at 8, frame 0 hovers, 1 presses, 2 to 9 move, 10 rests, 11 releases and 12
    // holds still, 13 calls in all.
    const int pressAt = 1, moveEnd = pressAt + MoveFrames, releaseAt = moveEnd + 2,
              doneAt = releaseAt + 1;
    Vec2 world = g.from;
    if (_frame > pressAt) {
        // Frame 5 gives 4/8; the clamp holds the end point from frame 10 on.
        const float t =
            std::min(1.f, static_cast<float>(_frame - pressAt) / static_cast<float>(MoveFrames));
        world = Vec2::Lerp(g.from, g.to, t);
    }
    // Map positions are projected anew each frame, so the gesture follows a moving camera.
    const Vec2 pixels = g.screen ? world : WorldToScreen(eng, world);
    // Asked once; the hover on frame 0 has already reached the input.
    if (_frame == pressAt) _taken = takePress && takePress(pixels);
    if (!_taken) {
        input.SetPointerPosition(pixels);
        if (_frame == pressAt) input.SetPointerDown(true);
        if (_frame == releaseAt) input.SetPointerDown(false);
    }
    if (++_frame > doneAt) {
        _queue.pop_front();
        _frame = 0;
        _taken = false;
    }
}

}  // namespace engine

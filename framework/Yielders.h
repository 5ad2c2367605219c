#pragma once
#include "engine/Coroutine.h"

// The wait objects the job layer hands out. Waits are small values in our engine, so
// the "cache" is the values themselves and asking for one never allocates.
class Yielders {
public:
    static constexpr engine::Wait Get(float seconds) { return engine::Wait::Seconds(seconds); }
    static constexpr engine::Wait EndOfFrame() { return _endOfFrame; }
    // There is no separate physics step: it comes with the next frame.
    static constexpr engine::Wait FixedUpdate() { return _fixedUpdate; }
    // Waits frame by frame until `time` real seconds have passed, whatever the time scale.
    static engine::Routine WaitForRealSeconds(float time);

private:
    static constexpr engine::Wait _endOfFrame = engine::Wait::EndOfFrame();
    static constexpr engine::Wait _fixedUpdate = engine::Wait::NextFrame();
};

#pragma once

namespace engine {

// Asks the processor to start loading the memory at p. Loops over thousands of
// objects that live apart in the heap (troops, their shapes and tweens) call it a
// few elements ahead, so that each element is in cache by the time it is reached.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace engine

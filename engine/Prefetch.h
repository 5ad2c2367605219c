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

// Reads a byte at p and drops it. Where the pages of what is to be fetched are
// many (thousands of objects on the heap), prefetches are mostly lost on pages
// whose addresses are not at hand; a load is not, and loads that do not wait on
// each other still overlap.
inline void Touch(const void* p) {
    (void)*static_cast<const volatile unsigned char*>(p);
}

}  // namespace engine

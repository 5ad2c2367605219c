// The global operator new of the frame allocation checks, counting while switched on.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// Replaces the global allocation operators with malloc and free, and counts calls to new while the
// flag is on. The total is never reset, so a caller compares two readings.
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

namespace frames {
void CountAllocations(bool on) {
    g_counting.store(on);
}
std::uint64_t Allocations() {
    return g_allocations.load();
}
}  // namespace frames

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    // malloc(0) may return null, which would be mistaken for exhaustion, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwarding counts an array allocation exactly once.
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

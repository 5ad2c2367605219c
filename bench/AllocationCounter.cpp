/*
 * Replaces global new and delete with malloc and free, adding one to a shared counter per
 * allocation while counting is on. The count covers all threads. Frees leave it unchanged.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

// A breakpoint here (gdb -ex "break bench_counted_allocation") shows who allocates.
extern "C" __attribute__((noinline)) void bench_counted_allocation(std::size_t size) {
    asm volatile("" : : "r"(size) : "memory");
}

namespace bench {
void CountAllocations(bool on) {
    // Relaxed order is enough, as no other data is published through these atomics.
    g_counting.store(on, std::memory_order_relaxed);
}
std::uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
void ResetAllocations() {
    g_allocations.store(0, std::memory_order_relaxed);
}
}  // namespace bench

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        bench_counted_allocation(size);
    }
    // malloc(0) may return null, which would be taken for exhausted memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwarding counts an array once, in the single-object operator.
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

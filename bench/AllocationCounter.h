#pragma once
#include <cstdint>

// Counts heap allocations made through the global operator new while switched on.
// Linking AllocationCounter.cpp into a benchmark replaces the global operators.
namespace bench {
void CountAllocations(bool on);
std::uint64_t Allocations();
void ResetAllocations();

// Allocations made while `run` runs.
template <class F>
std::uint64_t AllocationsIn(F&& run) {
    const std::uint64_t before = Allocations();
    CountAllocations(true);
    run();
    CountAllocations(false);
    return Allocations() - before;
}
}  // namespace bench

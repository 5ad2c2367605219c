#pragma once
#include <cstdint>

// Counts heap allocations made through the global operator new while switched on.
// Linking AllocationCounter.cpp into a benchmark replaces the global operators.
namespace bench {
void CountAllocations(bool on);
std::uint64_t Allocations();
void ResetAllocations();
}  // namespace bench

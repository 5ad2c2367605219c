#pragma once
#include <cstdint>

namespace engine {

// The engine's seeded generator (xoshiro128**). Every random choice of the game
// goes through one instance, so a seed fixes a whole run.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) { InitState(seed); }
    void InitState(std::uint32_t seed);
    std::uint32_t NextU32();
    // [0, 1]
    float Value();
    // [min, max] for floats, [min, max) for ints (max <= min gives min)
    float Range(float min, float max);
    int Range(int min, int maxExclusive);
    std::uint32_t Seed() const { return _seed; }

private:
    std::uint32_t _s[4] = {};
    std::uint32_t _seed = 0;
};

}  // namespace engine

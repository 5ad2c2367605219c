/*
 * Makes repeatable random numbers: InitState spreads a seed over four words of state, NextU32
 * steps them, and the other draws are built on NextU32. The same seed gives the same numbers only
 * if the calls come in the same order.
 */
#include "engine/Random.h"

namespace engine {
namespace {
std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
std::uint32_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}
}  // namespace

void Random::InitState(std::uint32_t seed) {
    _seed = seed;
    std::uint64_t st = seed;
    for (auto& s : _s) s = SplitMix(st);
    // From an all-zero state NextU32 would give nothing but zeros.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    const std::uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float Random::Value() {
    // 24 bits fit a float exactly, so the largest draw gives exactly 1.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int maxExclusive) {
    // Takes no step, so an empty range does not shift later numbers.
    if (maxExclusive <= min) return min;
    // Widened first, since the difference can overflow int. With a span of 6, a draw of 0x80000000
    // gives min + 3.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(
        min + static_cast<std::int64_t>((static_cast<std::uint64_t>(NextU32()) * span) >> 32));
}

}  // namespace engine

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
class Engine;
class FakeClock;
}  // namespace engine

namespace fuzz {

// One quiet engine for the whole run: the source tree's assets, the in-memory store
// and the fake clock. A target puts its input in as an asset override.
engine::Engine& QuietEngine();
engine::FakeClock& QuietClock();

// Forgets every cached asset, singleton and log line, so one input cannot change how
// the next one is read.
void ResetBetweenInputs();

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz

/*
 * Reads the steady clock for intervals, since it never steps back, and the system clock for wall
 * time, which can jump.
 */
#include "engine/Clock.h"

#include <chrono>

namespace engine {

double SystemClock::MonotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::UtcMilliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine

// The floor under the game's start-up: a C++ program that does next to nothing, linked
// as programs usually are, with the C++ runtime as a shared library (the clock's call
// keeps the linker from dropping it).
#include <chrono>

int main() {
    return std::chrono::steady_clock::now().time_since_epoch().count() > 0 ? 0 : 1;
}

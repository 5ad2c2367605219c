// The floor under the game's start-up: a C++ program that does nothing, built and linked
// as any program here is (the C++ runtime as a shared library).
#include <string>

int main(int argc, char**) {
    const std::string name = "empty";
    return static_cast<int>(name.size()) == 5 + argc - 1 ? 0 : 1;
}

#pragma once
#include <functional>
#include <vector>

namespace Tessel {

// Process-wide state (singleton instances, cached assets) registers a reset here
// when it is first created, so that a test can start the next case from scratch.
class StaticReset {
public:
    static void Register(std::function<void()> reset) { Hooks().push_back(std::move(reset)); }
    // Runs the hooks newest first and forgets them.
    static void ResetAll() {
        auto hooks = std::move(Hooks());
        Hooks().clear();
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
    }

private:
    static std::vector<std::function<void()>>& Hooks() {
        static std::vector<std::function<void()>> hooks;
        return hooks;
    }
};

}  // namespace Tessel

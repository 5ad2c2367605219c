#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/BehaviorTask.h"

namespace engine {

using BehaviorTaskFactory = std::function<std::unique_ptr<Task>()>;

// Task types by the name tree assets use. The runtime's own ("Sequence", "Selector",
// "Parallel", "Repeater", "Inverter", "Wait") are always there; the game registers
// its tasks at start-up. Registering a name again replaces its factory.
class BehaviorTaskRegistry {
public:
    static void Register(const std::string& type, BehaviorTaskFactory factory);
    template <class T>
    static void Register(const std::string& type) {
        Register(type, [] { return std::make_unique<T>(); });
    }
    static bool Has(std::string_view type);
    // A fresh task of the type; null when the name is unknown.
    static std::unique_ptr<Task> Create(std::string_view type);
};

}  // namespace engine

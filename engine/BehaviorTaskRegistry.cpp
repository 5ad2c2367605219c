/*
 * Keeps one shared map from type name to factory, which registering, lookup and creation all reach
 * through Factories().
 */
#include "engine/BehaviorTaskRegistry.h"

#include <map>

#include "engine/BehaviorTasks.h"

namespace engine {

namespace {
using FactoryMap = std::map<std::string, BehaviorTaskFactory, std::less<>>;

template <class T>
BehaviorTaskFactory Make() {
    return [] { return std::make_unique<T>(); };
}

FactoryMap& Factories() {
    // Built on the first call, so even a registration made during static initialisation finds the
    // built-in types in place and can replace them.
    static FactoryMap factories = {
        {"Sequence", Make<Sequence>()}, {"Selector", Make<Selector>()},
        {"Parallel", Make<Parallel>()}, {"Repeater", Make<Repeater>()},
        {"Inverter", Make<Inverter>()}, {"Wait", Make<WaitTask>()},
    };
    return factories;
}
}  // namespace

void BehaviorTaskRegistry::Register(const std::string& type, BehaviorTaskFactory factory) {
    // Empty factories are turned away here because Create calls whatever it finds.
    if (type.empty() || !factory) return;
    Factories()[type] = std::move(factory);
}

bool BehaviorTaskRegistry::Has(std::string_view type) {
    return Factories().count(type) != 0;
}

std::unique_ptr<Task> BehaviorTaskRegistry::Create(std::string_view type) {
    auto& f = Factories();
    auto it = f.find(type);
    if (it == f.end()) return nullptr;
    return it->second();
}

}  // namespace engine

/*
 * Maps type names to enum values and back through one table, and finds a tree's variables by a
 * linear search on their names.
 */
#include "engine/SharedVariables.h"

namespace engine {

namespace {
// Both lookups use the enum value as the index, so the order matters; the assert below checks only
// the number of names.
constexpr const char* kTypeNames[] = {"float", "int", "bool", "string", "object", "objectList"};
static_assert(std::size(kTypeNames) == std::variant_size_v<SharedVariableValue>);
}  // namespace

const char* SharedVariableTypeName(SharedVariableType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(kTypeNames) ? kTypeNames[i] : nullptr;
}

std::optional<SharedVariableType> ParseSharedVariableType(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kTypeNames); ++i) {
        if (name == kTypeNames[i]) return static_cast<SharedVariableType>(i);
    }
    return std::nullopt;
}

bool SharedVariables::Declare(std::string name, SharedVariableValue initial) {
    if (name.empty() || Find(name)) return false;
    // Appending to a deque moves no element, so pointers handed out by Slot stay valid.
    _vars.push_back({std::move(name), std::move(initial)});
    return true;
}

const SharedVariable* SharedVariables::Find(std::string_view name) const {
    for (auto& v : _vars) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

SharedVariable* SharedVariables::FindMutable(std::string_view name) {
    for (auto& v : _vars) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

}  // namespace engine

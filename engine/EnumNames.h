#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// One value of an enum and its name. A table of these is the one list of an enum's
// values: names, parsing and the check of numbers read from files all walk it, so a
// new value cannot be missing from one of them.
template <class E>
struct EnumName {
    E value;
    const char* name;
};

// The name of `value`, or `fallback` when the table does not list it.
template <class E, std::size_t N>
constexpr const char* NameOf(const EnumName<E> (&table)[N], E value, const char* fallback) {
    for (const auto& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return fallback;
}

// The value with exactly this name, if the table lists one.
template <class E, std::size_t N>
constexpr std::optional<E> ValueOf(const EnumName<E> (&table)[N], std::string_view name) {
    for (const auto& entry : table) {
        if (name == entry.name) return entry.value;
    }
    return std::nullopt;
}

// Whether a number read from outside is one of the listed values.
template <class E, std::size_t N>
constexpr bool IsListed(const EnumName<E> (&table)[N], long long number) {
    for (const auto& entry : table) {
        if (static_cast<long long>(entry.value) == number) return true;
    }
    return false;
}

}  // namespace engine

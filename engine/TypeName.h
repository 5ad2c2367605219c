#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace engine {

// The unqualified class name of a type ("JobManager"), for log lines and for
// assets and pools that are found by class name.
inline std::string ShortTypeName(const std::type_info& info) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : info.name();
    // Drop template arguments' namespaces only from the outer name.
    std::size_t angle = full.find('<');
    std::string head = full.substr(0, angle);
    std::size_t colon = head.rfind("::");
    if (colon != std::string::npos) full = full.substr(colon + 2);
    return full;
}

// Worked out once per type: pools, dialogs and systems look their classes up by it
// every time they are used.
template <class T>
const std::string& TypeName() {
    static const std::string name = ShortTypeName(typeid(T));
    return name;
}

}  // namespace engine

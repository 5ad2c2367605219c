#include "platform/WindowLibraries.h"

#include <dlfcn.h>

#include <string_view>

namespace platform {

bool LoadWindowLibraries(std::string& error) {
    std::string_view list = LINEHOLDS_WINDOW_LIBRARIES;
    while (!list.empty()) {
        const std::size_t end = list.find(':');
        const std::string name(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        // Global, so that the program's calls into it resolve on first use.
        if (dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL)) continue;
        const char* why = dlerror();
        error = "the window needs " + name + " (" + (why ? why : "it cannot be opened") + ")";
        return false;
    }
    return true;
}

}  // namespace platform

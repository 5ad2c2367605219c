// Opens libcurl on first use and binds the functions the game calls.
#include "services/CurlApi.h"

#include <dlfcn.h>

namespace {

// Looks up one symbol and casts it to the type of the field it fills, which CurlApi takes from
// curl's own header. Returns false when the library has no such symbol.
template <class F>
bool BindCurl(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

}  // namespace

// The static is initialized once, even if several threads call at the same time. A failure is kept
// as well, so later calls return the same error without trying again; callers must check `error`
// before using a pointer.
const CurlApi& Curl() {
    static const CurlApi api = [] {
        CurlApi a;
        constexpr const char* Library = "libcurl.so.4";
        void* lib = dlopen(Library, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            a.error = std::string("cannot load ") + Library + " (" + (why ? why : "unknown") +
                      "); install libcurl4";
            return a;
        }
        // The chain stops at the first missing symbol, leaving the later pointers null.
        const bool all = BindCurl(lib, "curl_global_init", a.global_init) &&
                         BindCurl(lib, "curl_easy_init", a.easy_init) &&
                         BindCurl(lib, "curl_easy_cleanup", a.easy_cleanup) &&
                         BindCurl(lib, "curl_easy_setopt", a.easy_setopt) &&
                         BindCurl(lib, "curl_easy_getinfo", a.easy_getinfo) &&
                         BindCurl(lib, "curl_easy_strerror", a.easy_strerror) &&
                         BindCurl(lib, "curl_slist_append", a.slist_append) &&
                         BindCurl(lib, "curl_slist_free_all", a.slist_free_all) &&
                         BindCurl(lib, "curl_multi_init", a.multi_init) &&
                         BindCurl(lib, "curl_multi_cleanup", a.multi_cleanup) &&
                         BindCurl(lib, "curl_multi_add_handle", a.multi_add_handle) &&
                         BindCurl(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
                         BindCurl(lib, "curl_multi_perform", a.multi_perform) &&
                         BindCurl(lib, "curl_multi_poll", a.multi_poll) &&
                         BindCurl(lib, "curl_multi_info_read", a.multi_info_read);
        if (!all) {
            // Clears the pointers already bound, so a failed load never leaves a half-filled
            // table. The message is set afterwards because this assignment would wipe it.
            a = CurlApi{};
            a.error = std::string(Library) + " lacks a function the game calls";
            return a;
        }
        // Runs inside the one-time initialization, so curl's global setup comes before any handle
        // is made through this table. The library stays open, which keeps the pointers valid.
        a.global_init(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

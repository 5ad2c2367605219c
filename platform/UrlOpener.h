#pragma once
#include <functional>
#include <string>

namespace platform {

// Hands a "mailto:" or web address to the desktop's own handler. Only the window
// installs SDL's opener: a headless run, a test or a tool must never start a mail
// program or a browser, so there the address is only logged.
class UrlOpener {
public:
    using Handler = std::function<bool(const std::string& url)>;

    // True when the address was handed on.
    static bool Open(const std::string& url);
    // Null puts back the logging default.
    static void Install(Handler handler);
    // SDL_OpenURL: the desktop's handler, never a shell.
    static bool OpenWithSdl(const std::string& url);
};

}  // namespace platform

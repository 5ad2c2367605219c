/*
 * Passes an address to the installed handler, or logs it when there is none and an engine exists,
 * and reports whether it was handed on.
 */
#include "platform/UrlOpener.h"

#include <SDL.h>

#include <utility>

#include "engine/Engine.h"

namespace platform {

namespace {
// A local static is built on first use, so a handler can be installed even while other static
// objects are being set up.
UrlOpener::Handler& Current() {
    static UrlOpener::Handler handler;
    return handler;
}
}  // namespace

bool UrlOpener::Open(const std::string& url) {
    if (Current()) return Current()(url);
    if (engine::Engine* e = engine::Engine::TryGet())
        e->log().Write(engine::LogType::Log, "No URL opener here: " + url);
    return false;
}

void UrlOpener::Install(Handler handler) {
    Current() = std::move(handler);
}

bool UrlOpener::OpenWithSdl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    if (engine::Engine* e = engine::Engine::TryGet())
        e->log().Write(engine::LogType::Warning, "Could not open " + url + ": " + SDL_GetError());
    return false;
}

}  // namespace platform

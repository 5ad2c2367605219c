/*
 * Shows desktop notifications through libnotify, loaded at run time and called through a table of
 * function pointers. Load tries once and stores the table in _lib only if the whole chain of steps
 * worked, so a null _lib means no service. Show pairs a notification with a record that its
 * callbacks write to, and Pump lets GLib run those callbacks. A click then waits until TakeClicked
 * fetches it, while Close ends a notification and forgets its record.
 */
#include "platform/NotificationService.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

namespace platform {

namespace {
// The few GLib and libnotify types the calls need, as the C headers declare them.
struct GError {
    std::uint32_t domain;
    int code;
    char* message;
};
using ActionCallback = void (*)(void* notification, char* action, void* user);

bool SessionBusPresent() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    // A per-user bus at the runtime folder's standard place needs no variable.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // With XDG_RUNTIME_DIR=/run/user/1000 this looks for /run/user/1000/bus. Finding that name
    // does not prove that a notification server answers; Load asks for one later.
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}
}  // namespace

struct LibnotifyService::Lib {
    void* handle = nullptr;
    int (*notify_init)(const char*) = nullptr;
    void (*notify_uninit)() = nullptr;
    int (*notify_get_server_info)(char**, char**, char**, char**) = nullptr;
    void* (*notify_notification_new)(const char*, const char*, const char*) = nullptr;
    void (*notify_notification_add_action)(void*, const char*, const char*, ActionCallback, void*,
                                           void (*)(void*)) = nullptr;
    void (*notify_notification_set_timeout)(void*, int) = nullptr;
    int (*notify_notification_show)(void*, GError**) = nullptr;
    int (*notify_notification_close)(void*, GError**) = nullptr;
    void (*g_object_unref)(void*) = nullptr;
    void (*g_free)(void*) = nullptr;
    void (*g_error_free)(GError*) = nullptr;
    int (*g_main_context_iteration)(void*, int) = nullptr;
    unsigned long (*g_signal_connect_data)(void*, const char*, void (*)(), void*, void*,
                                           int) = nullptr;

    // What a shown notification's callbacks find: the service and the id.
    struct Shown {
        Lib* lib = nullptr;
        int id = 0;
        void* notification = nullptr;
        bool open = true;
    };
    // Held by pointer because libnotify and GLib keep the raw address of a record, which must not
    // change when it goes into the map.
    std::map<int, std::unique_ptr<Shown>> shown;
    // Room for one id: a second click before TakeClicked replaces the first.
    std::optional<int> clicked;
    std::function<void()>* onClicked = nullptr;
    int nextId = 1;
    bool ready = false;

    template <class F>
    bool Bind(F& fn, const char* name) {
        // A lookup through the libnotify handle also searches the libraries it depends on, so the
        // GLib functions are found here too.
        fn = reinterpret_cast<F>(dlsym(handle, name));
        return fn != nullptr;
    }

    static void OnAction(void*, char*, void* user) {
        auto* s = static_cast<Shown*>(user);
        s->open = false;
        // The id is stored before the handler runs, so the handler can already take it.
        s->lib->clicked = s->id;
        if (s->lib->onClicked && *s->lib->onClicked) (*s->lib->onClicked)();
    }
    // Only marks the record, which stays in the map until Close or the destructor; IsShown answers
    // false meanwhile.
    static void OnClosed(void*, void* user) { static_cast<Shown*>(user)->open = false; }

    void Drop(Shown& s) {
        if (s.notification) g_object_unref(s.notification);
        s.notification = nullptr;
    }
};

LibnotifyService::LibnotifyService(std::string appName, std::function<void(const std::string&)> log)
    : _appName(std::move(appName)), _log(std::move(log)) {}

LibnotifyService::~LibnotifyService() {
    if (!_lib) return;
    if (_lib->ready) {
        // The references are given back while libnotify is still running, and only then is it shut
        // down.
        for (auto& [id, s] : _lib->shown) _lib->Drop(*s);
        _lib->notify_uninit();
    }
    // The library stays loaded: GLib cannot be unloaded safely once its types exist.
}

bool LibnotifyService::Load() {
    // Set before any step can fail, so a failed load is neither repeated nor logged again by
    // Available.
    _tried = true;
    auto lib = std::make_unique<Lib>();
    // RTLD_NOW resolves the library's functions here, so a broken install fails at this point and
    // not in a later call.
    lib->handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle) {
        _log("Local notifications are off: libnotify.so.4 cannot be loaded (install libnotify4)");
        return false;
    }
    const bool bound =
        lib->Bind(lib->notify_init, "notify_init") &&
        lib->Bind(lib->notify_uninit, "notify_uninit") &&
        lib->Bind(lib->notify_get_server_info, "notify_get_server_info") &&
        lib->Bind(lib->notify_notification_new, "notify_notification_new") &&
        lib->Bind(lib->notify_notification_add_action, "notify_notification_add_action") &&
        lib->Bind(lib->notify_notification_set_timeout, "notify_notification_set_timeout") &&
        lib->Bind(lib->notify_notification_show, "notify_notification_show") &&
        lib->Bind(lib->notify_notification_close, "notify_notification_close") &&
        lib->Bind(lib->g_object_unref, "g_object_unref") && lib->Bind(lib->g_free, "g_free") &&
        lib->Bind(lib->g_error_free, "g_error_free") &&
        lib->Bind(lib->g_main_context_iteration, "g_main_context_iteration") &&
        lib->Bind(lib->g_signal_connect_data, "g_signal_connect_data");
    if (!bound) {
        _log("Local notifications are off: libnotify.so.4 lacks a function the game calls");
        return false;
    }
    if (!SessionBusPresent()) {
        _log("Local notifications are off: there is no D-Bus session");
        return false;
    }
    if (!lib->notify_init(_appName.c_str())) {
        _log("Local notifications are off: libnotify did not start");
        return false;
    }
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
    // Starting libnotify does not prove that a server is there, but asking for its details does.
    // The four strings then belong to us and go back through g_free.
    if (!lib->notify_get_server_info(&name, &vendor, &version, &spec)) {
        lib->notify_uninit();
        _log("Local notifications are off: no notification service on the D-Bus session");
        return false;
    }
    for (char* text : {name, vendor, version, spec}) lib->g_free(text);
    lib->ready = true;
    // The address of the member is kept, not its present value, so a handler set or changed after
    // loading is the one called. The service cannot be copied or moved, so the address holds.
    lib->onClicked = &onClicked;
    _lib = std::move(lib);
    return true;
}

bool LibnotifyService::Available() {
    if (!_tried) Load();
    return _lib && _lib->ready;
}

int LibnotifyService::Show(const std::string& title, const std::string& body) {
    if (!Available()) return 0;
    Lib& lib = *_lib;
    void* n = lib.notify_notification_new(title.c_str(), body.c_str(), nullptr);
    if (!n) return 0;
    auto shown = std::make_unique<Lib::Shown>();
    shown->lib = &lib;
    // Ids count up and are not reused, and a failed show still spends one: if 3 fails, the next is
    // 4.
    shown->id = lib.nextId++;
    shown->notification = n;
    // "default" is the click on the notification itself.
    lib.notify_notification_add_action(n, "default", "Open", &Lib::OnAction, shown.get(), nullptr);
    // GLib calls this with the notification and the record, which is what OnClosed takes, though
    // it is passed as a plain function pointer. The null after the record means GLib does not free
    // it; the record stays ours.
    lib.g_signal_connect_data(n, "closed", reinterpret_cast<void (*)()>(&Lib::OnClosed),
                              shown.get(), nullptr, 0);
    lib.notify_notification_set_timeout(n, 0);  // stays until clicked or closed
    GError* error = nullptr;
    if (!lib.notify_notification_show(n, &error)) {
        if (error) {
            _log(std::string("A notification was not shown: ") +
                 (error->message ? error->message : "unknown error"));
            lib.g_error_free(error);
        }
        lib.g_object_unref(n);
        return 0;
    }
    const int id = shown->id;
    lib.shown[id] = std::move(shown);
    return id;
}

void LibnotifyService::Close(int id) {
    if (!_lib || !_lib->ready) return;
    auto it = _lib->shown.find(id);
    if (it == _lib->shown.end()) return;
    if (it->second->open && it->second->notification) {
        GError* error = nullptr;
        if (!_lib->notify_notification_close(it->second->notification, &error) && error)
            _lib->g_error_free(error);
    }
    // Drop reads the record, so it comes before the erase. A notification already closed or
    // clicked skips the request above and is only forgotten.
    _lib->Drop(*it->second);
    _lib->shown.erase(it);
}

bool LibnotifyService::IsShown(int id) const {
    if (!_lib) return false;
    auto it = _lib->shown.find(id);
    return it != _lib->shown.end() && it->second->open;
}

// The iteration is told not to wait, so an idle frame costs one quick check. It stops when nothing
// was dispatched or after 16 rounds, so a flood of events cannot hold up the frame.
void LibnotifyService::Pump() {
    if (!_lib || !_lib->ready) return;
    // The D-Bus answers (clicks, closes) arrive on GLib's default context.
    for (int i = 0; i < 16 && _lib->g_main_context_iteration(nullptr, 0); ++i) {
    }
}

std::optional<int> LibnotifyService::TakeClicked() {
    if (!_lib) return std::nullopt;
    // Reading empties it, so a click is reported once.
    return std::exchange(_lib->clicked, std::nullopt);
}

}  // namespace platform

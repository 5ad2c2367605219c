#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Id of one subscription, used to unsubscribe. 0 is never handed out.
using EventId = std::uint64_t;

// Multicast callback list. Handlers may subscribe or unsubscribe others (or
// themselves) while the event is being raised: removals take effect at once,
// additions are called from the next raise that begins after the outermost one ends.
// A handler is called where it sits and its vector never grows during a raise (new
// handlers wait in a side list), so its captures stay alive while it runs.
template <class... Args>
class Event {
public:
    EventId Add(std::function<void(Args...)> handler) {
        EventId id = ++_nextId;
        (_depth > 0 ? _added : _handlers).push_back({id, std::move(handler)});
        return id;
    }
    void Remove(EventId id) {
        for (auto* list : {&_handlers, &_added}) {
            for (auto& h : *list) {
                if (h.id == id) {
                    h.id = 0;
                    _dirty = true;
                }
            }
        }
        Compact();
    }
    void Clear() {
        for (auto* list : {&_handlers, &_added}) {
            for (auto& h : *list) h.id = 0;
        }
        _dirty = true;
        Compact();
    }
    void Invoke(Args... args) {
        ++_depth;
        const std::size_t n = _handlers.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (_handlers[i].id != 0) _handlers[i].fn(args...);
        }
        --_depth;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }
    std::size_t Count() const {
        std::size_t c = 0;
        for (auto& h : _handlers) c += h.id != 0;
        for (auto& h : _added) c += h.id != 0;
        return c;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Handler {
        EventId id;
        std::function<void(Args...)> fn;
    };
    // Only between raises: nothing is moved while a handler may be running.
    void Compact() {
        if (_depth > 0) return;
        if (!_added.empty()) {
            for (auto& h : _added) _handlers.push_back(std::move(h));
            _added.clear();
        }
        if (!_dirty) return;
        std::erase_if(_handlers, [](const Handler& h) { return h.id == 0; });
        _dirty = false;
    }
    std::vector<Handler> _handlers;
    std::vector<Handler> _added;  // subscribed during a raise; empty between raises
    EventId _nextId = 0;
    int _depth = 0;
    bool _dirty = false;
};

}  // namespace engine

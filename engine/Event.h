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
// additions are called from the next raise on.
template <class... Args>
class Event {
public:
    EventId Add(std::function<void(Args...)> handler) {
        EventId id = ++_nextId;
        _handlers.push_back({id, std::move(handler)});
        return id;
    }
    void Remove(EventId id) {
        for (auto& h : _handlers) {
            if (h.id == id) {
                h.id = 0;
                _dirty = true;
            }
        }
        Compact();
    }
    void Clear() {
        for (auto& h : _handlers) h.id = 0;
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
        return c;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Handler {
        EventId id;
        std::function<void(Args...)> fn;
    };
    void Compact() {
        if (_depth > 0 || !_dirty) return;
        std::erase_if(_handlers, [](const Handler& h) { return h.id == 0; });
        _dirty = false;
    }
    std::vector<Handler> _handlers;
    EventId _nextId = 0;
    int _depth = 0;
    bool _dirty = false;
};

}  // namespace engine

#pragma once
#include <atomic>
#include <mutex>
#include <type_traits>

#include "framework/StaticReset.h"

namespace Tessel {

// Lazily created global instance of a plain class. T declares its parameterless
// constructor private or protected and befriends Singleton<T>; creation is guarded
// by one lock per type, so two threads asking at once get the same instance.
template <class T>
class Singleton {
public:
    static T& Instance() {
        static_assert(!std::is_default_constructible_v<T>,
                      "A private or protected constructor is missing for this singleton.");
        T* existing = _instance.load(std::memory_order_acquire);
        if (existing) return *existing;
        std::lock_guard<std::mutex> guard(_lock);
        existing = _instance.load(std::memory_order_relaxed);
        if (!existing) {
            existing = new T();
            _instance.store(existing, std::memory_order_release);
            StaticReset::Register([] {
                if (T* p = _instance.load()) p->Dispose();
            });
        }
        return *existing;
    }
    static bool HasInstance() { return _instance.load(std::memory_order_acquire) != nullptr; }

    // Runs OnDispose, then forgets (and deletes) the instance: the next access builds a new one.
    virtual void Dispose() {
        OnDispose();
        T* self = _instance.exchange(nullptr);
        delete self;  // `this`: nothing touches members after this line
    }
    virtual void OnDispose() {}

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    static inline std::mutex _lock;
    static inline std::atomic<T*> _instance{nullptr};
};

}  // namespace Tessel

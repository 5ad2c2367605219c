#pragma once
#include <memory>

namespace engine {

// Shared liveness flag of an engine object. Weak handles read it, so a destroyed
// object reads as "no object" even where a raw pointer to it is still kept.
struct Life {
    bool alive = true;
};

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}  // NOLINT: a null handle converts implicitly, like a null pointer
    Weak(T* ptr, std::shared_ptr<const Life> life) : _ptr(ptr), _life(std::move(life)) {}
    template <class U>
    Weak(const Weak<U>& o) : _ptr(o.Raw()), _life(o.LifeFlag()) {}  // NOLINT: upcast

    T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Weak& o) const { return _ptr == o._ptr; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        _ptr = nullptr;
        _life.reset();
    }
    // The pointer even when dead; for identity comparisons only.
    T* Raw() const { return _ptr; }
    const std::shared_ptr<const Life>& LifeFlag() const { return _life; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<const Life> _life;
};

// Base of everything the engine can destroy: game objects and components.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    bool IsAlive() const { return _life->alive; }
    const std::shared_ptr<Life>& LifeFlag() const { return _life; }

private:
    std::shared_ptr<Life> _life = std::make_shared<Life>();
};

template <class T>
Weak<T> MakeWeak(T* obj) {
    if (!obj) return {};
    return Weak<T>(obj, obj->LifeFlag());
}

// True when the pointer is null or the object has been destroyed.
inline bool IsNull(const Object* obj) {
    return obj == nullptr || !obj->IsAlive();
}

}  // namespace engine

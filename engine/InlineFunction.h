#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

// A move-only callable kept inside the object when it fits in `Capacity` bytes, as
// the lambdas of delays and tweens do (a few pointers and numbers, or a whole
// std::function). std::function keeps only 16 bytes inline, so nearly every
// callback of a delay or a tween cost an allocation; one of these costs none. A
// larger callable still works and goes to the heap, like std::function's.
template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}  // NOLINT: like std::function
    template <
        class F, class D = std::decay_t<F>,
        std::enable_if_t<!std::is_same_v<D, InlineFunction> && !std::is_same_v<D, std::nullptr_t> &&
                             std::is_invocable_r_v<R, D&, Args...>,
                         int> = 0>
    InlineFunction(F&& f) {  // NOLINT: lambdas convert as they do to std::function
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      IsStdFunction<D>::value) {
            if (!f) return;
        }
        if constexpr (Fits<D>()) {
            ::new (static_cast<void*>(_store)) D(std::forward<F>(f));
            _call = &CallInline<D>;
            _manage = &ManageInline<D>;
        } else {
            ::new (static_cast<void*>(_store)) D*(new D(std::forward<F>(f)));
            _call = &CallHeap<D>;
            _manage = &ManageHeap<D>;
        }
    }
    InlineFunction(InlineFunction&& o) noexcept { TakeFrom(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            TakeFrom(o);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <
        class F, class D = std::decay_t<F>,
        std::enable_if_t<!std::is_same_v<D, InlineFunction> && !std::is_same_v<D, std::nullptr_t> &&
                             std::is_invocable_r_v<R, D&, Args...>,
                         int> = 0>
    InlineFunction& operator=(F&& f) {
        *this = InlineFunction(std::forward<F>(f));
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return _call != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return _call == nullptr; }

    // Calling an empty one throws std::bad_function_call, as std::function does.
    R operator()(Args... args) const {
        if (!_call) throw std::bad_function_call();
        return _call(const_cast<unsigned char*>(_store), std::forward<Args>(args)...);
    }

    void swap(InlineFunction& o) noexcept {
        InlineFunction t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }
    // True when the callable lives inside the object (tests).
    bool IsInline() const noexcept {
        return _manage && _manage(Op::IsInline, const_cast<unsigned char*>(_store), nullptr);
    }

    template <class F>
    static constexpr bool Fits() {
        return sizeof(F) <= Capacity && alignof(F) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<F>;
    }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    enum class Op { Move, Destroy, IsInline };
    using Call = R (*)(void*, Args&&...);
    using Manage = bool (*)(Op, void* self, void* other) noexcept;

    template <class F>
    static R CallInline(void* s, Args&&... args) {
        return std::invoke(*static_cast<F*>(s), std::forward<Args>(args)...);
    }
    template <class F>
    static R CallHeap(void* s, Args&&... args) {
        return std::invoke(**static_cast<F**>(s), std::forward<Args>(args)...);
    }
    template <class F>
    static bool ManageInline(Op op, void* self, void* other) noexcept {
        if (op == Op::IsInline) return true;
        F* f = static_cast<F*>(self);
        if (op == Op::Move) ::new (other) F(std::move(*f));
        f->~F();
        return true;
    }
    template <class F>
    static bool ManageHeap(Op op, void* self, void* other) noexcept {
        if (op == Op::IsInline) return false;
        F** f = static_cast<F**>(self);
        if (op == Op::Move) {
            ::new (other) F*(*f);
        } else {
            delete *f;
        }
        return false;
    }

    void TakeFrom(InlineFunction& o) noexcept {
        if (!o._call) return;
        o._manage(Op::Move, o._store, _store);
        _call = std::exchange(o._call, nullptr);
        _manage = std::exchange(o._manage, nullptr);
    }
    void Reset() noexcept {
        if (!_call) return;
        _manage(Op::Destroy, _store, nullptr);
        _call = nullptr;
        _manage = nullptr;
    }

    alignas(
        std::max_align_t) unsigned char _store[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
    Call _call = nullptr;
    Manage _manage = nullptr;
};

}  // namespace engine

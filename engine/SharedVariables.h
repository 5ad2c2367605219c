#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;

// Index order matches the alternatives of SharedVariableValue. Declared before the
// list type, so that its last value does not hide that type's name.
enum class SharedVariableType : int {
    Float = 0,
    Int = 1,
    Bool = 2,
    String = 3,
    Object = 4,
    ObjectList = 5
};

using ObjectList = std::vector<Weak<GameObject>>;

using SharedVariableValue =
    std::variant<float, int, bool, std::string, Weak<GameObject>, ObjectList>;

// The asset's spelling of each type ("float", "objectList", ...); null for none.
const char* SharedVariableTypeName(SharedVariableType type);
std::optional<SharedVariableType> ParseSharedVariableType(std::string_view name);

template <class T>
inline constexpr bool IsSharedVariableType =
    std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, bool> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Weak<GameObject>> ||
    std::is_same_v<T, ObjectList>;

struct SharedVariable {
    std::string name;
    SharedVariableValue value;
    SharedVariableType Type() const { return static_cast<SharedVariableType>(value.index()); }
};

// The named, typed values of one tree, shared between its tasks and with game code.
// A variable keeps the type it was declared with; element addresses stay put, so
// tasks hold direct pointers to the values they are linked to.
class SharedVariables {
public:
    // False when the name is empty or already taken.
    bool Declare(std::string name, SharedVariableValue initial);
    void Clear() { _vars.clear(); }

    const SharedVariable* Find(std::string_view name) const;
    std::size_t Count() const { return _vars.size(); }
    const std::deque<SharedVariable>& All() const { return _vars; }

    // The value of a variable of exactly type T; null when missing or of another type.
    template <class T>
    T* Slot(std::string_view name) {
        static_assert(IsSharedVariableType<T>);
        auto* v = FindMutable(name);
        return v ? std::get_if<T>(&v->value) : nullptr;
    }

    template <class T>
    std::optional<T> Get(std::string_view name) const {
        static_assert(IsSharedVariableType<T>);
        const SharedVariable* v = Find(name);
        if (!v) return std::nullopt;
        if (const T* p = std::get_if<T>(&v->value)) return *p;
        return std::nullopt;
    }

    // Numbers go to float variables (whole numbers also to int ones) and character
    // strings to string ones. False (nothing changes) when the variable is missing or
    // holds another type.
    template <class V>
    bool Set(std::string_view name, V&& value) {
        using D = std::decay_t<V>;
        SharedVariable* v = FindMutable(name);
        if (!v) return false;
        if constexpr (std::is_arithmetic_v<D> && !std::is_same_v<D, bool>) {
            if (auto* f = std::get_if<float>(&v->value)) {
                *f = static_cast<float>(value);
                return true;
            }
            if constexpr (std::is_integral_v<D>) {
                if (auto* i = std::get_if<int>(&v->value)) {
                    *i = static_cast<int>(value);
                    return true;
                }
            }
            return false;
        } else if constexpr (std::is_convertible_v<D, std::string_view> &&
                             !std::is_same_v<D, std::string>) {
            auto* s = std::get_if<std::string>(&v->value);
            if (s) s->assign(std::string_view(value));
            return s != nullptr;
        } else {
            static_assert(IsSharedVariableType<D>, "not a type a shared variable can hold");
            auto* p = std::get_if<D>(&v->value);
            if (p) *p = std::forward<V>(value);
            return p != nullptr;
        }
    }

private:
    SharedVariable* FindMutable(std::string_view name);

    std::deque<SharedVariable> _vars;
};

// A task field that is either a literal from the asset or linked to one of the tree's
// shared variables; reads and writes go to whichever it is.
template <class T>
class SharedValue {
    static_assert(IsSharedVariableType<T>);

public:
    SharedValue() = default;
    explicit SharedValue(T literal) : _literal(std::move(literal)) {}

    const T& Get() const { return _slot ? *_slot : _literal; }
    T& Ref() { return _slot ? *_slot : _literal; }
    void Set(T value) { Ref() = std::move(value); }
    bool IsShared() const { return _slot != nullptr; }

    // False (and unlinked) when the tree has no variable of that name and type.
    bool Link(SharedVariables& vars, std::string_view name) {
        _slot = vars.Slot<T>(name);
        return _slot != nullptr;
    }
    void SetLiteral(T value) {
        _slot = nullptr;
        _literal = std::move(value);
    }

private:
    T _literal{};
    T* _slot = nullptr;  // into the owning tree's variables, which outlive the task
};

}  // namespace engine

#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/VeySystem.h"
#include "engine/TypeName.h"
#include "framework/Log.h"

// The registry of game systems, one per type.
class SystemGroup {
public:
    // Stores the system and runs its Init; a second system of a registered type is
    // refused with an error line and never initialised.
    template <class T>
    void RegisterSystem(std::unique_ptr<T> system) {
        const std::type_index key(typeid(T));
        if (_typeToSystem.count(key)) {
            Tessel::Log::Error("System already registered: " + engine::TypeName<T>());
            return;
        }
        T* raw = system.get();
        _typeToSystem.emplace(key, std::move(system));
        _quick.push_back({typeid(T).name(), raw});
        raw->Init();
    }
    template <class T>
    void UnregisterSystem() {
        auto it = _typeToSystem.find(std::type_index(typeid(T)));
        if (it == _typeToSystem.end()) return;
        it->second->Destroy();
        std::erase_if(_quick, [&](const Quick& q) { return q.system == it->second.get(); });
        _typeToSystem.erase(it);
    }
    // Asking for a type that was never registered is a programming error.
    template <class T>
    T& GetSystem() const {
        // Battle code asks tens of thousands of times a frame; hashing the type's name
        // cost more than the work asked for. Same name pointer, same type.
        const char* name = typeid(T).name();
        for (const Quick& q : _quick) {
            if (q.name == name) return static_cast<T&>(*q.system);
        }
        auto it = _typeToSystem.find(std::type_index(typeid(T)));
        if (it == _typeToSystem.end())
            throw std::out_of_range("System not registered: " + engine::TypeName<T>());
        return static_cast<T&>(*it->second);
    }
    template <class T>
    bool HasSystem() const {
        return _typeToSystem.count(std::type_index(typeid(T))) != 0;
    }
    std::size_t Count() const { return _typeToSystem.size(); }

private:
    struct Quick {
        const char* name;  // typeid(T).name() as registered
        VeySystem* system;
    };
    std::unordered_map<std::type_index, std::unique_ptr<VeySystem>> _typeToSystem;
    std::vector<Quick> _quick;  // the same systems, looked up by name pointer
};

// One game system as the root makes, registers and unregisters it. The systems live
// in the layers above the root, so the program hands it a list of these.
struct GameSystemEntry {
    std::function<void(SystemGroup&)> registerSystem;
    std::function<void(SystemGroup&)> unregisterSystem;  // empty: stays for the whole run

    // A new T, given to `configure` (its events may be hooked up there) and then registered.
    template <class T>
    static GameSystemEntry Of(std::function<void(T&)> configure = nullptr) {
        return {[configure](SystemGroup& group) {
                    auto system = std::make_unique<T>();
                    if (configure) configure(*system);
                    group.RegisterSystem(std::move(system));
                },
                [](SystemGroup& group) { group.UnregisterSystem<T>(); }};
    }
};

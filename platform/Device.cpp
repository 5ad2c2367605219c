#include "platform/Device.h"

#include <cstdio>

#include "engine/Engine.h"

namespace platform {

std::string Device::UniqueIdentifier() {
    static constexpr const char* kKey = "Device_UniqueIdentifier";
    auto& eng = engine::Engine::Get();
    if (auto stored = eng.settings().GetString(kKey); stored && !stored->empty()) return *stored;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", eng.random().NextU32());
        id += part;
    }
    eng.settings().SetString(kKey, id);
    return id;
}

}  // namespace platform

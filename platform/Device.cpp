/*
 * Answers questions about the device: a persistent random identifier kept in the engine's
 * settings, and network reachability, taken from a simulated value or from the system's interface
 * list.
 */
#include "platform/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdio>

#include "engine/Engine.h"

namespace platform {

std::string Device::UniqueIdentifier() {
    static constexpr const char* kKey = "Device_UniqueIdentifier";
    auto& eng = engine::Engine::Get();
    if (auto stored = eng.settings().GetString(kKey); stored && !stored->empty()) return *stored;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        // Eight digits and the terminating zero; four such parts make the 32 digits.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", eng.random().NextU32());
        id += part;
    }
    eng.settings().SetString(kKey, id);
    return id;
}

namespace {
std::optional<NetworkReachability>& Simulated() {
    static std::optional<NetworkReachability> simulated;
    return simulated;
}
}  // namespace

NetworkReachability Device::InternetReachability() {
    // A simulated answer wins until it is set back to nullopt.
    if (Simulated()) return *Simulated();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork
              : NetworkReachability::NotReachable;
}

void Device::SetSimulatedReachability(std::optional<NetworkReachability> reachability) {
    Simulated() = reachability;
}

}  // namespace platform

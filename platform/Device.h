#pragma once
#include <optional>
#include <string>

namespace platform {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// What the phone would tell about itself.
class Device {
public:
    // 32 hexadecimal digits, made once per installation and kept in the stored
    // settings under "Device_UniqueIdentifier".
    static std::string UniqueIdentifier();
    // The simulated answer when one is set (tests, headless runs, --no-network), else
    // a local area network while any interface other than loopback is up with an address.
    static NetworkReachability InternetReachability();
    static void SetSimulatedReachability(std::optional<NetworkReachability> reachability);
};

}  // namespace platform

#pragma once
#include <string>

namespace platform {

// What the phone would tell about itself.
class Device {
public:
    // 32 hexadecimal digits, made once per installation and kept in the stored
    // settings under "Device_UniqueIdentifier".
    static std::string UniqueIdentifier();
};

}  // namespace platform

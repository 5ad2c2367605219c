#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// SHA-256 (FIPS 180-4) of a short text. Our own, so that hashing the device's id does not
// start OpenSSL, whose first call reads its configuration and registers every algorithm:
// most of a headless run's start-up.
using Sha256Digest = std::array<std::uint8_t, 32>;
Sha256Digest Sha256(std::string_view bytes);

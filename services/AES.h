#pragma once
#include <optional>
#include <string>
#include <string_view>

// The cipher of the account server's envelope: AES-256 in ECB mode with PKCS#7 padding
// and no IV, the ciphertext carried as standard Base64. ECB is kept because it is the
// wire format the server and every shipped client speak; it hides nothing about repeated
// blocks, so what protects the traffic in a deployment is TLS in front of the server.
class AES {
public:
    static constexpr std::size_t KeyLength = 32;

    // The shared key of this process; set from the key file or setting, never from code.
    static void SetKey(std::string value);
    static const std::string& Key();

    // Absent for an empty text; Base64 of the ciphertext otherwise.
    static std::optional<std::string> Encode(std::string_view text);
    // Absent for an empty input, bad Base64, a bad final block or text that is not UTF-8.
    static std::optional<std::string> Decode(std::string_view base64);

    // The same under an explicit key (the server holds its own).
    static std::optional<std::string> Encode(std::string_view text, std::string_view key);
    static std::optional<std::string> Decode(std::string_view base64, std::string_view key);

    // A key is exactly 32 printable ASCII characters.
    static bool IsValidKey(std::string_view key);
    // A fresh random key of 32 letters and digits, from the system's generator.
    static std::string MakeRandomKey();
};

namespace base64 {
std::string Encode(std::string_view bytes);
std::optional<std::string> Decode(std::string_view text);  // absent on any bad character or length
}  // namespace base64

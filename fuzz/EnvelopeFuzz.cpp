// The envelope and its cipher: an answer body opened as the client opens it, and the
// input taken as Base64, as ciphertext and as a payload. What is sealed must open to
// the same bytes; what is refused is refused without harm.
#include <cstdlib>

#include "FuzzSupport.h"
#include "services/AES.h"
#include "services/NetworkManager.h"

namespace {
const std::string Key = "0123456789abcdefghijklmnopqrstuv";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AES::SetKey(Key);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::Text(data, size);
    NetworkManager::OpenEnvelope(text);
    // (A block of nothing but padding opens to no text, which Encode does not seal.)
    if (auto plain = AES::Decode(text, Key); plain && !plain->empty()) {
        const auto again = AES::Encode(*plain, Key);
        if (!again || AES::Decode(*again, Key) != plain) std::abort();
    }
    if (base64::Decode(base64::Encode(text)) != text) std::abort();
    if (auto sealed = AES::Encode(text, Key)) {
        // Decode refuses text that is not UTF-8; anything else comes back whole.
        const auto opened = AES::Decode(*sealed, Key);
        if (opened && *opened != text) std::abort();
        const auto viaEnvelope =
            NetworkManager::OpenEnvelope(R"({"success":true,"data":")" + *sealed + R"("})");
        if (viaEnvelope != opened) std::abort();
    }
    return 0;
}

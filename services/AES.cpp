/*
 * Encrypts and decrypts text with AES-256-ECB and carries the ciphertext as Base64. Encoding runs
 * the cipher first and then Base64, while decoding undoes them in the reverse order and ends with
 * a UTF-8 check. The overloads without a key use one process-wide string, which has to be set
 * before they can succeed. Failures come back as an empty optional, with a line on stderr unless
 * the input was simply empty; only key generation throws.
 */
#include "services/AES.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {
// A function-local static is built on first use, so other static initializers can call this
// without depending on initialization order.
std::string& SharedKey() {
    static std::string key;
    return key;
}

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives a character's index in Alphabet, so 'a' is 26 and '/' is 63. The -1 covers '=' too, which
// leaves padding for the caller to handle before it gets here.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Walks the text one sequence at a time: the high bits of the lead byte give the number of
// continuation bytes, and each of those must start with the bits 10. An empty string passes.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The value 4 marks a byte that cannot start a sequence. For example, 0xC3 shifted right
        // by 5 is 6, so one more byte must follow.
        const std::size_t extra = c < 0x80           ? 0
                                  : (c >> 5) == 0x6  ? 1
                                  : (c >> 4) == 0xE  ? 2
                                  : (c >> 3) == 0x1E ? 3
                                                     : 4;
        // The last continuation byte sits at i + extra, so that index must lie inside the text; a
        // sequence cut off at the end fails here.
        if (extra == 4 || i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        }
        i += extra + 1;
    }
    return true;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Does both directions, since OpenSSL's EVP_Cipher calls take the direction as a flag. A key that
// is not exactly KeyLength bytes is refused first, because OpenSSL reads 32 bytes from the pointer
// without knowing the string's length.
std::optional<std::string> Run(std::string_view input, std::string_view key, bool encrypt) {
    if (key.size() != AES::KeyLength) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so 16 bytes of text become 32 of ciphertext. The spare 32 bytes
    // leave room for that extra block, and the final resize trims what was not written.
    std::string out(input.size() + 32, '\0');
    int written = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // When decrypting, this step checks and strips the padding, so a wrong key or a damaged last
    // block usually fails here.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}
}  // namespace

namespace base64 {
// Packs three bytes into 24 bits and emits four 6-bit indexes: "Man" is 0x4D616E, which gives 19,
// 22, 5, 46 and so "TWFu".
std::string Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += Alphabet[v >> 18 & 63];
        out += Alphabet[v >> 12 & 63];
        out += Alphabet[v >> 6 & 63];
        out += Alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left over, and the missing low bits are zero. A lone "M" gives 19
        // and 16, hence "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += Alphabet[v >> 18 & 63];
        out += Alphabet[v >> 12 & 63];
        out += rest == 2 ? Alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Padding is accepted only in the last group, and there only in its third and fourth
        // places.
        const bool last = i + 4 == text.size();
        int s[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            if (c == '=' && last && k >= 2) {
                s[k] = 0;
                ++pad;
                continue;
            }
            // Once a '=' has been seen, nothing but '=' may follow, so "TQ=A" is refused.
            if (pad > 0) return std::nullopt;
            s[k] = Sextet(c);
            if (s[k] < 0) return std::nullopt;
        }
        const unsigned v = static_cast<unsigned>(s[0] << 18 | s[1] << 12 | s[2] << 6 | s[3]);
        out += static_cast<char>(v >> 16 & 0xFF);
        // Each '=' stands for one byte less: "TQ==" has pad 2 and yields just "M".
        if (pad < 2) out += static_cast<char>(v >> 8 & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}
}  // namespace base64

// Stores the key as given. A wrong length shows up later, when Run refuses it.
void AES::SetKey(std::string value) {
    SharedKey() = std::move(value);
}

const std::string& AES::Key() {
    return SharedKey();
}

std::optional<std::string> AES::Encode(std::string_view text) {
    return Encode(text, SharedKey());
}

std::optional<std::string> AES::Decode(std::string_view base64) {
    return Decode(base64, SharedKey());
}

std::optional<std::string> AES::Encode(std::string_view text, std::string_view key) {
    if (text.empty()) return std::nullopt;
    auto cipher = Run(text, key, true);
    if (!cipher) {
        std::fputs("AES: encryption failed\n", stderr);
        return std::nullopt;
    }
    return base64::Encode(*cipher);
}

std::optional<std::string> AES::Decode(std::string_view text, std::string_view key) {
    if (text.empty()) return std::nullopt;
    const auto bytes = base64::Decode(text);
    if (!bytes) {
        std::fputs("AES: the data is not Base64\n", stderr);
        return std::nullopt;
    }
    auto plain = Run(*bytes, key, false);
    if (!plain) {
        std::fputs("AES: the data does not decrypt under this key\n", stderr);
        return std::nullopt;
    }
    // A wrong key can leave padding that looks valid by chance, so the bytes must also read as
    // text before they are returned.
    if (!IsUtf8(*plain)) {
        std::fputs("AES: the decrypted data is not UTF-8\n", stderr);
        return std::nullopt;
    }
    return plain;
}

bool AES::IsValidKey(std::string_view key) {
    if (key.size() != KeyLength) return false;
    for (const char c : key) {
        // The range leaves out the space and control characters. Bytes from 0x80 up fail one bound
        // or the other, whether char is signed or not.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

std::string AES::MakeRandomKey() {
    constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string key;
    while (key.size() < KeyLength) {
        unsigned char b[64];
        if (RAND_bytes(b, sizeof b) != 1)
            throw std::runtime_error("the system's random generator failed");
        // 62 letters: bytes past 247 would favour the first ones, so they are drawn again.
        for (const unsigned char v : b) {
            // 248 is 4 × 62, so each letter matches exactly four byte values. A batch may yield
            // fewer than 32 usable bytes, in which case the outer loop draws another.
            if (v < 248 && key.size() < KeyLength) key += Letters[v % 62];
        }
    }
    return key;
}

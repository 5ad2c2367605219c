/*
 * Checks the SHA-256 function against known digests and then against OpenSSL over a run of
 * lengths. Digests are compared as hex text, so a failure prints something readable.
 */
#include "services/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

// Writes the high half of each byte first: 0xba gives 11 and 10, hence "ba".
std::string Hex(const Sha256Digest& d) {
    static const char Digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : d) {
        out += Digits[b >> 4];
        out += Digits[b & 15];
    }
    return out;
}

// The standard's own examples, the empty text among them.
TEST(Sha256Test, MatchesTheStandardsExamples) {
    // The 56-character text fills one block too far for the padding, which needs nine more bytes,
    // and so forces a second block. The million letters make exactly 15625 blocks.
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(Sha256(c.text)), c.digest) << c.text.size();
}

// Every length around the block and padding edges (55, 56, 63, 64, 119, 120 ...) agrees
// with OpenSSL's, with bytes of every value.
TEST(Sha256Test, AgreesWithOpenSslAtEveryLengthUpToThreeBlocks) {
    std::string text;
    for (int length = 0; length <= 200; ++length) {
        Sha256Digest expected{};
        unsigned int size = 0;
        ASSERT_EQ(
            EVP_Digest(text.data(), text.size(), expected.data(), &size, EVP_sha256(), nullptr), 1);
        ASSERT_EQ(size, 32u);
        EXPECT_EQ(Hex(Sha256(text)), Hex(expected)) << "length " << length;
        // Appended after the check, so text has exactly length bytes at the top of the loop,
        // starting with none. As 151 is odd, the values 7, 158, 53 and so on do not repeat within
        // 256 steps.
        text += static_cast<char>((length * 151 + 7) & 0xff);
    }
}

}  // namespace

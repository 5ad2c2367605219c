/*
 * Pins the Base64 and AES helpers from three sides: fixed vectors settle the exact bytes, round
 * trips show that Decode undoes Encode, and refused input must come back as an empty optional.
 * Cipher text is carried as Base64, so a case that needs the raw blocks sends it through
 * base64::Decode first.
 */
#include "services/AES.h"

#include <gtest/gtest.h>

namespace {
// Exactly 32 characters: ten digits, ten small letters, ten capitals and two signs.
const std::string Key = "0123456789abcdefghijABCDEFGHIJ!?";

// Known answers from the standard's test vectors, so the cipher speaks what any
// AES-256-ECB peer speaks, not merely what this file decodes.
TEST(Base64Test, EncodesAndRefusesLikeTheStandard) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(base64::Encode(c.plain), c.encoded);
        EXPECT_EQ(base64::Decode(c.encoded), std::string(c.plain));
    }
    // In turn: length not a multiple of four, too much padding, padding in the middle, a character
    // outside the alphabet, padding in front, and a space.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9*", "=Zm9", "Zm 9"}) {
        EXPECT_FALSE(base64::Decode(bad)) << bad;
    }
}

TEST(AESTest, MatchesTheStandardVectorAndPadsAFullBlock) {
    // FIPS-197 C.3: key 00..1f, plaintext 00112233..ff; PKCS#7 then adds one whole block.
    std::string key;
    for (int i = 0; i < 32; ++i) key += static_cast<char>(i);
    std::string plain;
    for (int i = 0; i < 16; ++i) plain += static_cast<char>(i * 0x11);
    const auto cipher = AES::Encode(plain, key);
    ASSERT_TRUE(cipher);
    const auto bytes = base64::Decode(*cipher);
    ASSERT_TRUE(bytes);
    // The 16 bytes of text already fill one block, so the padding needs a second one: 16 + 16 =
    // 32.
    ASSERT_EQ(bytes->size(), 32u);
    const unsigned char expected[16] = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                        0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};
    EXPECT_EQ(bytes->substr(0, 16), std::string(reinterpret_cast<const char*>(expected), 16));
}

TEST(AESTest, RoundTripsAndGivesNothingForWhatCannotBeRead) {
    for (const std::string& text : std::vector<std::string>{
             "{}", "exactly sixteen!", "ünïcödé 字 ✓", std::string(1000, 'x')}) {
        const auto cipher = AES::Encode(text, Key);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(AES::Decode(*cipher, Key), text);
    }
    EXPECT_FALSE(AES::Encode("", Key));
    EXPECT_FALSE(AES::Decode("", Key));
    const std::string other = "ZYXWVUTSRQPONMLKJIHGFEDCBA987654";
    const auto cipher = AES::Encode(R"({"device_id":"a"})", Key);
    ASSERT_TRUE(cipher);
    // Not EXPECT_FALSE: a wrong key can by chance leave bytes that end in valid padding, and then
    // some garbage text is returned.
    EXPECT_NE(AES::Decode(*cipher, other), R"({"device_id":"a"})");
    EXPECT_FALSE(AES::Decode("not base64!", Key));
    EXPECT_FALSE(AES::Decode("AAAA", Key));  // three bytes: not a whole block
    EXPECT_FALSE(AES::Encode("text", "short key"));
}

TEST(AESTest, RandomKeysAreValidAndDiffer) {
    const std::string a = AES::MakeRandomKey();
    const std::string b = AES::MakeRandomKey();
    EXPECT_TRUE(AES::IsValidKey(a));
    EXPECT_NE(a, b);
    EXPECT_FALSE(AES::IsValidKey("short"));
    // The length is right, 31 + 1 = 32, so the newline itself must cause the refusal.
    EXPECT_FALSE(AES::IsValidKey(std::string(31, 'a') + "\n"));
    EXPECT_TRUE(AES::IsValidKey(Key));
}
}  // namespace

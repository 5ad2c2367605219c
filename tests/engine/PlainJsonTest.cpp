#include "engine/PlainJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BuildInfo.h"
#include "engine/FileIO.h"

namespace {

using nlohmann::json;

// Equal as values and as number types: 1, 1u and 1.0 are three different readings.
bool Same(const json& a, const json& b, std::string& where) {
    if (a.type() != b.type()) {
        where += ": " + std::string(a.type_name()) + " against " + b.type_name() + " (" + a.dump() +
                 ", " + b.dump() + ")";
        return false;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) {
            where +=
                ": " + std::to_string(a.size()) + " members against " + std::to_string(b.size());
            return false;
        }
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) {
                where += ": key " + ia.key() + " against " + ib.key();
                return false;
            }
            std::string inner = where + "." + ia.key();
            if (!Same(*ia, *ib, inner)) {
                where = inner;
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) {
            where += ": " + std::to_string(a.size()) + " items against " + std::to_string(b.size());
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::string inner = where + "[" + std::to_string(i) + "]";
            if (!Same(a[i], b[i], inner)) {
                where = inner;
                return false;
            }
        }
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        if (x == y && std::signbit(x) == std::signbit(y)) return true;
        where += ": " + a.dump() + " against " + b.dump();
        return false;
    }
    if (a != b) {
        where += ": " + a.dump() + " against " + b.dump();
        return false;
    }
    return true;
}

// What the quick reader gives must be what the library gives; where it gives nothing,
// the library is asked, so only a wrong value is a fault. Returns what went wrong.
std::string Disagreement(const std::string& text) {
    const auto quick = engine::ParsePlainJson(text);
    const json full = json::parse(text, nullptr, false);
    if (!quick) return {};
    if (full.is_discarded()) return "read " + quick->dump() + " where the library refuses";
    std::string where = "$";
    return Same(*quick, full, where) ? std::string() : where;
}

// Every JSON file shipped in the assets takes the quick way and reads as the library
// reads it.
TEST(PlainJsonTest, EveryShippedAssetReadsAsTheLibraryReadsIt) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(LINEHOLDS_SOURCE_ASSETS)) {
        if (entry.path().extension() != ".json") continue;
        const auto text = engine::ReadWholeFile(entry.path());
        ASSERT_TRUE(text) << entry.path();
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(engine::ParsePlainJson(*text)) << "left to the slow reader";
        EXPECT_EQ(Disagreement(*text), "");
        ++files;
    }
    EXPECT_GT(files, 100) << "the levels and the configurations";
}

TEST(PlainJsonTest, ReadsWhatItKnowsExactlyAndLeavesTheRestToTheLibrary) {
    struct Case {
        std::string text;
        bool quick;  // read here, not by the library
    };
    const Case cases[] = {
        // numbers: unsigned without a sign, signed with one, float past 64 bits
        {"0", true},
        {"-0", true},
        {"-0.0", true},
        {"18446744073709551615", true},
        {"18446744073709551616", true},
        {"-9223372036854775808", true},
        {"-9223372036854775809", true},
        {"[1.5e-3, 1E+2, 2e5, 0.1, 1.7976931348623157e308, 4.9e-324, 123456789012345678901]", true},
        {"1e400", false},
        {"-1e400", false},
        {"01", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"1e", false},
        {"-", false},
        {"0x10", false},
        // strings: the short escapes here, \u, control characters and UTF-8 there
        {R"(["a\"b\\c\/d\b\f\n\r\t", ""])", true},
        {R"("\u00e9")", false},
        {"\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x99\x82 \xed\x9f\xbf \xf4\x8f\xbf\xbf\x7f\"", true},
        {"\"\xc0\x80\"", false},          // overlong
        {"\"\xe0\x9f\xbf\"", false},      // overlong
        {"\"\xed\xa0\x80\"", false},      // a surrogate
        {"\"\xf4\x90\x80\x80\"", false},  // past U+10FFFF
        {"\"\xf5\x80\x80\x80\"", false},
        {"\"\xc3\"", false},  // cut short
        {"\"\xe4\xb8\"", false},
        {"\"\x80\"", false},  // a lone continuation byte
        {"\"tab\there\"", false},
        {R"("\x")", false},
        {"\"open", false},
        // structure
        {" \t\r\n{ \"a\" : [ ] , \"b\" : { } , \"c\" : [ null , true , false ] } \n", true},
        {R"({"a": 1, "a": [2], "b": 0, "a": "last"})", true},
        {"[]", true},
        {"{}", true},
        {"", false},
        {"   ", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{1: 2}", false},
        {"[1] [2]", false},
        {"[1] x", false},
        {"tru", false},
        {"nulls", false},
        {"\xef\xbb\xbf{}", false},
        {"{} // note", false},
        {std::string("[1,\0 2]", 7), false},
        {std::string(150, '[') + std::string(150, ']'), true},
        {std::string(300, '[') + std::string(300, ']'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(engine::ParsePlainJson(c.text).has_value(), c.quick);
        EXPECT_EQ(Disagreement(c.text), "");
    }
    // The kinds the library gives, as it gives them.
    const auto numbers = engine::ParsePlainJson("[7, -7, 7.0, -0, 18446744073709551616]");
    ASSERT_TRUE(numbers);
    EXPECT_TRUE((*numbers)[0].is_number_unsigned());
    EXPECT_TRUE((*numbers)[1].is_number_integer() && !(*numbers)[1].is_number_unsigned());
    EXPECT_TRUE((*numbers)[2].is_number_float());
    EXPECT_TRUE((*numbers)[3].is_number_integer() && !(*numbers)[3].is_number_unsigned());
    EXPECT_TRUE((*numbers)[4].is_number_float());
    EXPECT_EQ(engine::ParsePlainJson(R"({"a": 1, "a": "last"})")->at("a"), "last");
}

// Damaged copies of a level: cut short anywhere, or one byte dropped, doubled or changed
// to a character that matters to the grammar. Either reader may refuse; they never read
// different values.
TEST(PlainJsonTest, DamagedTextIsNeverReadDifferently) {
    const auto level =
        engine::ReadWholeFile(std::filesystem::path(LINEHOLDS_SOURCE_ASSETS) / "Level" / "7.json");
    ASSERT_TRUE(level);
    const std::string& text = *level;
    for (std::size_t n = 0; n <= text.size(); ++n)
        ASSERT_EQ(Disagreement(text.substr(0, n)), "") << "cut at " << n;
    const std::string marks = "{}[],:\"\\-+.eE0123456789 \nntfu\x80";
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = text;
        const std::size_t at = next() % damaged.size();
        switch (next() % 3) {
            case 0:
                damaged.erase(at, 1);
                break;
            case 1:
                damaged.insert(at, 1, damaged[at]);
                break;
            default:
                damaged[at] = marks[next() % marks.size()];
        }
        ASSERT_EQ(Disagreement(damaged), "") << damaged;
    }
}

}  // namespace

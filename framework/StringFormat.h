#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// Composite formatting with numbered holes, the way the game's texts are written:
// "{0}", "{1:D2}", "{0:F1}", "{0:N0}"; "{{" and "}}" are literal braces.
class FormatArg {
public:
    using Value = std::variant<std::int64_t, double, std::string, bool>;
    FormatArg(bool v) : _v(v) {}  // NOLINT: implicit conversions are the point
    FormatArg(const char* v) : _v(std::string(v ? v : "")) {}  // NOLINT
    FormatArg(std::string v) : _v(std::move(v)) {}             // NOLINT
    FormatArg(std::string_view v) : _v(std::string(v)) {}      // NOLINT
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v) : _v(static_cast<std::int64_t>(v)) {}  // NOLINT
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FormatArg(T v) : _v(static_cast<double>(v)), _isFloat(std::is_same_v<T, float>) {}  // NOLINT
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : _v(static_cast<std::int64_t>(v)) {}  // NOLINT

    // The text with an optional format spec ("D2", "F1", "N0", "0.0").
    std::string ToString(std::string_view spec = {}) const;

private:
    Value _v;
    bool _isFloat = false;
};

std::string FormatWith(std::string_view format, const std::vector<FormatArg>& args);
// The same into `out`, which is emptied first and keeps its room.
void FormatInto(std::string& out, std::string_view format, const std::vector<FormatArg>& args);

template <class... Args>
std::string StringFormat(std::string_view format, const Args&... args) {
    return FormatWith(format, std::vector<FormatArg>{FormatArg(args)...});
}

// Shortest text that reads back as the same number, without a trailing ".0"
// ("1.5", "2", "0.1"), as numbers print in the game's logs.
std::string NumberToString(double v, bool isFloat = false);

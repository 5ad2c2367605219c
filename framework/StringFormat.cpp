/*
 * Fills numbered holes such as {0} or {1:F2} in a text with typed arguments. FormatInto scans the
 * text once and hands each hole's spec to FormatArg::ToString, which picks a layout by the first
 * letter of the spec and falls back to NumberToString for plain floating-point values. Malformed
 * input does not stop the formatting: unknown holes are copied through and unknown specs give the
 * plain value.
 */
#include "framework/StringFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

std::string NumberToString(double v, bool isFloat) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::to_chars_result r = isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                                     : std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // The shortest form may be scientific, so it is printed again in fixed notation and trimmed:
    // the double 0.00001 gives "1e-05", then "0.000010000000000", then "0.00001". Values too small
    // for the 15 (or 7) decimals end as "0" or "-0".
    if (s.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.*f", isFloat ? 7 : 15, v);
        s = buf;
        // Only zeros after a decimal point may go; those of a whole number are part of its value.
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
        }
    }
    return s;
}

namespace {
// Expects plain fixed notation and leaves the sign and decimals alone. A comma follows a digit
// when a multiple of three digits remains before the point: "-1234567.50" becomes "-1,234,567.50".
std::string GroupThousands(const std::string& digits) {
    const std::size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    const std::size_t dot = digits.find('.');
    const std::size_t end = dot == std::string::npos ? digits.size() : dot;
    std::string out = digits.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        out.push_back(digits[i]);
        const std::size_t left = end - i - 1;
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    out += digits.substr(end);
    return out;
}

// Reads the number after the spec's letter: "F3" gives 3, while "F" and "Fx" give the fallback.
int SpecPrecision(std::string_view spec, int fallback) {
    if (spec.size() <= 1) return fallback;
    int p = 0;
    for (char c : spec.substr(1)) {
        if (c < '0' || c > '9') return fallback;
        p = p * 10 + (c - '0');
    }
    return p;
}
}  // namespace

std::string FormatArg::ToString(std::string_view spec) const {
    if (auto* s = std::get_if<std::string>(&_v)) return *s;
    if (auto* b = std::get_if<bool>(&_v)) return *b ? "True" : "False";
    const bool isInt = std::holds_alternative<std::int64_t>(_v);
    const double d = isInt ? static_cast<double>(std::get<std::int64_t>(_v)) : std::get<double>(_v);
    // Without a spec, integers print from the 64-bit value itself, since a double cannot hold each
    // one above 2^53 exactly.
    if (spec.empty())
        return isInt ? std::to_string(std::get<std::int64_t>(_v)) : NumberToString(d, _isFloat);
    const char kind = static_cast<char>(spec[0] & ~0x20);  // upper case
    char buf[64];
    if (kind == 'D' && isInt) {
        std::int64_t v = std::get<std::int64_t>(_v);
        // The width counts digits without the sign, so -42 with "D5" gives "-00042". The cap of 32
        // keeps the padding within buf.
        int width = std::min(SpecPrecision(spec, 0), 32);
        std::snprintf(buf, sizeof buf, "%s%0*lld", v < 0 ? "-" : "", width,
                      static_cast<long long>(v < 0 ? -v : v));
        return buf;
    }
    if (kind == 'F') {
        std::snprintf(buf, sizeof buf, "%.*f", SpecPrecision(spec, 2), d);
        return buf;
    }
    if (kind == 'N') {
        std::snprintf(buf, sizeof buf, "%.*f", SpecPrecision(spec, 2), d);
        return GroupThousands(buf);
    }
    if (kind == 'P') {
        // The value is a fraction: 0.256 with "P1" gives "25.6 %".
        std::snprintf(buf, sizeof buf, "%.*f %%", SpecPrecision(spec, 2), d * 100.0);
        return buf;
    }
    // Custom pattern like "0.0" or "0.00": count the decimals.
    std::size_t dot = spec.find('.');
    // Tests the raw character, because the case folding above changes '0' and '#'. "0.00" has two
    // characters after the dot, so 3.14159 gives "3.14"; a pattern without a dot rounds to a whole
    // number.
    if (spec[0] == '0' || spec[0] == '#') {
        int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(spec.size() - dot - 1);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, d);
        return buf;
    }
    // Unknown letters end here, and so does "D" on a value that is not an integer.
    return isInt ? std::to_string(std::get<std::int64_t>(_v)) : NumberToString(d, _isFloat);
}

std::string FormatWith(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    FormatInto(out, format, args);
    return out;
}

void FormatInto(std::string& out, std::string_view format, const std::vector<FormatArg>& args) {
    // The old content is dropped first, so format must not be a view into out.
    out.clear();
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out.push_back('{');
                ++i;
                continue;
            }
            std::size_t close = format.find('}', i);
            if (close == std::string_view::npos) {
                // A brace that is never closed is kept as text together with all that follows.
                out.append(format.substr(i));
                break;
            }
            // For "{0:F1}" the inner part is "0:F1", which splits into index 0 and spec "F1". The
            // first '}' ends the hole, so a spec cannot contain one.
            std::string_view inner = format.substr(i + 1, close - i - 1);
            std::string_view spec;
            if (std::size_t colon = inner.find(':'); colon != std::string_view::npos) {
                spec = inner.substr(colon + 1);
                inner = inner.substr(0, colon);
            }
            std::size_t index = 0;
            bool ok = !inner.empty();
            for (char d : inner) {
                if (d < '0' || d > '9') {
                    ok = false;
                    break;
                }
                index = index * 10 + static_cast<std::size_t>(d - '0');
            }
            // With two arguments, "{2}" and "{name}" both fail this test.
            if (ok && index < args.size()) {
                out += args[index].ToString(spec);
            } else {
                out.append(format.substr(i, close - i + 1));  // leave unknown holes visible
            }
            // The loop's own increment then steps past the closing brace.
            i = close;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            ++i;
        } else {
            // A single '}' outside a hole is also copied as it is.
            out.push_back(c);
        }
    }
}

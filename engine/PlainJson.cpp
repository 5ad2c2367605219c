/*
 * Reads JSON text in one pass and gives up with nothing at the first thing it does not handle.
 * ParsePlainJson makes a reader and calls Document, which reads one value; Value picks the method
 * by the first byte, and Object and Array call Value again for what they hold. All of them share
 * _at, which only moves forward, so after a false the position and the output are half done and
 * the whole attempt has to be dropped.
 */
#include "engine/PlainJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

namespace {

class PlainJsonReader {
public:
    explicit PlainJsonReader(std::string_view text)
        : _at(text.data()), _end(text.data() + text.size()) {}

    // False when the text is not plain JSON or not JSON at all.
    bool Document(nlohmann::json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        // Anything but whitespace after the value fails the text, so "1 2" gives nothing instead
        // of 1.
        return _at == _end;
    }

private:
    // Deeper than this goes to the library's reader, which keeps its own stack.
    static constexpr int MaxDepth = 200;

    void SkipSpace() {
        while (_at != _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) ++_at;
    }

    // _at must be on the value's first byte, so callers skip whitespace before the call. depth
    // counts the containers around the value: the outermost one is entered with 1, and one at 201
    // is refused.
    bool Value(nlohmann::json& out, int depth) {
        if (_at == _end) return false;
        switch (*_at) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                // Set before the word is checked. When Word fails, the false goes all the way up
                // and ParsePlainJson drops the output.
                out = true;
                return Word("true", 4);
            case 'f':
                out = false;
                return Word("false", 5);
            case 'n':
                out = nullptr;
                return Word("null", 4);
            default:
                return Number(out);
        }
    }

    // The length left is compared first, so the view does not run past _end. What follows the word
    // is not looked at: "truex" passes here and fails in the caller, which finds no comma, closing
    // bracket or end.
    bool Word(const char* word, std::size_t length) {
        if (static_cast<std::size_t>(_end - _at) < length ||
            std::string_view(_at, length) != std::string_view(word, length))
            return false;
        _at += length;
        return true;
    }

    bool Object(nlohmann::json& out, int depth) {
        if (depth > MaxDepth) return false;
        ++_at;  // {
        out = nlohmann::json::object();
        // The map inside out, so members go straight into it. out must not be given another value
        // while this reference is in use.
        auto& members = out.get_ref<nlohmann::json::object_t&>();
        SkipSpace();
        if (_at != _end && *_at == '}') {
            ++_at;
            return true;
        }
        while (true) {
            // Reached for the first member and after each comma, so {"a":1,} fails here: a brace
            // is not a quote.
            if (_at == _end || *_at != '"') return false;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (_at == _end || *_at != ':') return false;
            ++_at;
            SkipSpace();
            nlohmann::json value;
            // depth goes down unchanged, since Value adds the one for a nested container.
            if (!Value(value, depth)) return false;
            // As the library's reader does: a repeated key keeps the last value.
            members.insert_or_assign(std::move(key), std::move(value));
            SkipSpace();
            if (_at == _end) return false;
            if (*_at == '}') {
                ++_at;
                return true;
            }
            if (*_at != ',') return false;
            ++_at;
            SkipSpace();
        }
    }

    bool Array(nlohmann::json& out, int depth) {
        if (depth > MaxDepth) return false;
        ++_at;  // [
        out = nlohmann::json::array();
        auto& items = out.get_ref<nlohmann::json::array_t&>();
        SkipSpace();
        if (_at != _end && *_at == ']') {
            ++_at;
            return true;
        }
        while (true) {
            // The element is made first and filled in place. The reference from back() holds
            // during the call, because nested reading changes the element and not this list. For
            // [1,] Value meets the bracket, and Number refuses it.
            items.emplace_back();
            if (!Value(items.back(), depth)) return false;
            SkipSpace();
            if (_at == _end) return false;
            if (*_at == ']') {
                ++_at;
                return true;
            }
            if (*_at != ',') return false;
            ++_at;
            SkipSpace();
        }
    }

    // The length of the well-formed UTF-8 sequence at `p` that begins with a byte above
    // 127, or 0: the standard's table (no overlong forms, no surrogates, nothing past
    // U+10FFFF), which the library holds strings to as well.
    std::size_t Utf8Length(const char* p) const {
        // Gives 0 past the end, which no tail range accepts, so a sequence cut off by the end of
        // the text fails.
        auto byte = [&](std::size_t i) {
            return p + i < _end ? static_cast<unsigned char>(p[i]) : 0u;
        };
        // The bounds narrow the second byte where the first one needs it. E0 80 80 would spell
        // U+0000 in three bytes, so after E0 the range starts at A0; ED A0 80 would be the
        // surrogate U+D800, so after ED it ends at 9F.
        auto tail = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xbf) {
            const unsigned b = byte(i);
            return b >= lo && b <= hi;
        };
        const unsigned c = byte(0);
        if (c >= 0xc2 && c <= 0xdf) return tail(1) ? 2 : 0;
        if (c == 0xe0) return tail(1, 0xa0) && tail(2) ? 3 : 0;
        if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef) return tail(1) && tail(2) ? 3 : 0;
        if (c == 0xed) return tail(1, 0x80, 0x9f) && tail(2) ? 3 : 0;
        if (c == 0xf0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
        if (c >= 0xf1 && c <= 0xf3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
        if (c == 0xf4) return tail(1, 0x80, 0x8f) && tail(2) && tail(3) ? 4 : 0;
        return 0;
    }

    // Text, well-formed UTF-8 and the short escapes; a \u escape or a control character
    // is left to the library, which also words what is wrong with bad UTF-8.
    bool String(std::string& out) {
        ++_at;  // "
        // First byte not copied yet. Plain text is appended in one piece at the closing quote or
        // at an escape, not byte by byte.
        const char* run = _at;
        while (true) {
            if (_at == _end) return false;
            // Unsigned, or bytes above 127 would be negative where char is signed and be taken for
            // control characters below.
            const unsigned char c = static_cast<unsigned char>(*_at);
            if (c == '"') {
                out.append(run, _at);
                ++_at;
                return true;
            }
            if (c < 0x20) return false;
            if (c > 0x7f) {
                const std::size_t length = Utf8Length(_at);
                if (length == 0) return false;
                _at += length;
                continue;
            }
            if (c != '\\') {
                ++_at;
                continue;
            }
            out.append(run, _at);
            if (++_at == _end) return false;
            switch (*_at) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    return false;
            }
            // Restarts after the escape's letter, so neither the backslash nor the letter is
            // copied with the next run.
            run = ++_at;
        }
    }

    // The grammar's number; an integer is unsigned when it has no sign and signed when it
    // has one, a float when it does not fit either or has a fraction or an exponent. A
    // float out of range is the library's error to word.
    bool Number(nlohmann::json& out) {
        // The grammar is checked before from_chars is called, because from_chars alone accepts
        // forms JSON forbids, such as 01 or "1.".
        const char* start = _at;
        const char* p = _at;
        if (p != _end && *p == '-') ++p;
        if (p == _end) return false;
        if (*p == '0') {
            // No digit is taken after a leading zero, so 01 ends here as 0 and the left-over 1
            // fails in the caller.
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            while (p != _end && *p >= '0' && *p <= '9') ++p;
        } else {
            return false;
        }
        bool integer = true;
        if (p != _end && *p == '.') {
            integer = false;
            ++p;
            if (p == _end || *p < '0' || *p > '9') return false;
            while (p != _end && *p >= '0' && *p <= '9') ++p;
        }
        if (p != _end && (*p == 'e' || *p == 'E')) {
            integer = false;
            ++p;
            if (p != _end && (*p == '+' || *p == '-')) ++p;
            if (p == _end || *p < '0' || *p > '9') return false;
            while (p != _end && *p >= '0' && *p <= '9') ++p;
        }
        _at = p;
        if (integer) {
            // 18446744073709551615 still fits the unsigned type; one more is out of range and
            // falls through to the double below, as -9223372036854775809 does from the signed
            // side.
            if (*start == '-') {
                std::int64_t v = 0;
                const auto r = std::from_chars(start, p, v);
                if (r.ec == std::errc() && r.ptr == p) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                const auto r = std::from_chars(start, p, v);
                if (r.ec == std::errc() && r.ptr == p) {
                    out = v;
                    return true;
                }
            }
        }
        double v = 0;
        const auto r = std::from_chars(start, p, v);
        if (r.ec != std::errc() || r.ptr != p || !std::isfinite(v)) return false;
        out = v;
        return true;
    }

    // Both point into the caller's text, which must outlive the reader.
    const char* _at;
    const char* _end;
};

}  // namespace

// Strings are copied into the result, so the text is needed only during the call. Empty text gives
// nothing, as Value finds no first byte.
std::optional<nlohmann::json> ParsePlainJson(std::string_view text) {
    nlohmann::json out;
    PlainJsonReader reader(text);
    if (!reader.Document(out)) return std::nullopt;
    return out;
}

}  // namespace engine

/*
 * Converts records to and from JSON through the one Fields template each record supplies.
 * ConfigReader::Field looks up a name, lets Read parse into a copy, and assigns that copy only on
 * success; Read calls itself for list items and opens a nested reader for records inside records.
 * Failures go through Bad, which counts and logs them with a FieldPath. ConfigWriter offers the
 * same Field calls, so a single field list serves both directions, and range limits matter only
 * when reading.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/LogSink.h"
#include "engine/Math.h"

// Reads and writes configuration records as JSON objects with the records' own field
// names. A record lists its fields once, in a template member:
//
//     template <class IO> void Fields(IO& io) { io.Field("Open", Open); }
//
// Enumerations are stored as their integer values; an enum type is readable once
// `IsDefinedValue(E, int)` is declared beside it (found by argument lookup).

template <class T, class = void>
struct HasFields : std::false_type {};

// Declared early because HasFields below names a reference to it, for which an incomplete type is
// enough.
class ConfigReader;
// Chosen when calling Fields with a ConfigReader is well formed; otherwise substitution fails
// quietly and the false version above applies.
template <class T>
struct HasFields<T, std::void_t<decltype(std::declval<T&>().Fields(std::declval<ConfigReader&>()))>>
    : std::true_type {};

// Where a field sits, "actorBuildingDatas[2].sprites": a chain of the enclosing fields,
// spelled out only when a line is logged. Reading a large asset makes thousands of these,
// and nearly all of them are never shown.
class FieldPath {
public:
    FieldPath() = default;
    // Keeps only the address of the string, so the string must outlive the path and every path
    // chained below it.
    FieldPath(const std::string& text) : _text(&text) {}  // NOLINT: a plain path converts
    FieldPath(const char* text) : _name(text) {}          // NOLINT: so does a literal
    // The parent is held by pointer as well. This works because each path lives on the stack of a
    // call that encloses the reads below it; a stored child would outlast its parent.
    FieldPath(const FieldPath& parent, const char* name) : _parent(&parent), _name(name) {}
    FieldPath(const FieldPath& parent, std::size_t index)
        : _parent(&parent), _index(index), _isIndex(true) {}

    // Builds the text from the outermost field inwards by recursion. An index is attached without
    // a dot, and a name gets a dot only if something precedes it, so with an empty root "list", 2
    // and "id" give "list[2].id" rather than ".list[2].id".
    std::string Text() const {
        if (!_parent) return _text ? *_text : std::string(_name ? _name : "");
        std::string head = _parent->Text();
        if (_isIndex) return head + "[" + std::to_string(_index) + "]";
        return head.empty() ? std::string(_name) : head + "." + _name;
    }

private:
    const FieldPath* _parent = nullptr;
    const std::string* _text = nullptr;
    const char* _name = nullptr;
    std::size_t _index = 0;
    bool _isIndex = false;
};

// Fills fields from JSON. A field that is missing keeps its default; a field of the
// wrong type, or an enum value that is not defined, logs one line naming the file and
// the field and keeps its default.
class ConfigReader {
public:
    // The JSON object and the log are held by reference and must outlive the reader. The file and
    // path strings are its own copies, and _file and _path point at them, which relies on _ownFile
    // and _ownPath being declared before the members that refer to them.
    ConfigReader(const nlohmann::json& object, std::string file, engine::LogSink& log,
                 std::string path = {})
        : _obj(object),
          _ownFile(std::move(file)),
          _file(_ownFile),
          _log(log),
          _ownPath(std::move(path)),
          _path(_ownPath) {}
    // A copy's _file and _path would still refer to the strings inside the source reader, and
    // dangle once that one is gone.
    ConfigReader(const ConfigReader&) = delete;
    ConfigReader& operator=(const ConfigReader&) = delete;

    template <class T>
    void Field(const char* name, T& value) {
        if (!_obj.is_object()) return;
        auto it = _obj.find(name);
        if (it == _obj.end()) return;
        // Starts from the current value, not a blank one, so a nested record whose JSON leaves out
        // some fields keeps their present values. Working on a copy also means a read that fails
        // halfway leaves the target untouched.
        T parsed = value;
        if (Read(*it, parsed, FieldPath(_path, name))) value = std::move(parsed);
    }
    // As above, and the value (each coordinate of a vector) must lie in lo..hi; a
    // value outside logs one line naming the field and the range, and the default stays.
    template <class T, class B>
    void Field(const char* name, T& value, B lo, B hi) {
        if (!_obj.is_object()) return;
        auto it = _obj.find(name);
        if (it == _obj.end()) return;
        T parsed = value;
        const FieldPath where(_path, name);
        if (!Read(*it, parsed, where)) return;
        // Tested only after a successful read, so a field of the wrong type logs one line and not
        // two. Both limits are allowed values: with 0..3600, 3600 passes and 3601 is refused.
        if (!InRange(parsed, lo, hi)) {
            Bad(where, ShowValue(parsed) + " is outside " + ShowValue(lo) + ".." + ShowValue(hi));
            return;
        }
        value = std::move(parsed);
    }

    // Includes the errors of nested records, which Read adds once each of them is finished.
    int Errors() const { return _errors; }
    const std::string& File() const { return _file; }

    // Parses one JSON value according to the type of `out` and returns false after logging if it
    // does not fit. The order of the branches matters: bool also counts as an integral type, so it
    // must be handled before the integers.
    template <class T>
    bool Read(const nlohmann::json& j, T& out, const FieldPath& where) {
        using nlohmann::json;
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return Bad(where, "expected true or false");
            out = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            if (!j.is_number_integer()) return Bad(where, "expected an integer enumeration value");
            const long long v = j.get<long long>();
            // T{} only selects the right IsDefinedValue overload. The second comparison catches
            // values that change when narrowed: 4294967297 would become 1, which may well be a
            // defined value.
            if (!IsDefinedValue(T{}, static_cast<int>(v)) || v != static_cast<int>(v))
                return Bad(where, "unknown enumeration value " + std::to_string(v));
            out = static_cast<T>(v);
        } else if constexpr (std::is_integral_v<T>) {
            // Fractions are refused, not rounded: even 3.0 is a floating-point number in JSON
            // terms and fails here.
            if (!j.is_number_integer()) return Bad(where, "expected an integer");
            // Checked before narrowing: an id beyond 32 bits must not wrap into another id.
            const bool fits =
                j.is_number_unsigned()
                    ? j.get<std::uint64_t>() <=
                          static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                    : j.get<std::int64_t>() >=
                              static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                          (std::is_unsigned_v<T> ||
                           j.get<std::int64_t>() <=
                               static_cast<std::int64_t>(std::numeric_limits<T>::max()));
            if (!fits)
                return Bad(where, j.dump() + " does not fit: expected an integer from " +
                                      std::to_string(std::numeric_limits<T>::min()) + " to " +
                                      std::to_string(std::numeric_limits<T>::max()));
            out = j.get<T>();
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number()) return Bad(where, "expected a number");
            out = j.get<T>();
            // A number can be valid JSON and still too large for T, such as 1e300 for a float, so
            // the test is made on the converted value.
            if (!std::isfinite(out)) return Bad(where, "expected a finite number");
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) return Bad(where, "expected a string");
            out = j.get<std::string>();
        } else if constexpr (std::is_same_v<T, engine::Vec3> || std::is_same_v<T, engine::Vec2>) {
            constexpr std::size_t n = std::is_same_v<T, engine::Vec3> ? 3 : 2;
            if (j.is_object()) {
                // A coordinate missing from the object form becomes 0; it does not keep the
                // field's default.
                float c[3] = {0, 0, 0};
                const char* names[3] = {"x", "y", "z"};
                for (std::size_t i = 0; i < n; ++i) {
                    if (auto f = j.find(names[i]); f != j.end()) {
                        if (!f->is_number()) return Bad(where, "expected numbers x, y");
                        c[i] = f->get<float>();
                        if (!std::isfinite(c[i])) return Bad(where, "expected finite numbers");
                    }
                }
                SetVec(out, c);
            } else {
                // Two or three numbers are accepted for both vector types: [1, 2] read as a Vec3
                // gets z = 0, and [1, 2, 3] read as a Vec2 loses the 3, though that third number
                // must still be finite.
                if (!j.is_array() || j.size() < 2 || j.size() > 3)
                    return Bad(where, "expected [x, y, z]");
                float c[3] = {0, 0, 0};
                for (std::size_t i = 0; i < j.size() && i < 3; ++i) {
                    if (!j[i].is_number()) return Bad(where, "expected numbers in [x, y, z]");
                    c[i] = j[i].get<float>();
                    if (!std::isfinite(c[i])) return Bad(where, "expected finite numbers");
                }
                SetVec(out, c);
            }
        } else if constexpr (std::is_same_v<T, engine::Color>) {
            if (!j.is_array() || j.size() < 3) return Bad(where, "expected [r, g, b, a]");
            // Alpha stays 1 when only three parts are given; entries after the fourth are ignored.
            float c[4] = {1, 1, 1, 1};
            for (std::size_t i = 0; i < j.size() && i < 4; ++i) {
                if (!j[i].is_number()) return Bad(where, "expected numbers in [r, g, b, a]");
                c[i] = j[i].get<float>();
                // Written as a negated range test so that NaN, which fails every comparison, is
                // refused as well.
                if (!(c[i] >= 0 && c[i] <= 1))
                    return Bad(where, "expected parts of a colour from 0 to 1");
            }
            out = {c[0], c[1], c[2], c[3]};
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return Bad(where, "expected a list");
            // Begins empty, so a list in the file replaces the default list as a whole, and []
            // clears it.
            T list;
            for (std::size_t i = 0; i < j.size(); ++i) {
                typename T::value_type item{};
                // A bad item is left out and the rest are kept: three entries with a faulty second
                // one give a list of two. Positions in the list can therefore differ from those in
                // the file, while the logged index is the one in the file.
                if (Read(j[i], item, FieldPath(where, i))) list.push_back(std::move(item));
            }
            out = std::move(list);
        } else if constexpr (HasFields<T>::value) {
            if (!j.is_object()) return Bad(where, "expected an object");
            ConfigReader nested(j, *this, where);
            out.Fields(nested);
            // The nested reader counts for itself, so its total has to be carried over. Its errors
            // do not make this read fail: the record is still accepted, with its faulty fields
            // left at their former values.
            _errors += nested._errors;
        } else {
            // The condition depends on T, so it fires only when this branch is instantiated for an
            // unsupported type.
            static_assert(sizeof(T) == 0, "field type not readable from configuration");
        }
        return true;
    }

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};

    template <class T, class B>
    static bool InRange(const T& v, B lo, B hi) {
        if constexpr (std::is_same_v<T, engine::Vec3>) {
            return InRange(v.x, lo, hi) && InRange(v.y, lo, hi) && InRange(v.z, lo, hi);
        } else if constexpr (std::is_same_v<T, engine::Vec2>) {
            return InRange(v.x, lo, hi) && InRange(v.y, lo, hi);
        } else {
            // The value is compared in the type of the limits, so the limits should be given in a
            // type that can hold the field's values.
            return static_cast<B>(v) >= lo && static_cast<B>(v) <= hi;
        }
    }
    template <class T>
    static std::string ShowValue(const T& v) {
        if constexpr (std::is_same_v<T, engine::Vec3>) {
            return "(" + ShowValue(v.x) + ", " + ShowValue(v.y) + ", " + ShowValue(v.z) + ")";
        } else if constexpr (std::is_same_v<T, engine::Vec2>) {
            return "(" + ShowValue(v.x) + ", " + ShowValue(v.y) + ")";
        } else if constexpr (std::is_floating_point_v<T>) {
            // Six significant digits without trailing zeros: 0.5 is shown as 0.5, where
            // std::to_string would give 0.500000.
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
            return buf;
        } else {
            return std::to_string(v);
        }
    }
    static void SetVec(engine::Vec3& v, const float* c) { v = {c[0], c[1], c[2]}; }
    // Takes the same array as the Vec3 overload and ignores its third element, which lets Read
    // treat both types alike.
    static void SetVec(engine::Vec2& v, const float* c) { v = {c[0], c[1]}; }
    // A record inside a record: the outer one's file and log, the path below it.
    ConfigReader(const nlohmann::json& object, const ConfigReader& outer, const FieldPath& path)
        : _obj(object), _file(outer._file), _log(outer._log), _path(path) {}
    // Returns false in every case, so that a failing branch of Read can log and leave in one
    // statement.
    bool Bad(const FieldPath& where, const std::string& what) {
        ++_errors;
        _log.Write(engine::LogType::Error,
                   _file + ": field '" + where.Text() + "': " + what + "; using the default");
        return false;
    }

    const nlohmann::json& _obj;
    std::string _ownFile;
    const std::string& _file;
    engine::LogSink& _log;
    std::string _ownPath;
    FieldPath _path;
    int _errors = 0;
};

// Writes the same fields back as JSON (level files from the editor and tools).
class ConfigWriter {
public:
    template <class T>
    void Field(const char* name, const T& value) {
        _obj[name] = Write(value);
    }
    // Drops the limits. The overload has to exist because a record's Fields passes them to
    // whichever reader or writer it is given.
    template <class T, class B>
    void Field(const char* name, const T& value, B, B) {
        Field(name, value);
    }
    nlohmann::json& Json() { return _obj; }

    // Picks the JSON form by type, in forms that ConfigReader::Read accepts. Strings must be
    // caught before the container test, since they too have begin, end and value_type and would be
    // written as lists of characters.
    template <class T>
    static nlohmann::json Write(const T& v) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<int>(v);
        } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
            return v;
        } else if constexpr (std::is_same_v<T, engine::Vec3>) {
            return nlohmann::json::array({v.x, v.y, v.z});
        } else if constexpr (std::is_same_v<T, engine::Vec2>) {
            return nlohmann::json::array({v.x, v.y});
        } else if constexpr (std::is_same_v<T, engine::Color>) {
            return nlohmann::json::array({v.r, v.g, v.b, v.a});
        } else if constexpr (requires {
                                 v.begin();
                                 v.end();
                                 typename T::value_type;
                             }) {
            nlohmann::json arr = nlohmann::json::array();
            for (auto& item : v) arr.push_back(Write(item));
            return arr;
        } else {
            ConfigWriter w;
            // Fields is not const because reading fills the record through it. The cast is
            // acceptable as long as Fields merely passes members to Field, which takes them by
            // const reference here.
            const_cast<T&>(v).Fields(w);
            return w._obj;
        }
    }

private:
    // Starts as an object so that a record without fields is written as {} and not as null.
    nlohmann::json _obj = nlohmann::json::object();
};

template <class T>
nlohmann::json ToJson(const T& record) {
    return ConfigWriter::Write(record);
}

// Reading headless scripts, kept apart from the runner so the fuzz targets can link it
// without the game.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "app/AppModel.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSystem.h"
#include "features/GoodsConfig.h"
#include "features/PropSystem.h"
#include "main/HeadlessRunner.h"

namespace {

// Takes exactly two JSON numbers. `out` is already written when the range test fails, so a caller
// must drop it on false, as ParseScript does by giving up on the whole script. The limits
// themselves are accepted.
bool ReadPoint(const nlohmann::json& j, engine::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return std::abs(out.x) <= LevelLimits::MaxCoordinate &&
           std::abs(out.y) <= LevelLimits::MaxCoordinate;
}

// An actor id as a level file holds it: a whole number that fits 32 bits.
bool ReadActorID(const nlohmann::json& j, int& out) {
    // True for signed and unsigned whole numbers alike; 3.0 is held as a floating-point number and
    // is refused.
    if (!j.is_number_integer()) return false;
    // The parser holds a number without a minus sign as unsigned, so each kind is compared in its
    // own type before narrowing. 4294967297 is refused here; cut to 32 bits it would pass as actor
    // 1.
    if (j.is_number_unsigned()
            ? j.get<std::uint64_t>() > INT32_MAX
            : j.get<std::int64_t>() < INT32_MIN || j.get<std::int64_t>() > INT32_MAX)
        return false;
    out = j.get<int>();
    return true;
}

// The props a script can use: those the game names, each with its button.
constexpr int ScriptProps[] = {static_cast<int>(GoodIDs::Bomb),
                               static_cast<int>(GoodIDs::Intensify),
                               static_cast<int>(GoodIDs::Frozen)};

// A value as an error message shows it: a list or an object by its kind only, since
// printing one nested a million deep would recurse as deep (the fuzzer's stack overflow).
std::string Shown(const nlohmann::json& j) {
    if (j.is_array()) return "(a list)";
    if (j.is_object()) return "(an object)";
    // A string keeps its quotes in the output. With the `replace` handler, bytes that are not
    // valid UTF-8 come out as replacement characters, where the default handler would throw while
    // the error text is being built.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A stream drops trailing zeros, so 6.f reads "6" in a message, where std::to_string would give
// "6.000000".
std::string FormatNumber(float v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
}

// A whole number field of the script's top level (or of the object `where` names) within
// lo..hi, when present.
template <typename T>
bool ReadWhole(const nlohmann::json& j, const char* key, long long lo, long long hi,
               std::optional<T>& out, const std::string& fileName, std::string& error,
               const std::string& where = "") {
    // An absent field is no error: `out` keeps what it held, which for a fresh ScriptSetup is
    // empty, so later code can tell "not given" from 0.
    if (!j.contains(key)) return true;
    const auto& v = j[key];
    const bool whole = v.is_number_integer();
    // `whole` comes first because get() throws on a value that is not a number. Unsigned values
    // are compared as unsigned, since one above the signed maximum would turn negative as a long
    // long. std::max(lo, 0LL) keeps a negative `lo` from becoming a huge lower bound in the cast.
    // With a range of 0 to 4294967295, 4294967296 fails and 0 passes.
    const bool inRange =
        whole &&
        (v.is_number_unsigned()
             ? v.get<unsigned long long>() <= static_cast<unsigned long long>(hi) &&
                   v.get<unsigned long long>() >= static_cast<unsigned long long>(std::max(lo, 0LL))
             : v.get<long long>() >= lo && v.get<long long>() <= hi);
    if (!inRange) {
        error = fileName + ": \"" + where + key + "\" must be a whole number from " +
                std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    // Nothing checks `hi` against T, so the caller must pass a `hi` that T can hold or this cast
    // would cut the value.
    out = static_cast<T>(v.get<long long>());
    return true;
}

// The frame steps ("frames", seconds) and wall-clock steps ("wall", milliseconds) of an
// object, the script's top level or its "loading"; `where` prefixes the field names.
bool ReadClockSteps(const nlohmann::json& j, const std::string& fileName, const std::string& where,
                    std::vector<double>& frames, std::vector<std::int64_t>& wall,
                    std::vector<std::pair<std::size_t, double>>& real, std::string& error) {
    // The three vectors must come in empty: steps are appended, and the checks on "real" read both
    // `frames` and the entry added last. On false they hold whatever was read up to the fault.
    if (j.contains("frames")) {
        const auto& f = j["frames"];
        if (!f.is_array() || f.size() > ScriptLimits::MaxFrames) {
            error = fileName + ": \"" + where + "frames\" must be a list of at most " +
                    std::to_string(ScriptLimits::MaxFrames) + " frame steps";
            return false;
        }
        frames.reserve(f.size());
        for (std::size_t i = 0; i < f.size(); ++i) {
            // Something that is not a number becomes -1, which the range test below refuses, so
            // one message covers both a wrong type and a wrong value. A step of 0 is allowed.
            const double step = f[i].is_number() ? f[i].get<double>() : -1.0;
            if (!(step >= 0 && step <= ScriptLimits::MaxFrameStep)) {
                error = fileName + ": " + where + "frame " + std::to_string(i) +
                        ": a step must be a number of seconds from 0 to 1";
                return false;
            }
            frames.push_back(step);
        }
    }
    if (j.contains("wall")) {
        const auto& w = j["wall"];
        if (!w.is_array() || w.size() > ScriptLimits::MaxFrames) {
            error = fileName + ": \"" + where + "wall\" must be a list of at most " +
                    std::to_string(ScriptLimits::MaxFrames) + " clock steps";
            return false;
        }
        wall.reserve(w.size());
        for (std::size_t i = 0; i < w.size(); ++i) {
            // Numbers without a minus sign arrive as unsigned and are compared as such, since a
            // huge one would turn negative if read as a signed value first. 5.0 is not a whole
            // number to the parser and fails both branches. A step may be negative: -3600000 is a
            // clock put back by an hour.
            const bool ok = w[i].is_number_integer() && !w[i].is_number_unsigned()
                                ? std::abs(w[i].get<std::int64_t>()) <= ScriptLimits::MaxWallStep
                                : w[i].is_number_unsigned() &&
                                      w[i].get<std::uint64_t>() <=
                                          static_cast<std::uint64_t>(ScriptLimits::MaxWallStep);
            if (!ok) {
                error = fileName + ": " + where + "wall " + std::to_string(i) +
                        ": a step must be whole milliseconds within a day either way";
                return false;
            }
            wall.push_back(w[i].get<std::int64_t>());
        }
    }
    // Has to be read after "frames", because each entry points into that list. Frame numbers must
    // rise and stay below its length, so a valid list can't be longer than it; without "frames"
    // only an empty list passes.
    if (j.contains("real")) {
        const auto& r = j["real"];
        if (!r.is_array() || r.size() > frames.size()) {
            error =
                fileName + ": \"" + where + "real\" must be a list of at most one entry a frame";
            return false;
        }
        real.reserve(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            const auto& e = r[i];
            // The order matters: the size is known before the elements are read, and the number is
            // known to be unsigned before it is compared. The bound keeps the lookup of
            // `frames[frame]` below within the list.
            const bool shaped = e.is_array() && e.size() == 2 && e[0].is_number_unsigned() &&
                                e[0].get<std::uint64_t>() < frames.size() && e[1].is_number();
            const std::size_t frame = shaped ? e[0].get<std::size_t>() : 0;
            const double step = shaped ? e[1].get<double>() : -1.0;
            // In frame order, and never less than the frame's clock step: real time ran on
            // where the game's stood still, never the other way.
            if (!shaped || (!real.empty() && frame <= real.back().first) ||
                !(step >= frames[frame] && step <= ScriptLimits::MaxRealStep)) {
                // With frames [0.016, 0.016], the entry [1, 2.5] passes and [1, 0.01] fails for
                // being shorter than its clock step. After an entry for frame 1, another for frame
                // 1 or 0 is refused too.
                error = fileName + ": " + where + "real " + std::to_string(i) +
                        ": needs [frame, seconds]: a frame of \"" + where +
                        "frames\" after the entry before, and its real step from the frame's "
                        "clock step up to " +
                        std::to_string(static_cast<int>(ScriptLimits::MaxRealStep)) + " seconds";
                return false;
            }
            real.emplace_back(frame, step);
        }
    }
    return true;
}

// Fills `setup` field by field and stops at the first fault, so on false it is half filled and
// must be thrown away. Absent fields keep their defaults, such as a dpi of 160, and keys it
// doesn't know are passed over without an error.
bool ReadSetup(const nlohmann::json& j, const std::string& fileName, ScriptSetup& setup,
               std::string& error) {
    // The fields are tried in this order and the chain ends at the first bad one, so with several
    // faults the message names the first by this order, not by their place in the file.
    if (!ReadWhole(j, "level", 1, LevelSystem::MaxLevelNumber, setup.level, fileName, error) ||
        !ReadWhole(j, "seed", 0, UINT32_MAX, setup.seed, fileName, error) ||
        !ReadWhole(j, "utc", 0, ScriptLimits::MaxUtc, setup.utc, fileName, error) ||
        !ReadWhole(j, "coins", 0, AppCurrencyModel::MaxCoin, setup.coins, fileName, error))
        return false;
    if (!ReadClockSteps(j, fileName, "", setup.frames, setup.wall, setup.real, error)) return false;
    // The loading scene's frames before a window's first battle, so the battle's clock
    // starts where the window's did.
    if (j.contains("loading")) {
        const auto& l = j["loading"];
        if (!l.is_object()) {
            error = fileName + ": \"loading\" must be an object of \"frames\" and \"wall\"";
            return false;
        }
        // The same reader as for the battle, but on the nested object and into the loading's own
        // vectors, so "real" entries here are checked against the loading's frames. The "loading."
        // prefix lets a message tell the two lists apart.
        if (!ReadClockSteps(l, fileName, "loading.", setup.loadingFrames, setup.loadingWall,
                            setup.loadingReal, error) ||
            !ReadWhole(l, "seed", 0, UINT32_MAX, setup.loadingSeed, fileName, error, "loading."))
            return false;
        if (l.contains("pointer")) {
            const auto& p = l["pointer"];
            // The bounds are tested on doubles, before the narrowing to float below, so a number
            // too large for a float is never converted.
            const bool ok = p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number() &&
                            std::abs(p[0].get<double>()) <= ScriptLimits::MaxPointer &&
                            std::abs(p[1].get<double>()) <= ScriptLimits::MaxPointer;
            if (!ok) {
                error = fileName + ": \"loading.pointer\" needs [x, y] in view pixels within -" +
                        std::to_string(static_cast<int>(ScriptLimits::MaxPointer)) + ".." +
                        std::to_string(static_cast<int>(ScriptLimits::MaxPointer));
                return false;
            }
            setup.loadingPointer = engine::Vec2{p[0].get<float>(), p[1].get<float>()};
        }
    }
    if (j.contains("screen")) {
        const auto& v = j["screen"];
        // Width and height must be whole numbers, so 1080.0 is refused, while the dpi may have a
        // fraction. An unsigned value too big for a long long comes out negative and fails the
        // lower bound of 1.
        const bool ok =
            v.is_array() && v.size() == 3 && v[0].is_number_integer() && v[1].is_number_integer() &&
            v[2].is_number() && v[0].get<long long>() >= 1 &&
            v[0].get<long long>() <= ScriptLimits::MaxScreen && v[1].get<long long>() >= 1 &&
            v[1].get<long long>() <= ScriptLimits::MaxScreen && v[2].get<double>() > 0 &&
            v[2].get<double>() <= ScriptLimits::MaxDpi;
        if (!ok) {
            error = fileName + ": \"screen\" needs [width, height, dpi]: whole pixels from 1 to " +
                    std::to_string(ScriptLimits::MaxScreen) + " and a dpi above 0 up to " +
                    std::to_string(static_cast<int>(ScriptLimits::MaxDpi));
            return false;
        }
        // Size and dpi are set together: a script without "screen" leaves `screen` empty and the
        // dpi at its default.
        setup.screen = engine::Vec2{v[0].get<float>(), v[1].get<float>()};
        setup.dpi = v[2].get<float>();
    }
    if (j.contains("props")) {
        const auto& p = j["props"];
        if (!p.is_object()) {
            error = fileName + ": \"props\" must map prop ids to stocks";
            return false;
        }
        // An object holds each key once, so an id can't appear twice in `setup.props`.
        for (const auto& [key, value] : p.items()) {
            // Compared as text, so "0101" is not taken for 101, and std::stoi below only sees
            // strings it can convert. ScriptProps holds the ids for "prop" steps separately: a new
            // prop has to be added to both, and to both error texts.
            const bool known = key == "101" || key == "102" || key == "103";
            if (!known || !value.is_number_integer() || value.get<long long>() < 0 ||
                value.get<long long>() > PropSystem::MaxStock) {
                error = fileName + ": props: \"" + key +
                        "\" must be a prop id (101, 102 or 103) with a stock from 0 to " +
                        std::to_string(PropSystem::MaxStock);
                return false;
            }
            setup.props.emplace_back(std::stoi(key), value.get<int>());
        }
    }
    if (j.contains("ready")) {
        // Only a real JSON boolean counts; 1 or "true" is refused rather than converted.
        if (!j["ready"].is_boolean()) {
            error = fileName + ": \"ready\" must be true or false";
            return false;
        }
        setup.ready = j["ready"].get<bool>();
    }
    if (j.contains("maxSeconds")) {
        const auto& m = j["maxSeconds"];
        // As with the frame steps, a wrong type turns into -1 and fails the range test. Zero is
        // refused as well.
        const double v = m.is_number() ? m.get<double>() : -1.0;
        if (!(v > 0 && v <= 1e7)) {
            error = fileName + ": \"maxSeconds\" must be a number above 0 up to 10000000";
            return false;
        }
        setup.maxSeconds = v;
    }
    return true;
}

}  // namespace

// Works in three stages: parse the JSON, read the setup, then turn each step into a ScriptStep and
// sort them by time. The first fault ends it with nullopt and `error` set; on success `error` is
// left alone. An empty "steps" list is valid and gives an empty vector, so callers must test the
// optional and not the size.
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text,
                                                   const std::string& fileName, std::string& error,
                                                   ScriptSetup* setup) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = fileName + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array()) {
        error = fileName + ": expected {\"steps\": [...]}";
        return std::nullopt;
    }
    // Read into a local first, so a bad setup leaves the caller's untouched. It is checked even
    // when `setup` is null. The caller's copy is filled before the steps are read, so it may be
    // set although a later step makes the whole call fail.
    ScriptSetup parsed;
    if (!ReadSetup(j, fileName, parsed, error)) return std::nullopt;
    if (setup) *setup = std::move(parsed);
    std::vector<ScriptStep> steps;
    const auto& list = j["steps"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& s = list[i];
        // The index counts from 0 in file order, before the sort below, so it leads straight to
        // the step in the file.
        const std::string where = fileName + ": step " + std::to_string(i);
        if (!s.is_object() || !s.contains("at") || !s["at"].is_number()) {
            error = where + ": needs a number \"at\"";
            return std::nullopt;
        }
        ScriptStep step;
        step.at = s["at"].get<double>();
        // The negated form also catches NaN, which would break the ordering the sort at the end
        // relies on.
        if (!(step.at >= 0) || !std::isfinite(step.at)) {
            error = where + ": \"at\" must not be negative";
            return std::nullopt;
        }
        // The first key found in this chain decides the kind, and other kinds in the same step are
        // ignored: {"at": 1, "drag": [1, 2], "tap": [0, 0]} is a drag. Whether the two actors
        // exist is not checked here, as no level is at hand.
        if (s.contains("drag")) {
            const auto& d = s["drag"];
            if (!d.is_array() || d.size() != 2 || !ReadActorID(d[0], step.fromActor) ||
                !ReadActorID(d[1], step.toActor)) {
                error =
                    where +
                    ": \"drag\" needs [fromActorID, toActorID], two whole numbers that fit 32 bits";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Drag;
        } else if (s.contains("swipe")) {
            const auto& w = s["swipe"];
            if (!w.is_array() || w.size() != 2 || !ReadPoint(w[0], step.from) ||
                !ReadPoint(w[1], step.to)) {
                error = where + ": \"swipe\" needs [[x1, y1], [x2, y2]] with every number from -" +
                        std::to_string(static_cast<int>(LevelLimits::MaxCoordinate)) + " to " +
                        std::to_string(static_cast<int>(LevelLimits::MaxCoordinate));
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Swipe;
        } else if (s.contains("button")) {
            const auto& b = s["button"];
            bool known = false;
            // The list ends with a null pointer, which stops the loop. When `b` is not a string
            // the loop doesn't run at all and `known` stays false. Names must match exactly,
            // capitals included.
            for (const char* const* name = kScriptButtons; *name && b.is_string(); ++name)
                known = known || b == *name;
            if (!known) {
                std::string names;
                for (const char* const* name = kScriptButtons; *name; ++name)
                    names += std::string(names.empty() ? "" : ", ") + *name;
                error = where + ": \"button\" " + Shown(b) + " is not a button; the buttons are " +
                        names;
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Button;
            step.button = b.get<std::string>();
        } else if (s.contains("tap")) {
            if (!ReadPoint(s["tap"], step.from)) {
                error = where + ": \"tap\" needs [x, y]";
                return std::nullopt;
            }
            // A second, tighter bound after ReadPoint's general one. The edges count as on the
            // map: an x of 6 passes this test and 6.5 does not.
            if (std::abs(step.from.x) > kTapMaxX || std::abs(step.from.y) > kTapMaxY) {
                error = where + ": \"tap\" at [" + FormatNumber(step.from.x) + ", " +
                        FormatNumber(step.from.y) + "] is off the map (x within -" +
                        FormatNumber(kTapMaxX) + ".." + FormatNumber(kTapMaxX) + ", y within -" +
                        FormatNumber(kTapMaxY) + ".." + FormatNumber(kTapMaxY) + ")";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Tap;
        } else if (s.contains("pause")) {
            const auto& v = s["pause"];
            // Mixing an element with a temporary makes this a copy, which the reference keeps
            // alive to the end of the block. A missing "frame" and an explicit null therefore look
            // the same here, while a pointer step below refuses null.
            const auto& f = s.contains("frame") ? s["frame"] : nlohmann::json();
            if (!v.is_boolean() ||
                (!f.is_null() &&
                 (!f.is_number_unsigned() || f.get<std::uint64_t>() > ScriptLimits::MaxFrames))) {
                error = where +
                        ": \"pause\" needs true or false (and \"frame\", when given, a "
                        "whole number from 0 to " +
                        std::to_string(ScriptLimits::MaxFrames) + ")";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Pause;
            step.down = v.get<bool>();
            // Left empty when no frame was given, which keeps that case apart from frame 0.
            if (!f.is_null()) step.frame = f.get<std::size_t>();
        } else if (s.contains("pointer")) {
            const auto& p = s["pointer"];
            // Unlike "frame", "down" is required: there is no default for whether the pointer is
            // held. The position is range-checked as doubles before it is narrowed to floats.
            const bool ok = p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number() &&
                            std::abs(p[0].get<double>()) <= ScriptLimits::MaxPointer &&
                            std::abs(p[1].get<double>()) <= ScriptLimits::MaxPointer &&
                            s.contains("down") && s["down"].is_boolean();
            if (!ok) {
                error = where + ": \"pointer\" needs [x, y] in view pixels within -" +
                        std::to_string(static_cast<int>(ScriptLimits::MaxPointer)) + ".." +
                        std::to_string(static_cast<int>(ScriptLimits::MaxPointer)) +
                        " and \"down\": true or false";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Pointer;
            step.from = {p[0].get<float>(), p[1].get<float>()};
            step.down = s["down"].get<bool>();
            if (s.contains("frame")) {
                const auto& f = s["frame"];
                // The limit is the largest recording allowed, not the number of frames in this
                // script, so a frame past the end of "frames" is accepted here.
                if (!f.is_number_unsigned() || f.get<std::uint64_t>() > ScriptLimits::MaxFrames) {
                    error = where + ": \"frame\" must be a whole number from 0 to " +
                            std::to_string(ScriptLimits::MaxFrames);
                    return std::nullopt;
                }
                step.frame = f.get<std::size_t>();
            }
        } else if (s.contains("chest")) {
            // The value carries no information, so only true is taken; false is an error rather
            // than a step that does nothing.
            if (!s["chest"].is_boolean() || !s["chest"].get<bool>()) {
                error = where + ": \"chest\" needs true";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Chest;
        } else if (s.contains("prop")) {
            const auto& p = s["prop"];
            // The search compares as long long, so 4294967397, which is 101 once cut to 32 bits,
            // finds no match, and the get<int>() below can't lose anything. The id is a number
            // here, while the keys of "props" are strings.
            if (!p.is_number_integer() || std::find(std::begin(ScriptProps), std::end(ScriptProps),
                                                    p.get<long long>()) == std::end(ScriptProps)) {
                error = where + ": \"prop\" " + Shown(p) + " is not a prop id (101, 102 or 103)";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Prop;
            step.prop = p.get<int>();
        } else {
            error = where +
                    ": unknown step (expected \"drag\", \"swipe\", \"tap\", \"chest\", \"button\", "
                    "\"prop\", \"pointer\" or \"pause\")";
            return std::nullopt;
        }
        steps.push_back(step);
    }
    // Steps may be written in any order. The sort must be stable so that steps with equal times
    // keep their file order: times 2, 1, 2 become 1, then the first 2, then the second. An
    // unstable sort could put a pointer's release before its press. `frame` plays no part in the
    // order.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    return steps;
}

// The null pointer has to stay last, as the loops over this array have no other end. The header's
// `extern` declaration gives the array external linkage; a const array would otherwise be private
// to this source file. A name added here is accepted by "button" steps at once and shows up in
// their error text, in this order.
const char* const kScriptButtons[] = {
    "StartButton", "SettingButton", "RestartButton",      "Prop101",         "Prop102",
    "Prop103",     "NextButton",    "TripleButton",       "RetryButton",     "BoosterButton",
    "OkButton",    "NoButton",      "FlyChestButton",     "OpenChestButton", "CloseChestButton",
    "PauseButton", "ResumeButton",  "PauseSettingButton", "LanguageButton",  nullptr};

// Reading headless scripts, kept apart from the runner so the fuzz targets can link it
// without the game.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "battle/LevelLoader.h"
#include "features/GoodsConfig.h"
#include "main/HeadlessRunner.h"

namespace {

bool ReadPoint(const nlohmann::json& j, engine::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return std::abs(out.x) <= LevelLimits::MaxCoordinate &&
           std::abs(out.y) <= LevelLimits::MaxCoordinate;
}

// An actor id as a level file holds it: a whole number that fits 32 bits.
bool ReadActorID(const nlohmann::json& j, int& out) {
    if (!j.is_number_integer()) return false;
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
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string FormatNumber(float v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
}

}  // namespace

std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text,
                                                   const std::string& fileName,
                                                   std::string& error) {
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
    std::vector<ScriptStep> steps;
    const auto& list = j["steps"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& s = list[i];
        const std::string where = fileName + ": step " + std::to_string(i);
        if (!s.is_object() || !s.contains("at") || !s["at"].is_number()) {
            error = where + ": needs a number \"at\"";
            return std::nullopt;
        }
        ScriptStep step;
        step.at = s["at"].get<double>();
        if (!(step.at >= 0) || !std::isfinite(step.at)) {
            error = where + ": \"at\" must not be negative";
            return std::nullopt;
        }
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
            if (std::abs(step.from.x) > kTapMaxX || std::abs(step.from.y) > kTapMaxY) {
                error = where + ": \"tap\" at [" + FormatNumber(step.from.x) + ", " +
                        FormatNumber(step.from.y) + "] is off the map (x within -" +
                        FormatNumber(kTapMaxX) + ".." + FormatNumber(kTapMaxX) + ", y within -" +
                        FormatNumber(kTapMaxY) + ".." + FormatNumber(kTapMaxY) + ")";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Tap;
        } else if (s.contains("chest")) {
            if (!s["chest"].is_boolean() || !s["chest"].get<bool>()) {
                error = where + ": \"chest\" needs true";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Chest;
        } else if (s.contains("prop")) {
            const auto& p = s["prop"];
            if (!p.is_number_integer() || std::find(std::begin(ScriptProps), std::end(ScriptProps),
                                                    p.get<long long>()) == std::end(ScriptProps)) {
                error = where + ": \"prop\" " + Shown(p) + " is not a prop id (101, 102 or 103)";
                return std::nullopt;
            }
            step.kind = ScriptStep::Kind::Prop;
            step.prop = p.get<int>();
        } else {
            error = where +
                    ": unknown step (expected \"drag\", \"swipe\", \"tap\", \"chest\", \"button\" "
                    "or \"prop\")";
            return std::nullopt;
        }
        steps.push_back(step);
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    return steps;
}

const char* const kScriptButtons[] = {
    "StartButton", "SettingButton", "RestartButton",      "Prop101",         "Prop102",
    "Prop103",     "NextButton",    "TripleButton",       "RetryButton",     "BoosterButton",
    "OkButton",    "NoButton",      "FlyChestButton",     "OpenChestButton", "CloseChestButton",
    "PauseButton", "ResumeButton",  "PauseSettingButton", "LanguageButton",  nullptr};

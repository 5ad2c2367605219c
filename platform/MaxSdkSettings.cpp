/*
 * Turns an optional JSON asset into settings, starting from the struct's defaults and overwriting
 * just the fields that pass their checks. Loading parses the text, requires an object at the top
 * level, then hands it to a small reader along with a reference to each member to fill. A bad
 * field is logged and skipped, so one mistake doesn't discard the rest of the asset.
 */
#include "platform/MaxSdkSettings.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace platform {

namespace {

class Reader {
public:
    Reader(const nlohmann::json& obj, std::string file, engine::LogSink& log)
        : _obj(obj), _file(std::move(file)), _log(log) {}

    // A missing key returns silently. A wrong type or a value outside min..max (both ends allowed)
    // is logged and leaves value untouched. The prefix only builds the logged name, such as
    // "banner.fillRate".
    void Number(const char* name, float& value, float min, float max,
                const std::string& prefix = {}) {
        auto it = _obj.find(name);
        if (it == _obj.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Bad(prefix + name, "expected a number");
        const double v = it->get<double>();
        if (v < min || v > max) return Bad(prefix + name, "out of range");
        value = static_cast<float>(v);
    }
    void Flag(const char* name, bool& value) {
        auto it = _obj.find(name);
        if (it == _obj.end()) return;
        if (!it->is_boolean()) return Bad(name, "expected true or false");
        value = it->get<bool>();
    }
    void Unit(const char* name, MaxAdUnitSettings& unit) {
        auto it = _obj.find(name);
        if (it == _obj.end()) return;
        if (!it->is_object()) return Bad(name, "expected an object");
        Reader nested(*it, _file, _log);
        const std::string prefix = std::string(name) + ".";
        // The copy starts from the current values, so absent fields keep this format's own
        // defaults.
        MaxAdUnitSettings read = unit;
        nested.Number("fillRate", read.fillRate, 0.f, 1.f, prefix);
        nested.Number("minLatency", read.minLatency, 0.f, 3600.f, prefix);
        nested.Number("maxLatency", read.maxLatency, 0.f, 3600.f, prefix);
        // Compared only after both bounds are read: an interstitial given just minLatency 8 still
        // has its default maxLatency of 6, which is raised to 8, making the range 8..8.
        if (read.maxLatency < read.minLatency) {
            _log.Write(
                engine::LogType::Error,
                _file + ": field '" + prefix + "maxLatency': below minLatency; using minLatency");
            read.maxLatency = read.minLatency;
        }
        unit = read;
    }

private:
    // Only logs; the default survives because callers return before assigning.
    void Bad(const std::string& field, const char* what) {
        _log.Write(engine::LogType::Error,
                   _file + ": field '" + field + "': " + what + "; using the default");
    }

    // Held by reference, so the parsed JSON must outlive the reader.
    const nlohmann::json& _obj;
    std::string _file;
    engine::LogSink& _log;
};

}  // namespace

MaxSdkSettings MaxSdkSettings::Load(const std::string& path) {
    MaxSdkSettings s;
    auto& eng = engine::Engine::Get();
    auto text = eng.resources().LoadText(path);
    if (!text) return s;
    // The suffix is for log messages; the asset is looked up without it.
    const std::string file = path + ".json";
    auto json = engine::ParseJson(*text, file, eng.log());
    if (!json) return s;
    if (!json->is_object()) {
        eng.log().Write(engine::LogType::Error,
                        file + ": expected a JSON object at the top level; using the defaults");
        return s;
    }
    Reader r(*json, file, eng.log());
    constexpr float kLong = 3600.f;
    r.Number("initSeconds", s.initSeconds, 0.f, kLong);
    r.Unit("interstitial", s.interstitial);
    r.Unit("rewarded", s.rewarded);
    r.Unit("banner", s.banner);
    r.Unit("mrec", s.mrec);
    r.Number("viewRetrySeconds", s.viewRetrySeconds, 0.f, kLong);
    r.Number("interstitialSeconds", s.interstitialSeconds, 0.f, kLong);
    r.Number("interstitialClosableAfter", s.interstitialClosableAfter, 0.f, kLong);
    r.Number("rewardedSeconds", s.rewardedSeconds, 0.f, kLong);
    r.Number("rewardedClosableAfter", s.rewardedClosableAfter, 0.f, kLong);
    r.Number("displayFailRate", s.displayFailRate, 0.f, 1.f);
    r.Flag("autoClose", s.autoClose);
    return s;
}

}  // namespace platform

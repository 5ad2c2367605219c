#include "main/BattleRecorder.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "app/App.h"
#include "app/AppModel.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "features/PropSystem.h"
#include "main/HeadlessRunner.h"

namespace fs = std::filesystem;

namespace {

// Real steps as a recording holds them: [frame, seconds] pairs.
nlohmann::ordered_json RealSteps(const std::vector<std::pair<std::size_t, double>>& real) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& [frame, seconds] : real) out.push_back({frame, seconds});
    return out;
}

}  // namespace

BattleRecorder::BattleRecorder(engine::Engine& engine, Options options)
    : _engine(engine), _options(std::move(options)) {
    _loadingUtc = _engine.time().RunningUtcMilliseconds();
    // The loading draws from the generator (the device id, the ad stand-in's seed): a replay
    // can start it alike when nothing has drawn since it was seeded.
    engine::Random fresh(_engine.random().Seed()), now = _engine.random();
    bool untouched = true;
    for (int i = 0; i < 4; ++i) untouched = untouched && fresh.NextU32() == now.NextU32();
    if (untouched) _loadingSeed = _engine.random().Seed();
    _beginFrame = _engine.onBeginFrame.Add([this] { OnBeginFrame(); });
    // Before the scene's first objects start: the first level is loaded then.
    _preUpdate = _engine.onPreUpdate.Add([this] { Hook(); });
}

BattleRecorder::~BattleRecorder() {
    // The replay steps one frame of the default rate past the last one and stops there.
    if (_runner) Finish(_at + 1.0 / 60.0, true);
    _engine.onBeginFrame.Remove(_beginFrame);
    _engine.onPreUpdate.Remove(_preUpdate);
    if (_hooked && GameManager::IsInited() && GameManager::Instance() == _hooked)
        _hooked->OnGameReady.Remove(_gameReady);
}

void BattleRecorder::Hook() {
    // The battle's manager comes with the scene; a new scene brings a new one.
    GameManager* gm = GameManager::IsInited() ? GameManager::Instance() : nullptr;
    if (gm && gm != _hooked) {
        _hooked = gm;
        _gameReady = gm->OnGameReady.Add([this] { OnGameReady(); });
    }
}

void BattleRecorder::OnBeginFrame() {
    Hook();
    const double realNow = _engine.time().realtimeSinceStartup();
    if (_startPending) {
        _startPending = false;
        BeginFrameOne();
        RecordReal(_real, 0, _frames[0], realNow);
        return;
    }
    if (!_runner) {
        // Before the first battle: the loading scene's frames, which its replay plays too.
        if (!_firstStarted) {
            if (_loadingFrames.empty()) _loadingPointer = _engine.input().mousePosition();
            _loadingFrames.push_back(_engine.time().unscaledDeltaSeconds());
            const std::int64_t utc = _engine.time().RunningUtcMilliseconds();
            _loadingWall.push_back(utc - _loadingUtc);
            _loadingUtc = utc;
            RecordReal(_loadingReal, _loadingFrames.size() - 1, _loadingFrames.back(), realNow);
        }
        _lastReal = realNow;
        return;
    }
    const double step = _engine.time().unscaledDeltaSeconds();
    _frames.push_back(step);
    RecordReal(_real, _frames.size() - 1, step, realNow);
    const std::int64_t utc = _engine.time().RunningUtcMilliseconds();
    _wall.push_back(utc - _lastUtc);
    _lastUtc = utc;
    _at += step;
    // The end a headless run keeps: two seconds after the result, or its time limit.
    const auto result = _runner->ResultAt();
    if (_at >= _options.maxSeconds) {
        Finish(_options.maxSeconds, true);
        return;
    }
    if (result && _at >= *result + 2.0) {
        Finish(std::nullopt, true);
        return;
    }
    _runner->SetBattleTime(_at);
    RecordPointer(_at);
    RecordPause(_at);
}

void BattleRecorder::OnGameReady() {
    // A restart or the next level cuts the battle before: it ends where this frame began.
    if (_runner) Finish(_at, false);
    _startUtc = _engine.time().RunningUtcMilliseconds();
    _runner = std::make_unique<HeadlessRunner>(_engine);
    _runner->SetBattleTime(0);
    _runner->Watch();
    // The level is loaded in this frame, as a replay loads it in its first frame; the
    // recording begins with the next one, ready screen and all.
    _startPending = true;
}

void BattleRecorder::BeginFrameOne() {
    const std::uint32_t seed =
        !_firstDone && _options.seed ? *_options.seed : _engine.random().NextU32();
    _engine.random().InitState(seed);
    App& app = App::Instance();
    _head = nlohmann::ordered_json::object();
    _head["level"] = app.GetSystem<LevelSystem>().LevelID().Value();
    _head["seed"] = seed;
    _head["utc"] = _startUtc;
    _head["ready"] = true;
    const engine::Screen& screen = _engine.screen();
    _head["screen"] = {screen.width, screen.height, screen.dpi};
    _head["coins"] = app.CurrencyModel().Coin.Value();
    nlohmann::ordered_json props = nlohmann::ordered_json::object();
    for (int id : {101, 102, 103}) {
        if (auto* stock = app.GetSystem<PropSystem>().FindProp(id))
            props[std::to_string(id)] = stock->Value();
    }
    _head["props"] = props;
    if (!_firstStarted) {
        _firstStarted = true;
        _head["loading"] = {{"frames", _loadingFrames}, {"wall", _loadingWall}};
        if (!_loadingReal.empty()) _head["loading"]["real"] = RealSteps(_loadingReal);
        if (_loadingSeed) _head["loading"]["seed"] = *_loadingSeed;
        if (_loadingPointer) _head["loading"]["pointer"] = {_loadingPointer->x, _loadingPointer->y};
    }
    _frames.assign(1, _engine.time().unscaledDeltaSeconds());
    _real.clear();
    _lastUtc = _engine.time().RunningUtcMilliseconds();
    _wall.assign(1, _lastUtc - _startUtc);
    _steps = nlohmann::ordered_json::array();
    _at = 0;
    _lastPointer.reset();
    _lastPaused = false;
    RecordPointer(0);
    RecordPause(0);
}

void BattleRecorder::RecordReal(std::vector<std::pair<std::size_t, double>>& real,
                                std::size_t frame, double step, double realNow) {
    const double realStep = realNow - _lastReal;
    _lastReal = realNow;
    // Where they are one, the two differ only by rounding: a replay's real time then steps
    // with its clock and the file stays small.
    if (realStep - step > 1e-6) real.emplace_back(frame, realStep);
}

void BattleRecorder::RecordPointer(double at) {
    const engine::Input& input = _engine.input();
    const engine::Vec2 at2 = input.mousePosition();
    const bool down = input.GetMouseButton(0);
    if (_lastPointer && _lastPointer->x == at2.x && _lastPointer->y == at2.y && _lastDown == down)
        return;
    _lastPointer = at2;
    _lastDown = down;
    nlohmann::ordered_json step;
    step["at"] = at;
    step["pointer"] = {at2.x, at2.y};
    step["down"] = down;
    step["frame"] = _frames.size() - 1;
    _steps.push_back(std::move(step));
}

void BattleRecorder::RecordPause(double at) {
    // A minimised or unfocused window stands the game still: its replay must too.
    const bool paused = _engine.Paused();
    if (paused == _lastPaused) return;
    _lastPaused = paused;
    nlohmann::ordered_json step;
    step["at"] = at;
    step["pause"] = paused;
    step["frame"] = _frames.size() - 1;
    _steps.push_back(std::move(step));
}

void BattleRecorder::Finish(std::optional<double> endedAt, bool withReport) {
    if (endedAt) {
        _head["maxSeconds"] = *endedAt;
        _runner->EndWatch(*endedAt);
    }
    nlohmann::ordered_json script = _head;
    script["frames"] = _frames;
    script["wall"] = _wall;
    if (!_real.empty()) script["real"] = RealSteps(_real);
    script["steps"] = std::move(_steps);
    _steps = nlohmann::ordered_json::array();
    const std::string text = script.dump() + "\n";
    std::string why;
    if (!_firstDone) {
        _firstDone = true;
        if (!_options.recordFile.empty() &&
            !engine::WriteFileAtomically(_options.recordFile, text, why))
            _engine.log().Write(engine::LogType::Error,
                                "Replay not written to " + _options.recordFile + ": " + why);
        if (!_options.reportFile.empty()) {
            if (!withReport) {
                _engine.log().Write(engine::LogType::Warning,
                                    "No report of the recorded battle: the next one cut it off");
            } else if (!engine::WriteFileAtomically(_options.reportFile,
                                                    _runner->Report().dump(2) + "\n", why)) {
                _engine.log().Write(engine::LogType::Error,
                                    "Report not written to " + _options.reportFile + ": " + why);
            }
        }
    }
    Keep(text);
    _runner.reset();
}

void BattleRecorder::Keep(const std::string& text) {
    if (_options.folder.empty() || _options.keep <= 0) return;
    std::error_code ec;
    fs::create_directories(_options.folder, ec);
    const engine::DateTime t = _engine.time().Now();
    char name[64];
    std::snprintf(name, sizeof name, "replay-%04d%02d%02d-%02d%02d%02d-%03d.json", t.Year(),
                  t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second(), ++_written % 1000);
    const fs::path file = _options.folder / name;
    std::string why;
    if (!engine::WriteFileAtomically(file.string(), text, why)) {
        _engine.log().Write(engine::LogType::Warning, "Replay not kept: " + why);
        return;
    }
    _lastReplay = file;
    // The names sort by time: the oldest go first.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(_options.folder, ec)) {
        const std::string n = entry.path().filename().string();
        if (n.rfind("replay-", 0) == 0 && entry.path().extension() == ".json")
            kept.push_back(entry.path());
    }
    std::sort(kept.begin(), kept.end());
    for (std::size_t i = 0; i + static_cast<std::size_t>(_options.keep) < kept.size(); ++i)
        fs::remove(kept[i], ec);
}

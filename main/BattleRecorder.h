#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {
class Engine;
}
class GameManager;
class HeadlessRunner;

// Records every battle played in the window as a headless script, from the frame after
// its level is loaded (the ready screen's start button is pressed in the recording): the
// frames' clock steps, the pointer as the game saw it each frame it changed, the seed
// drawn at the first frame and the stock it began with. `game --headless --script FILE`
// plays such a file back to the report the window's battle had.
class BattleRecorder {
public:
    struct Options {
        std::filesystem::path folder;       // where the last battles are kept; empty: nowhere
        int keep = 10;                      // how many of them
        std::string recordFile;             // --record: the first battle also goes here
        std::string reportFile;             // --report: and its report here
        std::optional<std::uint32_t> seed;  // --seed: the first battle's seed
        double maxSeconds = 300;            // a replay's default end
    };

    BattleRecorder(engine::Engine& engine, Options options);
    // A battle still being recorded is written as it stands.
    ~BattleRecorder();
    BattleRecorder(const BattleRecorder&) = delete;
    BattleRecorder& operator=(const BattleRecorder&) = delete;

    // The file of the last battle written, empty before the first.
    const std::filesystem::path& LastReplay() const { return _lastReplay; }
    bool Recording() const { return _runner != nullptr; }

private:
    void Hook();
    void OnBeginFrame();
    void OnGameReady();
    void BeginFrameOne();
    // Adds this frame's pointer when it changed.
    void RecordPointer(double at);
    void RecordPause(double at);
    // Notes frame `frame`'s real step where it is not its clock step `step`.
    void RecordReal(std::vector<std::pair<std::size_t, double>>& real, std::size_t frame,
                    double step, double realNow);
    // Ends the recording; `endedAt` is the battle time a replay stops at when the battle
    // did not end the usual way (undecided, or cut off by the next one).
    void Finish(std::optional<double> endedAt, bool withReport);
    void Keep(const std::string& text);

    engine::Engine& _engine;
    Options _options;
    engine::EventId _beginFrame = 0, _preUpdate = 0, _gameReady = 0;
    GameManager* _hooked = nullptr;
    bool _startPending = false;  // a level was loaded: the recording begins next frame
    bool _firstDone = false;     // the --record battle is written
    bool _firstStarted = false;
    bool _lastPaused =
        false;  // the engine's pause as last recorded  // the first battle's recording has begun
    // The frames before the first battle (the loading scene's), for its replay.
    std::vector<double> _loadingFrames;
    std::vector<std::int64_t> _loadingWall;
    std::vector<std::pair<std::size_t, double>> _loadingReal;
    std::optional<engine::Vec2> _loadingPointer;
    std::int64_t _loadingUtc = 0;
    // The generator's seed as the loading began, when it was freshly seeded then.
    std::optional<std::uint32_t> _loadingSeed;
    std::unique_ptr<HeadlessRunner> _runner;
    nlohmann::ordered_json _head;
    std::vector<double> _frames;
    std::vector<std::int64_t> _wall;
    std::vector<std::pair<std::size_t, double>> _real;
    double _lastReal = 0;  // the real time of the frame before, from start-up
    std::int64_t _startUtc = 0, _lastUtc = 0;
    nlohmann::ordered_json _steps = nlohmann::ordered_json::array();
    double _at = 0;
    std::optional<engine::Vec2> _lastPointer;
    bool _lastDown = false;
    std::filesystem::path _lastReplay;
    int _written = 0;
};

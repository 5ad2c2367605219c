#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {
class Engine;
class World;
}  // namespace engine

struct HeadlessOptions {
    std::optional<int> level;  // --level: also stored as the level to play
    std::string levelFile;     // --level-file: a level to play instead
    std::string script;        // --script
    bool autoplay = false;     // --autoplay
    double fps = 60;
    double maxSeconds = 300;
    std::optional<std::uint32_t> seed;
    // --skip-loading-wait: the loading scene does its work without its fixed waits and
    // fades, so the battle begins on the first frame.
    bool skipLoadingWait = false;
    // Events the report lists at most; past them one last event, {"type": "events_cut",
    // "at": the time of the first left out, "dropped": how many were}, closes the list.
    std::size_t maxEvents = 10000;
};

// One step of an input script.
struct ScriptStep {
    enum class Kind { Drag, Swipe, Button, Prop, Tap, Chest };
    double at = 0;
    Kind kind = Kind::Drag;
    int fromActor = 0, toActor = 0;
    engine::Vec2 from, to;  // Swipe: both ends; Tap: `from`, a map position
    std::string button;     // Button: the on-screen button's name
    int prop = 0;           // Prop: the prop's id
};

// How far a tapped map position may lie from the middle of the battlefield.
constexpr float kTapMaxX = 6.f, kTapMaxY = 8.f;

// The on-screen buttons a script can press by name.
extern const char* const kScriptButtons[];
// The screen centre of the first active button of that name, if one is showing.
std::optional<engine::Vec2> ButtonCentre(engine::World& world, const std::string& name);

// Reads a script file; on a problem gives the error text (naming the file and step).
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text,
                                                   const std::string& fileName, std::string& error);

// Plays one battle on a fixed-step fake clock as fast as the machine allows, feeding
// scripted or bot gestures through the input, and reports what happened.
class HeadlessRunner {
public:
    explicit HeadlessRunner(engine::Engine& engine) : _engine(engine) {}
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;
    // Loads the level and the script. False with `error` set on bad input.
    bool Prepare(const HeadlessOptions& options, std::string& error);
    // Runs to the end: max seconds, or 2 s of battle time after the result and the
    // script's last step, whichever comes later.
    void Run();
    // Stops the run early from a frame callback (tools).
    nlohmann::ordered_json Report() const;
    // Called after every frame with the battle time (screenshots hook in here).
    std::function<void(double)> afterFrame;
    // Called once the loading scene has entered the game, before the battle's first
    // frame (a run with an account server waits for its login here).
    std::function<void()> beforeBattle;

    const std::string& Result() const { return _result; }
    double Seconds() const { return _seconds; }

private:
    void Subscribe();
    // The guide's steps and the chest, which start with the scene: subscribed before it loads.
    void SubscribeFeatures();
    void Record(nlohmann::ordered_json event);
    // The loading scene up to App.EnterGame; false with `error` when it never gets there.
    bool EnterThroughLoading(std::string& error);

    engine::Engine& _engine;
    HeadlessOptions _options;
    std::vector<ScriptStep> _steps;
    std::vector<nlohmann::ordered_json> _events;
    std::int64_t _eventsCut = 0;
    std::vector<std::pair<int, int>> _owners;  // actorID -> last known owner
    std::string _result = "none";
    double _battleTime = 0;
    double _seconds = 0;
    std::optional<double> _resultAt;
    nlohmann::ordered_json _actorsAtResult;
    // Subscriptions to the systems, which outlive the runner.
    engine::EventId _lineAdded = 0, _lineBroken = 0,
                    _levelResult = 0;  // a won level is cleared a second later
    engine::EventId _guideShown = 0, _guideHidden = 0, _chestShown = 0, _chestTapped = 0,
                    _chestOpened = 0;
    std::vector<std::pair<int, std::size_t>>
        _openGuideSteps;  // guide id -> its event, until the step ends
};

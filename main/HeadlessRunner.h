#pragma once
#include <cstdint>
#include <functional>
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
class World;
}  // namespace engine

struct HeadlessOptions {
    std::optional<int> level;  // --level: also stored as the level to play
    std::string levelFile;     // --level-file: a level to play instead
    std::string script;        // --script
    bool autoplay = false;     // --autoplay
    double fps = 60;
    double maxSeconds = 300;
    bool maxSecondsGiven = false;  // --max-seconds was given: it wins over a recorded end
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
    enum class Kind { Drag, Swipe, Button, Prop, Tap, Chest, Pointer, Pause };
    double at = 0;
    Kind kind = Kind::Drag;
    int fromActor = 0, toActor = 0;
    engine::Vec2 from, to;  // Swipe: both ends; Tap: `from`, a map position
    std::string button;     // Button: the on-screen button's name
    int prop = 0;           // Prop: the prop's id
    bool down =
        false;  // Pointer: held or not from this frame on (`from` in view pixels); Pause: paused
    // Pointer: the recorded frame it belongs to, which decides over `at` (frames of no
    // time, while the window was paused, share their time).
    std::optional<std::size_t> frame;
};

// What a battle recorded in the window carries beside its steps, so that it plays back
// alone to the same report: the level, the generator's seed at the battle's first frame,
// every frame's clock step, the view the pointer positions are in, the stock at the start
// and the battle time the recording stopped at when it was not the usual end.
struct ScriptSetup {
    std::optional<int> level;
    std::optional<std::uint32_t> seed;
    // The window's wall clock (less its pauses) in milliseconds since 1970 at the frame the
    // level loaded in. The battle's timers subtract seconds of it: at another date the same
    // steps round apart now and then.
    std::optional<std::int64_t> utc;
    std::vector<double> frames;
    // The wall clock's step at each frame in milliseconds; the first from the frame the
    // battle started in.
    std::vector<std::int64_t> wall;
    // The real time's step in seconds at the frames where it was not the clock step (the
    // window's start-up, frames cut short, pauses): frame and step, by frame. What waits on
    // real time (the ad stand-in) waits as long as in the window.
    std::vector<std::pair<std::size_t, double>> real;
    // The loading scene's frames before the battle, in the same units (a window's first
    // battle only); empty: the loading steps at the run's own rate.
    std::vector<double> loadingFrames;
    std::vector<std::int64_t> loadingWall;
    std::vector<std::pair<std::size_t, double>> loadingReal;
    std::optional<std::uint32_t> loadingSeed;  // the generator's seed as the loading began
    // Where the window's pointer was at the loading's first frame (view pixels).
    std::optional<engine::Vec2> loadingPointer;
    std::optional<engine::Vec2> screen;
    float dpi = 160;
    std::optional<int> coins;
    std::vector<std::pair<int, int>> props;  // prop id, stock
    std::optional<double> maxSeconds;
    bool ready = false;  // recorded from the ready screen: its steps press the start
};

// Limits of a recorded script's fields.
namespace ScriptLimits {
constexpr double MaxFrameStep = 1.0;  // seconds; the engine cuts a frame at a third of that
constexpr std::size_t MaxFrames = 10000000;
constexpr std::int64_t MaxWallStep = 86400000;    // a day, in milliseconds
constexpr double MaxRealStep = 86400.0;           // a day, in seconds
constexpr std::int64_t MaxUtc = 253402300799999;  // the last millisecond of the year 9999
constexpr float MaxPointer = 100000.f;            // view pixels either way
constexpr int MaxScreen = 16384;
constexpr float MaxDpi = 10000.f;
}  // namespace ScriptLimits

// How far a tapped map position may lie from the middle of the battlefield.
constexpr float kTapMaxX = 6.f, kTapMaxY = 8.f;

// The on-screen buttons a script can press by name.
extern const char* const kScriptButtons[];
// The screen centre of the first active button of that name, if one is showing.
std::optional<engine::Vec2> ButtonCentre(engine::World& world, const std::string& name);

// Reads a script file; on a problem gives the error text (naming the file and step).
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text,
                                                   const std::string& fileName, std::string& error,
                                                   ScriptSetup* setup = nullptr);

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

    // The window's side: reports a battle of the running scene from the loading of its
    // level on (call then), as a headless replay of its recording reports it.
    void Watch();
    void SetBattleTime(double seconds) { _battleTime = seconds; }
    // A watched battle that ends undecided ends at this battle time.
    void EndWatch(double seconds) {
        if (!_resultAt) _seconds = seconds;
    }
    std::optional<double> ResultAt() const { return _resultAt; }

private:
    void Subscribe();
    // The guide's steps and the chest, which start with the scene: subscribed before it loads.
    void SubscribeFeatures();
    void Record(nlohmann::ordered_json event);
    // The loading scene up to App.EnterGame; false with `error` when it never gets there.
    bool EnterThroughLoading(std::string& error);
    // Moves the fake clocks on by the recorded loading frame that comes next, if any.
    void StepRecordedLoading();
    // Moves real time alone by what the recorded frame's real step has over its clock step.
    void StepRealTime(const std::vector<std::pair<std::size_t, double>>& real, std::size_t& next,
                      std::size_t frame, double step);
    // Plays the recorded pauses of `frame` (steps from `from` on) before the clock moves on
    // to it, as the window's came with its events, before the frame read the clock.
    void PlayPausesBefore(std::size_t frame, std::size_t from);

    engine::Engine& _engine;
    HeadlessOptions _options;
    std::vector<ScriptStep> _steps;
    std::vector<bool> _playedEarly;  // recorded pauses played before their frame's clock step
    ScriptSetup _setup;
    std::int64_t _wallBase = 0, _wallAt = 0;          // the fake wall clock of a recorded battle
    std::size_t _loadingNext = 0;                     // the recorded loading frame that comes next
    std::size_t _realNext = 0, _loadingRealNext = 0;  // the recorded real steps that come next
    std::int64_t _loadingWallBase = 0, _loadingWallAt = 0;
    // The actors' events outlive a runner of the window's: their handlers look here first.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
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

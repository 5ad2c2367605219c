/*
 * Plays one battle from a script, a bot or both and gathers what happened into a JSON report.
 * Prepare must succeed first: it settles options against the recorded setup, checks the level,
 * passes through the loading scene and leaves the battle started with its handlers in place. Run
 * then drives the shared main loop, feeding gestures before a frame and stepping the fake clock
 * after it, while game events arrive through the handlers and are stamped with the shared battle
 * time. Report reads the collected state at the end. Watch attaches the same handlers without
 * preparing or running anything.
 */
#include "main/HeadlessRunner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/App.h"
#include "app/AppModel.h"
#include "app/SceneManager.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/GameManager.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "engine/Gestures.h"
#include "engine/MainLoop.h"
#include "engine/UIControls.h"
#include "features/FlyChestAnimDialog.h"
#include "features/FlyChestSystem.h"
#include "features/GameGuideSystem.h"
#include "features/GoodsConfig.h"
#include "features/Loading.h"
#include "features/PropSystem.h"
#include "framework/Dialog.h"
#include "framework/NoticeBoard.h"
#include "main/PlayerBot.h"
#include "platform/MaxSdk.h"

namespace {
// Keeps report times to the millisecond: 12.34567 becomes 12.346.
double Round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

}  // namespace

// The screen centre of the first active button of that name, if one is showing.
std::optional<engine::Vec2> ButtonCentre(engine::World& world, const std::string& name) {
    // A button of the right name but without a rect transform or canvas has no screen position, so
    // the search goes on to the next one. The result holds for this moment only; callers ask again
    // for each tap.
    for (engine::Button* b : world.FindObjectsOfType<engine::Button>()) {
        if (b->gameObject().Name() != name) continue;
        const auto* rt = b->gameObject().GetComponent<engine::RectTransform>();
        const engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
        if (!rt || !canvas) continue;
        return canvas->CanvasToScreen(rt->WorldRect().Center());
    }
    return std::nullopt;
}

namespace {
// The screen centre of the chest while it is in the air.
std::optional<engine::Vec2> FlyingChestCentre(engine::World& world) {
    // The dialog can exist while its chest is not flying, so the flying state decides. Even then
    // the result is empty if no button of that name can be placed on the screen.
    for (FlyChestAnimDialog* d : world.FindObjectsOfType<FlyChestAnimDialog>()) {
        if (d->Flying()) return ButtonCentre(world, "FlyChestButton");
    }
    return std::nullopt;
}

// A snapshot of the level's actors for the report. Actors without data are left out, as they have
// no id to report.
nlohmann::ordered_json ActorsNow() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (GameActor* a : App::Instance().GetSystem<ActorSystem>().NowLevelActors()) {
        if (!a->ownActorData) continue;
        nlohmann::ordered_json o;
        o["actorID"] = a->ownActorData->actorID;
        o["actorType"] = static_cast<int>(a->ownActorData->actorType);
        o["owner"] = static_cast<int>(a->Owner());
        o["level"] = a->ownActorData->level;
        o["state"] = static_cast<int>(a->NowActorState());
        nlohmann::ordered_json to = nlohmann::ordered_json::array();
        // Only fight actors carry lines; any other kind reports an empty "to" list. A line without
        // an end actor is skipped, since it has no target id to name.
        if (auto* f = dynamic_cast<GameFightActor*>(a)) {
            for (auto& l : f->relatedLines) {
                if (l->endGameActor && l->endGameActor->ownActorData)
                    to.push_back(l->endGameActor->ownActorData->actorID);
            }
        }
        o["to"] = to;
        list.push_back(o);
    }
    return list;
}
}  // namespace

// The handlers capture this runner, so they must leave the systems before it goes. With the App
// already gone there is nothing to detach from, and asking for the instance is avoided. The
// per-actor handlers keep no handle to remove; they check _alive instead.
HeadlessRunner::~HeadlessRunner() {
    if (!App::HasInstance()) return;
    auto& app = App::Instance();
    app.GetSystem<LineSystem>().OnLineAdded.Remove(_lineAdded);
    app.GetSystem<LineSystem>().OnLineBroken.Remove(_lineBroken);
    app.GetSystem<LevelSystem>().OnLevelResult.Remove(_levelResult);
    app.GetSystem<GameGuideSystem>().OnGuideShown.Remove(_guideShown);
    app.GetSystem<GameGuideSystem>().OnGuideHidden.Remove(_guideHidden);
    app.GetSystem<FlyChestSystem>().OnFlyChestShown.Remove(_chestShown);
    app.GetSystem<FlyChestSystem>().OnFlyChestTapped.Remove(_chestTapped);
    app.GetSystem<FlyChestSystem>().OnFlyChestOpened.Remove(_chestOpened);
}

// Order matters here: script, then level, then seed, then loading, then the battle's first tick,
// and the event handlers last. A false return leaves the reason in error, and Run must not follow
// it.
bool HeadlessRunner::Prepare(const HeadlessOptions& given, std::string& error) {
    _options = given;
    if (!given.script.empty()) {
        auto text = engine::ReadWholeFile(given.script);
        if (!text) {
            error = given.script + ": cannot read the script";
            return false;
        }
        // Besides the steps, the parser fills _setup with what a recording knows about its battle:
        // level, clocks, seeds, stocks. A handwritten script may leave those empty, so each use
        // below checks first.
        auto steps = ParseScript(*text, given.script, error, &_setup);
        if (!steps) return false;
        _steps = std::move(*steps);
    }
    // A recorded battle brings its level and its end; flags still win.
    if (!_options.level && _options.levelFile.empty() && _setup.level)
        _options.level = _setup.level;
    // The limit always has a value in the options, so a separate flag tells whether the user chose
    // it. Only an unchosen limit gives way to the recorded one.
    if (!_options.maxSecondsGiven && _setup.maxSeconds) _options.maxSeconds = *_setup.maxSeconds;
    if (_setup.screen)
        _engine.screen() = {static_cast<int>(_setup.screen->x), static_cast<int>(_setup.screen->y),
                            _setup.dpi};
    const HeadlessOptions& options = _options;
    App& app = App::Instance();
    auto& levels = app.GetSystem<LevelSystem>();
    if (!options.levelFile.empty()) {
        auto text = engine::ReadWholeFile(options.levelFile);
        if (!text) {
            error = options.levelFile + ": cannot read the level file";
            return false;
        }
        // Read once, under the user's own file name: a level with a bad actor is no level.
        auto config = LevelLoader::ParseLevelFile(*text, options.levelFile, error);
        if (!config) return false;
        // The number comes from the flag, else from the file if positive, else from the stored
        // level, and is then clamped. With no flag, a file saying 0 and a stored level of 7, the
        // file is played as level 7.
        const int id =
            std::clamp(options.level.value_or(config->levelID > 0 ? config->levelID
                                                                  : levels.LevelID().Value()),
                       1, LevelSystem::MaxLevelNumber);
        // The user's text takes the place of the asset under the path that level id maps to, so
        // the ordinary loading by number picks it up. The same id must therefore be set as the
        // current level below.
        _engine.resources().SetOverride("Level/" + std::to_string(LevelLoader::FixLevelID(id)),
                                        *text);
        levels.LevelID().SetValue(id);
    } else {
        if (options.level) levels.LevelID().SetValue(*options.level);
        const int id = levels.LevelID().Value();
        const std::string path = "Level/" + std::to_string(LevelLoader::FixLevelID(id));
        auto text = _engine.resources().LoadText(path);
        if (!text) {
            error = "level " + std::to_string(id) + ": the asset folder has no " + path + ".json";
            return false;
        }
        // Parsed just to report a broken level before the loading starts; the result is dropped.
        if (!LevelLoader::ParseLevelFile(*text, path + ".json", error)) return false;
    }
    // Seeded before the loading: the SDKs' start (the device id) draws from it as it
    // always did.
    // A window's first battle brings the seed its loading began with.
    if (options.seed)
        _engine.random().InitState(*options.seed);
    else if (_setup.loadingSeed)
        _engine.random().InitState(*_setup.loadingSeed);
    // Nobody is there to press a shown ad's close button.
    platform::MaxSdk::Instance().SetAutoClose(true);
    // Guide steps and the chest can show up as soon as the battle's managers start, so these
    // handlers go in before the loading. The actor and line handlers need a loaded level and wait
    // for Subscribe.
    SubscribeFeatures();
    // As a player starts: the loading scene starts the SDKs (a script's video buttons
    // find videos loading or ready) and the login, then enters the game.
    if (!EnterThroughLoading(error)) return false;
    // The caller's hook runs with the game scene entered but before the tick that starts the
    // battle's managers.
    if (beforeBattle) beforeBattle();
    StepRecordedLoading();  // the frame the window loaded the level in
    _engine.Tick();         // the battle's managers start: the level loads
    if (auto* fake = _engine.time().fakeClock()) {
        // A recorded battle's timers read the wall clock the window had, to the millisecond.
        _wallBase = _setup.utc.value_or(fake->UtcMilliseconds());
        // Pauses recorded for frame 0 must hold before the clock takes that frame's step, or
        // paused time would count as played.
        PlayPausesBefore(0, 0);
        // The step of frame 0 is spent here, which is why Run raises its frame counter before it
        // reads the next one. Without a recording the step is one frame at the chosen rate, 1/60 s
        // at 60 fps.
        fake->Advance(_setup.frames.empty() ? 1.0 / options.fps : _setup.frames[0]);
        if (!_setup.frames.empty()) StepRealTime(_setup.real, _realNext, 0, _setup.frames[0]);
        // The battle's timers read the wall clock: it steps as the window's did.
        if (!_setup.wall.empty()) {
            // The wall list holds differences: the first is taken here and Run adds the rest from
            // frame 1 on, always against _wallBase.
            _wallAt = _setup.wall[0];
            fake->SetUtcMilliseconds(_wallBase + _wallAt);
        }
    }
    GameManager* gm = GameManager::IsInited() ? GameManager::Instance() : nullptr;
    if (!gm) {
        error = "the Game scene has no GameManager";
        return false;
    }
    auto& actors = app.GetSystem<ActorSystem>();
    if (actors.NowLevelActors().empty()) {
        error = "level " + std::to_string(levels.LevelID().Value()) +
                " has no actors (missing or broken level asset)";
        return false;
    }
    // Drags name actors by id, which can be checked only once the level is loaded. Failing here
    // names the step; Run would silently pass over a drag with a missing actor.
    for (std::size_t i = 0; i < _steps.size(); ++i) {
        const auto& s = _steps[i];
        if (s.kind != ScriptStep::Kind::Drag) continue;
        for (int id : {s.fromActor, s.toActor}) {
            if (!actors.FindActorByID(id)) {
                error = options.script + ": step " + std::to_string(i) + ": no actor with id " +
                        std::to_string(id);
                return false;
            }
        }
    }
    if (gm->NowGameState() == GameState::Ready && !_setup.ready)
        gm->StartGame();  // as the ready screen's start does
    // Recorded stocks are set after the level has loaded and started, so they have the last word
    // over what the start did. A prop id the game does not know is ignored.
    if (_setup.coins) app.CurrencyModel().Coin.SetValue(*_setup.coins);
    for (const auto& [id, stock] : _setup.props) {
        if (auto* prop = app.GetSystem<PropSystem>().FindProp(id)) prop->SetValue(stock);
    }
    // The chest's minute counts from this battle's start, not from when the program began.
    app.GetSystem<FlyChestSystem>().RestartFlyChestTimer();
    // Last, so that the owners noted as the starting point are those of the prepared battle and
    // nothing done above is reported as a capture or a laid line.
    Subscribe();
    return true;
}

// Ticks the engine until the game stage scene is active. The frame limit keeps a loading that
// never finishes from hanging the run.
bool HeadlessRunner::EnterThroughLoading(std::string& error) {
    Loading::SetSkipFixedWait(_options.skipLoadingWait);
    ::SceneManager::LoadScene(::SceneManager::LoadingScene);
    auto* fake = _engine.time().fakeClock();
    const double dt = 1.0 / _options.fps;
    // The loading takes about 2.5 s; ten times that means it is stuck.
    const int maxFrames = static_cast<int>(25.0 * _options.fps) + 2;
    // A window's recorded loading steps as the window's did, so the battle's clock starts
    // where the window's did.
    const bool recorded = fake && !_setup.loadingFrames.empty();
    if (recorded) {
        // Started at the window's date, the loading ends where the window's did.
        _loadingWallBase = fake->UtcMilliseconds();
        if (_setup.utc) {
            _loadingWallBase = *_setup.utc;
            // The recorded date belongs to the end of the loading, so the steps are taken back off
            // it. With a date of 100000 ms and steps of 16 and 17 the base is 99967, and replaying
            // both lands on 100000 again.
            for (std::int64_t step : _setup.loadingWall) _loadingWallBase -= step;
        }
        // Where the window's pointer sat before anyone moved it (only hover could tell).
        if (_setup.loadingPointer) _engine.input().SetPointerPosition(*_setup.loadingPointer);
    }
    for (int frame = 0; _engine.world().ActiveSceneName() != ::SceneManager::GameStageScene;
         ++frame) {
        if (frame > maxFrames) {
            error = "the loading scene did not enter the game";
            return false;
        }
        // Nobody is there to confirm the offline notice either.
        using Veyloft::Dialog::DialogManager;
        using Veyloft::Dialog::YesNoDialog;
        // Pressing OK through the button's own click event takes the same path as a player's
        // press. Without it the loading would wait until the frame limit.
        if (DialogManager::IsInited() && DialogManager::Instance()->IsActive<YesNoDialog>()) {
            auto* notice = DialogManager::Instance()->GetDialog<YesNoDialog>();
            if (notice && notice->_btnOk) notice->_btnOk->onClick.Invoke();
        }
        // A recorded frame moves the clock before its tick, while an unrecorded one moves it
        // after, leaving out the first frame. With the fixed wait skipped, the unrecorded clock is
        // not moved here at all.
        if (recorded) StepRecordedLoading();
        _engine.Tick();
        if (!recorded && fake && !_options.skipLoadingWait && frame > 0) fake->Advance(dt);
    }
    return true;
}

// Spends one recorded loading frame per call and does nothing once they run out or when the clock
// is real. Prepare calls it once more after the loading loop, so the position is kept in members.
void HeadlessRunner::StepRecordedLoading() {
    auto* fake = _engine.time().fakeClock();
    if (!fake || _loadingNext >= _setup.loadingFrames.size()) return;
    fake->Advance(_setup.loadingFrames[_loadingNext]);
    StepRealTime(_setup.loadingReal, _loadingRealNext, _loadingNext,
                 _setup.loadingFrames[_loadingNext]);
    // The wall list may be shorter than the frame list; later frames then leave the date as the
    // clock has it.
    if (_loadingNext < _setup.loadingWall.size()) {
        _loadingWallAt += _setup.loadingWall[_loadingNext];
        fake->SetUtcMilliseconds(_loadingWallBase + _loadingWallAt);
    }
    ++_loadingNext;
}

// The list is sparse: it names just the frames whose real time differed from their game step. It
// must be in frame order and asked for frame by frame, because an entry that is passed over blocks
// those behind it.
void HeadlessRunner::StepRealTime(const std::vector<std::pair<std::size_t, double>>& real,
                                  std::size_t& next, std::size_t frame, double step) {
    auto* fake = _engine.time().fakeClock();
    if (!fake || next >= real.size() || real[next].first != frame) return;
    // The clock has already moved by the step, so only the difference is added. A frame with a
    // step of 0.1 s that really took 0.5 s adds 0.4 s of real time.
    fake->AdvanceRealOnly(real[next].second - step);
    ++next;
}

// Applies the pause and resume steps due up to this frame ahead of the clock's advance. Each is
// marked so that neither a later call nor Run plays it twice. Steps timed in seconds have no frame
// and are left to Run; framed steps must be in ascending order, as the scan stops at the first
// later one.
void HeadlessRunner::PlayPausesBefore(std::size_t frame, std::size_t from) {
    _playedEarly.resize(_steps.size());
    for (std::size_t i = from; i < _steps.size(); ++i) {
        const ScriptStep& s = _steps[i];
        if (!s.frame) continue;
        if (*s.frame > frame) break;
        if (s.kind != ScriptStep::Kind::Pause || _playedEarly[i]) continue;
        _playedEarly[i] = true;
        _engine.SetPaused(s.down);
    }
}

// Every event needs an "at" time, since the entry that marks the cut takes over the time of the
// first dropped event.
void HeadlessRunner::Record(nlohmann::ordered_json event) {
    if (_events.size() < _options.maxEvents) {
        _events.push_back(std::move(event));
        return;
    }
    // A stalemate of lines laid and broken over and over would grow the report without end.
    if (_eventsCut == 0) {
        nlohmann::ordered_json cut;
        cut["type"] = "events_cut";
        cut["at"] = event["at"];
        cut["dropped"] = 0;
        _events.push_back(std::move(cut));
    }
    // The cut entry stays last because nothing is appended after it. With a limit of 100 the list
    // ends at 101 entries, and the last one counts the rest.
    _events.back()["dropped"] = ++_eventsCut;
}

void HeadlessRunner::SubscribeFeatures() {
    auto& app = App::Instance();
    auto& guide = app.GetSystem<GameGuideSystem>();
    _guideShown = guide.OnGuideShown.Add([this](const GuideLevelData& step) {
        nlohmann::ordered_json e;
        e["type"] = "guide_step";
        e["at"] = Round3(_battleTime);
        e["id"] = step.guideID;
        e["ended"] = nullptr;
        // The position is taken before the event is appended, so it is the index of the new entry.
        // It stays valid because entries are never removed or moved.
        const std::size_t at = _events.size();
        Record(std::move(e));
        // A step recorded after the event list was cut has no entry to end.
        if (_eventsCut == 0) _openGuideSteps.emplace_back(step.guideID, at);
    });
    // Fills in the end of a step already in the list. The oldest open step with that id is closed;
    // an id with no open entry, such as one dropped by the cut, changes nothing.
    _guideHidden = guide.OnGuideHidden.Add([this](int id, bool finished) {
        for (auto it = _openGuideSteps.begin(); it != _openGuideSteps.end(); ++it) {
            if (it->first != id) continue;
            _events[it->second]["ended"] = Round3(_battleTime);
            _events[it->second]["endedBy"] = finished ? "finish" : "reset";
            _openGuideSteps.erase(it);
            return;
        }
    });
    auto& chest = app.GetSystem<FlyChestSystem>();
    // The handlers below copy this helper, as they outlive the function that defines it.
    auto plain = [this](const char* type) {
        nlohmann::ordered_json e;
        e["type"] = type;
        e["at"] = Round3(_battleTime);
        Record(std::move(e));
    };
    _chestShown = chest.OnFlyChestShown.Add([plain] { plain("chest_shown"); });
    _chestTapped = chest.OnFlyChestTapped.Add([plain] { plain("chest_tapped"); });
    _chestOpened = chest.OnFlyChestOpened.Add(
        [this](int setID, const std::vector<RewardData>& paid, bool byVideo) {
            nlohmann::ordered_json e;
            e["type"] = "chest_opened";
            e["at"] = Round3(_battleTime);
            e["set"] = setID;
            nlohmann::ordered_json rewards = nlohmann::ordered_json::array();
            for (const RewardData& r : paid)
                rewards.push_back({{"goods", r.GoodsID}, {"count", r.Count}});
            e["rewards"] = rewards;
            e["video"] = byVideo;
            Record(std::move(e));
        });
}

// Needs the level's actors to exist: it walks them once, so an actor that appears later gets no
// capture handler.
void HeadlessRunner::Subscribe() {
    auto& app = App::Instance();
    for (GameActor* a : app.GetSystem<ActorSystem>().NowLevelActors()) {
        // Barriers are not followed, so their changes never show up as captures.
        if (!a->ownActorData || a->ownActorData->IsBarrier()) continue;
        _owners.emplace_back(a->ownActorData->actorID, static_cast<int>(a->Owner()));
        // An actor may outlive the runner. The weak pointer expires with the runner's _alive, and
        // it must be tested before anything reached through this.
        a->OnActorGroupChanged.Add([this, alive = std::weak_ptr<int>(_alive)](GameActor* g) {
            if (alive.expired()) return;
            const int id = g->ownActorData->actorID;
            for (auto& [aid, owner] : _owners) {
                if (aid != id) continue;
                const int now = static_cast<int>(g->Owner());
                // A group change that keeps the owner is no capture. When the owner goes from 1 to
                // 2, the event says from 1 to 2 and 2 becomes the value the next change is
                // compared with.
                if (now != owner) {
                    nlohmann::ordered_json e;
                    e["type"] = "capture";
                    e["at"] = Round3(_battleTime);
                    e["actorID"] = id;
                    e["from"] = owner;
                    e["to"] = now;
                    Record(std::move(e));
                    owner = now;
                }
            }
        });
    }
    auto lineEvent = [this](const char* type, const LineModelPtr& l) {
        // A line missing either end has no pair of ids to report and leaves no event.
        if (!l->beginGameActor || !l->endGameActor) return;
        nlohmann::ordered_json e;
        e["type"] = type;
        e["at"] = Round3(_battleTime);
        e["from"] = l->beginGameActor->ownActorData->actorID;
        e["to"] = l->endGameActor->ownActorData->actorID;
        e["owner"] = static_cast<int>(l->beginGameActor->Owner());
        Record(std::move(e));
    };
    auto& lines = app.GetSystem<LineSystem>();
    _lineAdded =
        lines.OnLineAdded.Add([lineEvent](const LineModelPtr& l) { lineEvent("line_laid", l); });
    _lineBroken =
        lines.OnLineBroken.Add([lineEvent](const LineModelPtr& l) { lineEvent("line_broken", l); });
    _levelResult = app.GetSystem<LevelSystem>().OnLevelResult.Add([this](bool won) {
        // The first result stands; later ones would overwrite the time and the snapshot.
        if (_resultAt) return;
        _result = won ? "won" : "lost";
        _resultAt = _battleTime;
        // The battle runs on for a while after the result, so the actors are captured now rather
        // than when the report is written.
        _actorsAtResult = ActorsNow();
        _seconds = _battleTime;
    });
}

namespace {

// The runner's side of the shared frame loop: feeds script steps and bot gestures
// before each frame, steps the fake clock after it.
class BattleDriver final : public engine::FrameDriver {
public:
    BattleDriver(std::function<bool()> beforeFrame, std::function<void()> afterFrame)
        : _before(std::move(beforeFrame)), _after(std::move(afterFrame)) {}
    // A quit request ends the loop before the callback, so no script step or gesture is started
    // for a frame that will not run.
    bool BeginFrame(engine::Engine& eng) override { return !eng.QuitRequested() && _before(); }
    void EndFrame(engine::Engine&) override { _after(); }

private:
    std::function<bool()> _before;
    std::function<void()> _after;
};

}  // namespace

// Plays the prepared battle to its end. The two callbacks share the locals here by reference,
// which holds because the main loop returns before they go out of scope.
void HeadlessRunner::Run() {
    const double dt = 1.0 / _options.fps;
    engine::GestureQueue gestures;
    // A full-screen ad's cover takes the presses on it, as in the window.
    gestures.takePress = [](engine::Vec2 pixels) {
        platform::MaxSdk* sdk = platform::MaxSdk::Existing();
        return sdk && sdk->IsShowingFullscreenAd() && sdk->HandlePointerDown(pixels);
    };
    PlayerBot bot;
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    std::size_t next = 0;
    std::vector<double> pendingChest;  // chest steps waiting for the gestures before them
    auto* fake = _engine.time().fakeClock();
    std::size_t frame = 0;
    _playedEarly.resize(_steps.size());
    BattleDriver driver(
        [&] {
            // The limit is on battle time and applies even with script steps or gestures still
            // outstanding.
            if (_battleTime >= _options.maxSeconds) return false;
            // The window drew its seed as its battle's first frame began.
            if (frame == 0 && _setup.seed) _engine.random().InitState(*_setup.seed);
            if (fake && frame > 0 && frame < _setup.wall.size()) {
                _wallAt += _setup.wall[frame];
                fake->SetUtcMilliseconds(_wallBase + _wallAt);
            }
            // A script may go on into the result dialogs: its steps after the usual end are
            // played out to the end of their gestures. Other runs end as they always did.
            if (_resultAt && _battleTime >= *_resultAt + 2.0 && next >= _steps.size()) {
                // With the result at 40 s, the run normally ends at 42 s. If the last script step
                // is set for 45 s, the run continues until that step has started and its gesture
                // is finished, or the time limit comes first.
                const bool lateStep = !_steps.empty() && _steps.back().at >= *_resultAt + 2.0;
                if (!lateStep || !gestures.Busy()) return false;
            }
            // Steps are taken strictly in order, so a step not yet due holds back those behind it.
            // The small margin covers summed steps: ten times 0.1 adds up to slightly less than 1,
            // and a step at 1.0 s would otherwise slip a frame.
            while (next < _steps.size() &&
                   (_steps[next].frame ? *_steps[next].frame <= frame
                                       : _steps[next].at <= _battleTime + 1e-9)) {
                const std::size_t index = next++;
                const auto& s = _steps[index];
                if (s.kind == ScriptStep::Kind::Pause && _playedEarly[index]) continue;
                if (s.kind == ScriptStep::Kind::Drag) {
                    // Looked up again at the moment of the drag, so the gesture uses the actors'
                    // present positions.
                    GameActor* a = actors.FindActorByID(s.fromActor);
                    GameActor* b = actors.FindActorByID(s.toActor);
                    if (a && b)
                        gestures.Drag(a->transform().Position().xy(),
                                      b->transform().Position().xy());
                } else if (s.kind == ScriptStep::Kind::Swipe) {
                    gestures.Swipe(s.from, s.to);
                } else if (s.kind == ScriptStep::Kind::Tap) {
                    // A tap is a drag that ends where it began.
                    gestures.Drag(s.from, s.from);
                } else if (s.kind == ScriptStep::Kind::Pause) {
                    // Reached by pauses timed in seconds; those tied to a frame have usually been
                    // played ahead of the clock.
                    _engine.SetPaused(s.down);
                } else if (s.kind == ScriptStep::Kind::Pointer) {
                    // Sets the raw pointer state directly, without going through the gesture
                    // queue.
                    _engine.input().SetPointerPosition(s.from);
                    _engine.input().SetPointerDown(s.down);
                } else if (s.kind == ScriptStep::Kind::Chest) {
                    // The chest moves: where it is is read when the tap begins.
                    pendingChest.push_back(s.at);
                } else {
                    // A prop step finds its button by number: prop 102 presses the button named
                    // "Prop102".
                    const std::string name = s.kind == ScriptStep::Kind::Prop
                                                 ? "Prop" + std::to_string(s.prop)
                                                 : s.button;
                    // A missing button costs a warning, not the run; the steps after it still
                    // play.
                    if (auto at = ButtonCentre(_engine.world(), name)) {
                        gestures.TapScreen(*at);
                    } else {
                        _engine.log().Write(engine::LogType::Warning,
                                            "Script: no button \"" + name + "\" on screen at " +
                                                std::to_string(s.at) + " s");
                    }
                }
            }
            // A chest tap waits until the gesture queue is idle, so the position it reads is not
            // out of date by the time the press lands.
            while (!pendingChest.empty() && !gestures.Busy()) {
                const double at = pendingChest.front();
                pendingChest.erase(pendingChest.begin());
                if (auto where = FlyingChestCentre(_engine.world())) {
                    gestures.TapScreen(*where);
                } else {
                    _engine.log().Write(
                        engine::LogType::Warning,
                        "Script: no flying chest to tap at " + std::to_string(at) + " s");
                }
            }
            // The bot stops at the result, leaving the closing seconds to the script.
            if (_options.autoplay && !_resultAt) bot.Update(_battleTime, gestures);
            gestures.FeedFrame(_engine);
            return true;
        },
        [&] {
            // A recorded battle steps as its window did; past its frames, as any run.
            ++frame;
            // The counter now names the coming frame, so its recorded step is used. With three
            // recorded frames, Prepare spends index 0, this spends 1 and 2, and from then on the
            // fixed step applies.
            const double step = frame < _setup.frames.size() ? _setup.frames[frame] : dt;
            // Must come before the clock's advance, so that a pause recorded for the coming frame
            // already holds during its step.
            PlayPausesBefore(frame, next);
            if (fake) fake->Advance(step);
            if (frame < _setup.frames.size()) StepRealTime(_setup.real, _realNext, frame, step);
            // Battle time is the sum of the steps and moves with a real clock too; event times,
            // script times and the limit are measured against it.
            _battleTime += step;
            if (afterFrame) afterFrame(_battleTime);
        });
    engine::RunMainLoop(_engine, driver);
    if (!_resultAt) _seconds = _options.maxSeconds;
}

// For a battle that something else drives. The level's actors must already be loaded, as Subscribe
// attaches to those present now.
void HeadlessRunner::Watch() {
    SubscribeFeatures();
    Subscribe();
}

nlohmann::ordered_json HeadlessRunner::Report() const {
    auto& app = App::Instance();
    nlohmann::ordered_json r;
    r["result"] = _result;
    r["seconds"] = Round3(_seconds);
    r["levelID"] = app.GetSystem<LevelSystem>().LevelID().Value();
    // Without a result the actors are read as they stand now. Troops, coins and props below are
    // current values in either case, so after a result they can be later than the actor list.
    r["actors"] = _resultAt ? _actorsAtResult : ActorsNow();
    r["troops"] = app.GetSystem<ActorSystem>().NowLevelActorChilds().size();
    r["coins"] = app.CurrencyModel().Coin.Value();
    nlohmann::ordered_json props = nlohmann::ordered_json::object();
    for (int id : {101, 102, 103}) {
        // A prop that is not found is left out rather than reported as zero.
        if (auto* stock = app.GetSystem<PropSystem>().FindProp(id))
            props[std::to_string(id)] = stock->Value();
    }
    r["props"] = props;
    r["events"] = _events;
    // Only when something is wrong, so that ordinary reports keep their shape.
    if (NoticeBoard::HasInstance() && !NoticeBoard::Instance().Empty()) {
        nlohmann::ordered_json notices = nlohmann::ordered_json::array();
        for (const auto& line : NoticeBoard::Instance().Lines()) notices.push_back(line.second);
        r["notices"] = notices;
    }
    return r;
}

/*
 * Plays a level's guide steps on screen: buildings hidden or revealed, a hint text and a looping
 * hand. CheckGuideBeginLevel clears the last run and calls HandleGuide, which copies the system's
 * current step into showingGuideData and shows it. A line count or a timer ends the step through
 * FinishNowGuide, which moves the system on and calls HandleGuide again for the next one. Three
 * fields keep this in order: _live lets steps show, _onScreen holds the id to report when a step
 * is hidden, and _run tells timers of an earlier start from current ones.
 */
#include "features/GameGuideManager.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "features/GameGuideSystem.h"
#include "framework/JobUtils.h"
#include "framework/LocalizationEvent.h"
#include "framework/LocalizationManager.h"

namespace {

void ShowGuidePart(engine::GameObject* go, bool show) {
    // Accepts null, and leaves an object alone that is already in the wanted state.
    if (go && go->activeSelf() != show) go->SetActive(show);
}

GameActor* FindBuilding(int id) {
    return id ? App::Instance().GetSystem<ActorSystem>().FindActorByID(id) : nullptr;
}

}  // namespace

void GameGuideManager::HandleAwake() {
    guideSystem = &App::Instance().GetSystem<GameGuideSystem>();
}

void GameGuideManager::OnEnable() {
    _languageSub =
        LocalizationEvent::OnLanguageChangedEvent.Add([this](const std::string&) { ShowHint(); });
    _lineSub = App::Instance().GetSystem<LineSystem>().OnPlayerLineChanged.Add(
        [this](int n) { OnPlayerLineChanged(n); });
    _resultSub =
        App::Instance().GetSystem<LevelSystem>().OnLevelResult.Add([this](bool) { Reset(); });
    // The battle's manager is made before this one in the game scene.
    if (GameManager::IsInited()) {
        // Remembered so that OnDisable unsubscribes from this very manager, even if another one is
        // the current instance by then.
        _startOf = engine::MakeWeak(GameManager::Instance());
        _startSub = _startOf->OnGameStarted.Add([this](int) { CheckGuideBeginLevel(); });
    }
}

void GameGuideManager::OnDisable() {
    LocalizationEvent::OnLanguageChangedEvent.Remove(_languageSub);
    DropWatches();
    if (GameManager* gm = _startOf.Get()) gm->OnGameStarted.Remove(_startSub);
    _startOf = nullptr;
    // Without the App there are no systems to unsubscribe from, and the two removals below are
    // skipped.
    if (!App::HasInstance()) return;
    App::Instance().GetSystem<LineSystem>().OnPlayerLineChanged.Remove(_lineSub);
    App::Instance().GetSystem<LevelSystem>().OnLevelResult.Remove(_resultSub);
}

void GameGuideManager::CheckGuideBeginLevel() {
    // Level 1 restarts without passing the ready screen, so its reset happens here.
    Reset();
    // Outdates the timers still pending: one armed during run 1 finds 2 here when it fires and
    // does nothing.
    ++_run;
    // Reset leaves the shown step in place. If it stayed, HandleGuide would take a restarted
    // level's first step for one already showing and return without displaying it.
    DropShowing();
    if (!guideSystem || !guideSystem->CheckNowLevelHasGuide()) return;
    // Reset has just cleared this, and HandleGuide at the end of this method shows nothing while
    // it is false.
    _live = true;
    guideSystem->InitNowLevelGuide();
    ReportBadReferences();
    // Room for the level's largest step, so that showing one in battle allocates nothing.
    for (const GuideLevelData* step : guideSystem->GetNowLevelGuideDatas()) _spareGuide = *step;
    // Room for the level's longest hint, so that showing one in battle allocates nothing.
    if (textGuideDes) {
        const auto& strings = LocalizationManager::Instance().Model();
        std::size_t longest = 0;
        for (const GuideLevelData* step : guideSystem->GetNowLevelGuideDatas()) {
            if (!step->guideDesTag.empty())
                longest = std::max(longest, strings.GetTextByTag(step->guideDesTag).size());
        }
        textGuideDes->text.reserve(longest);
    }
    for (const GuideLevelData* step : guideSystem->GetNowLevelGuideDatas()) {
        if (step->triggerType != GuideBeginTriggerType::TargetTurnToPlayer) continue;
        GameActor* target = FindBuilding(step->targetItemID);
        if (!target) continue;
        // Two steps may name the same target. One subscription is enough, as the handler does not
        // care which step it was made for: it just tries the current one again.
        const bool watched = std::any_of(_watched.begin(), _watched.end(),
                                         [&](const auto& w) { return w.first.Get() == target; });
        if (watched) continue;
        _watched.emplace_back(engine::MakeWeak(target), target->OnActorGroupChanged.Add(
                                                            [this](GameActor*) { HandleGuide(); }));
    }
    // Shows a first step that can trigger at once; otherwise the subscriptions above try again
    // when a target changes owner.
    HandleGuide();
}

// Building ids can be checked only against the actors of the level being played, so this happens
// at level start and not when the config loads. It only logs; the code that shows a step copes
// with a missing building by itself.
void GameGuideManager::ReportBadReferences() {
    auto& log = engine::Engine::Get().log();
    const auto& strings = LocalizationManager::Instance().Model();
    const int level = App::Instance().GetSystem<LevelSystem>().LevelID().Value();
    for (const GuideLevelData* step : guideSystem->GetNowLevelGuideDatas()) {
        const std::string where = GameGuideConfig::ResourcePath() + ".json: guide " +
                                  std::to_string(step->guideID) + " of level " +
                                  std::to_string(level) + ": ";
        auto check = [&](const char* field, int id) {
            if (id == 0 || FindBuilding(id)) return;
            const std::string problem =
                where + field + " " + std::to_string(id) + " is not a building of this level";
            if (guideSystem->FirstReport(problem))
                log.Write(engine::LogType::Error, problem + "; that part of the step is skipped");
        };
        check("targetItemID", step->targetItemID);
        check("moveBeginItemID", step->moveBeginItemID);
        check("moveEndItemID", step->moveEndItemID);
        for (int id : step->needHideItemIDs) check("needHideItemIDs", id);
        for (int id : step->needShowItemIDs) check("needShowItemIDs", id);
        if (!step->guideDesTag.empty() && !strings.HasTag(step->guideDesTag)) {
            const std::string problem =
                where + "guideDesTag '" + step->guideDesTag + "' is not in the string table";
            if (guideSystem->FirstReport(problem))
                log.Write(engine::LogType::Error, problem + "; the step shows no text");
        }
    }
}

void GameGuideManager::DropShowing() {
    if (!showingGuideData) return;
    _spareGuide = std::move(*showingGuideData);  // its room is kept for the next step
    showingGuideData.reset();
}

// Reached from level start, from owner changes and after a finished step, so it has to be harmless
// when there is nothing new to show.
void GameGuideManager::HandleGuide() {
    if (!_live || !guideSystem || !guideSystem->CheckNowLevelHasGuide()) return;
    const GuideLevelData* step = guideSystem->GetNowGuideLevelData();
    if (!step || !guideSystem->CheckGuideCanTrigger(step)) return;
    // Another owner change while the step shows must not arm its timer twice.
    if (showingGuideData && showingGuideData->guideID == step->guideID) return;
    // The assignment can reuse the room already held by the spare's string and lists, and the move
    // passes that room on to the shown step without a second copy.
    _spareGuide = *step;
    showingGuideData.emplace(std::move(_spareGuide));
    for (int id : step->needHideItemIDs) {
        if (GameActor* a = FindBuilding(id)) a->HideActor();
    }
    // Runs after the hiding, so a building named in both lists gets ShowActor last.
    for (int id : step->needShowItemIDs) {
        if (GameActor* a = FindBuilding(id)) a->ShowActor();
    }
    if (step->NeedShowMoveAnimGuid()) {
        GameActor* begin = FindBuilding(step->moveBeginItemID);
        GameActor* end = FindBuilding(step->moveEndItemID);
        // The hand needs both ends. If one is missing, the step still shows its hint and can still
        // finish.
        if (begin && end) ShowGuideMoveAnim(*begin, *end);
    }
    // Set before ShowHint, which does nothing while this is 0.
    _onScreen = step->guideID;
    ShowHint();
    guideSystem->SetGuideOnScreen(_onScreen);
    guideSystem->OnGuideShown.Invoke(*step);
    DelayToCheckGuideFinish(*step);
}

void GameGuideManager::ShowHint() {
    // Again on a language switch, so the hint speaks the language the player picked.
    const GuideLevelData* step = showingGuideData ? &*showingGuideData : nullptr;
    // After a reset showingGuideData still holds its step, so it is the zero in _onScreen that
    // keeps a language switch from bringing the hidden hint back.
    if (!_onScreen || !step || step->guideDesTag.empty() || !textGuideDes) return;
    if (!LocalizationManager::Instance().Model().HasTag(step->guideDesTag)) return;
    // Written straight into the label's string, to make use of the room reserved at level start.
    LocalizationManager::Instance().Model().TextByTagInto(step->guideDesTag, textGuideDes->text);
    ShowGuidePart(&textGuideDes->gameObject(), true);
    ShowGuidePart(guideDesPanel, true);
}

// Goes in two steps, from the world to the screen through the game camera and from there to canvas
// units. A missing camera or canvas just drops its step.
engine::Vec2 GameGuideManager::GamePosTurnToUI(engine::Vec3 position) const {
    const engine::Vec2 screen =
        cameraGame ? cameraGame->WorldToScreen(position, engine::Engine::Get().screen())
                   : engine::Vec2{position.x, position.y};
    return cameraUI ? cameraUI->ScreenToCanvas(screen) : screen;
}

void GameGuideManager::ShowGuideMoveAnim(GameActor& begin, GameActor& end) {
    if (!guideHand) return;
    _handFrom = engine::MakeWeak(&begin);
    _handTo = engine::MakeWeak(&end);
    _handT = 0;
    // Placed before it is made visible, so the hand does not first appear where the last step left
    // it.
    PlaceHand();
    ShowGuidePart(&guideHand->gameObject(), true);
    auto& tweens = engine::Engine::Get().tweens();
    // A tween still running from an earlier step would go on writing _handT alongside the new one.
    _handTween.Kill();
    _handTween = tweens
                     .To([this] { return _handT; },
                         [this](float t) {
                             _handT = t;
                             PlaceHand();
                         },
                         1.f, HandMoveSeconds)
                     .SetEase(engine::Ease::InOutSine)
                     .SetLoops(-1, engine::LoopType::Restart)
                     .SetTarget(&guideHand->gameObject());
}

void GameGuideManager::PlaceHand() {
    const GameActor* from = _handFrom.Get();
    const GameActor* to = _handTo.Get();
    // Once either building is gone, the hand keeps its last position.
    if (!guideHand || !from || !to) return;
    // Both ends are mapped every time, so the hand stays on its buildings through a
    // camera shake or a resized window.
    const engine::Vec2 a = GamePosTurnToUI(from->transform().Position());
    const engine::Vec2 b = GamePosTurnToUI(to->transform().Position());
    // With a at (100, 200), b at (300, 200) and _handT at 0.25, the hand stands at (150, 200).
    guideHand->anchoredPosition = engine::Vec2::Lerp(a, b, _handT);
}

void GameGuideManager::LateUpdate() {
    // Places the hand again after the tween has done so, since the camera or the buildings may
    // have moved in between.
    if (HandShowing()) PlaceHand();
}

bool GameGuideManager::HandShowing() const {
    return guideHand && guideHand->gameObject().activeSelf();
}

bool GameGuideManager::HintShowing() const {
    if (!textGuideDes || !textGuideDes->gameObject().activeSelf()) return false;
    // With a panel, the label's own active flag is not enough, because HideGuide switches off the
    // panel alone.
    return !guideDesPanel || guideDesPanel->activeSelf();
}

void GameGuideManager::DelayToCheckGuideFinish(const GuideLevelData& step) {
    if (step.guideFinishTriggerType != GuideFinishTriggerType::DelayTime) return;
    // A reset does not cancel the timer: it still moves the current step on when it
    // fires, as long as the level has not been started again meanwhile.
    engine::Weak<GameGuideManager> self = engine::MakeWeak(this);
    const int run = _run;
    // Captures a weak handle and the run number rather than this, so a manager destroyed during
    // the delay is simply not found.
    JobUtils::Delay(static_cast<float>(step.guideFinishValue), [self, run] {
        GameGuideManager* m = self.Get();
        if (m && m->_run == run) m->FinishNowGuide();
    });
}

// Also runs when a timer fires after a reset. The system's step still moves on, but _onScreen is
// already 0, so no second hidden event goes out, and HandleGuide stops at _live.
void GameGuideManager::FinishNowGuide() {
    // Comes first, so that HandleGuide at the end asks for the step after this one.
    if (guideSystem) guideSystem->FinishNowGuide();
    DropShowing();
    if (_onScreen && guideSystem) {
        guideSystem->SetGuideOnScreen(0);
        // The flag is true for a step that ran to its finish and false for one cut off by Reset.
        // _onScreen is cleared only afterwards, because the event still needs the id.
        guideSystem->OnGuideHidden.Invoke(_onScreen, true);
    }
    _onScreen = 0;
    HideGuide();
    HandleGuide();
}

void GameGuideManager::OnPlayerLineChanged(int count) {
    const GuideLevelData* step = showingGuideData ? &*showingGuideData : nullptr;
    if (!_live || !step || step->guideFinishTriggerType != GuideFinishTriggerType::PlayerLineCount)
        return;
    // Needs an exact match. For a finish value of 0, a test for "at least" would end the step at
    // the first change, whatever the count.
    if (count == step->guideFinishValue) FinishNowGuide();
}

void GameGuideManager::HideGuide() {
    _handTween.Kill();
    _handFrom = nullptr;
    _handTo = nullptr;
    if (guideHand) ShowGuidePart(&guideHand->gameObject(), false);
    if (textGuideDes)
        ShowGuidePart(guideDesPanel ? guideDesPanel : &textGuideDes->gameObject(), false);
}

void GameGuideManager::DropWatches() {
    for (auto& [actor, sub] : _watched) {
        // A building destroyed in the meantime took its event with it, leaving nothing to remove.
        if (GameActor* a = actor.Get()) a->OnActorGroupChanged.Remove(sub);
    }
    _watched.clear();
}

void GameGuideManager::Reset() {
    DropWatches();
    if (_onScreen && guideSystem) {
        guideSystem->SetGuideOnScreen(0);
        guideSystem->OnGuideHidden.Invoke(_onScreen, false);
    }
    _onScreen = 0;
    HideGuide();
    // Also stops OnPlayerLineChanged from finishing the step that showingGuideData still holds.
    _live = false;
}

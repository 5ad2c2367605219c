#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "features/GameGuideConfig.h"
#include "framework/ComponentSingleton.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine
class GameActor;
class GameGuideSystem;
class GameManager;

// Shows the current guide step of the game scene: the hand sliding from building to
// building, the hint text, the buildings hidden or revealed; and listens for what
// ends a step. Lives in the game scene; the system behind it knows the current step.
class GameGuideManager : public Tessel::ComponentSingleton<GameGuideManager> {
public:
    static constexpr float HandMoveSeconds = 1.f;

    engine::RectTransform* guideHand =
        nullptr;  // on the UI layer, anchored at its canvas's lower left
    engine::Camera* cameraGame = nullptr;
    // The UI layer the hand is drawn on. Our canvases are drawn in screen space, so the
    // canvas's own screen mapping stands in for a UI camera.
    engine::Canvas* cameraUI = nullptr;
    engine::Text* textGuideDes = nullptr;
    engine::GameObject* guideDesPanel =
        nullptr;  // shown with the hint; the label's own object when null
    GameGuideSystem* guideSystem = nullptr;
    std::optional<GuideLevelData> showingGuideData;  // the step on screen, kept as a copy

    // Called by the battle flow when a level starts, once every actor plays.
    void CheckGuideBeginLevel();
    // Drops the building subscriptions and hides hand and text; the current step stays.
    void Reset();
    // Battlefield position to canvas units of the hand's canvas.
    engine::Vec2 GamePosTurnToUI(engine::Vec3 position) const;
    // Starts the hand between two buildings, over and over.
    void ShowGuideMoveAnim(GameActor& begin, GameActor& end);
    void DelayToCheckGuideFinish(const GuideLevelData& step);
    void FinishNowGuide();
    // Shows the current step when it may show; a step already on screen stays as it is.
    void HandleGuide();
    // The hand is sliding between the buildings of the step on screen.
    bool HandShowing() const;
    bool HintShowing() const;

    void HandleAwake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void HideGuide();
    void ShowHint();
    void DropWatches();
    void ReportBadReferences();
    void OnPlayerLineChanged(int count);
    void PlaceHand();
    // Clears the step on screen, keeping its room in _spareGuide.
    void DropShowing();

    // Owner-change subscriptions of the watched target buildings (pooled, so weak).
    std::vector<std::pair<engine::Weak<GameActor>, engine::EventId>> _watched;
    engine::EventId _lineSub = 0, _resultSub = 0, _startSub = 0, _languageSub = 0;
    GuideLevelData _spareGuide;          // room the step on screen is copied into
    engine::Weak<GameManager> _startOf;  // the battle manager _startSub belongs to
    engine::TweenHandle _handTween;
    engine::Weak<GameActor> _handFrom, _handTo;
    float _handT = 0;
    int _onScreen = 0;  // id of the step whose hand or text shows; 0 for none
    // Level starts so far: a timed finish armed during an earlier start of the level
    // does nothing, so a restart cannot cut short the steps shown again.
    int _run = 0;
    // Between a level's start and the next reset: only then does a step show.
    bool _live = false;
};

#pragma once
#include <functional>
#include <vector>

#include "battle/ActorSystem.h"
#include "battle/ActorTypes.h"
#include "battle/GameManager.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/UI.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The ready screen: the level number, settings and the start button.
class GameReadyUI : public engine::Component {
public:
    engine::Text* levelText = nullptr;
    engine::Button* btnSetting = nullptr;
    engine::Button* btnStartGame = nullptr;
    engine::GameObject* gameReadyPanel = nullptr;
    std::function<void()> onStartGameAction;
    // Opens the settings dialog.
    std::function<void()> onSettingAction;

    void AddStartGameAction(std::function<void()> action) { onStartGameAction = std::move(action); }
    void RefreshGameReadyUI(bool show);
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _start = 0, _setting = 0, _level = 0;
};

// The battle screen: the level number, the restart and pause buttons and the prop
// panel. Esc pauses too.
class GameUI : public engine::Component {
public:
    engine::Text* levelText = nullptr;
    engine::Button* btnRestart = nullptr;
    engine::Button* btnPause = nullptr;
    engine::GameObject* gameUIPanel = nullptr;
    engine::GameObject* propPanel = nullptr;

    void RefreshGameUI(bool show);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::EventId _restart = 0, _level = 0, _pause = 0;
};

// One side's segment of the strength bar.
class GameProgressItem : public engine::Component {
public:
    ActorGroupType actorGroupType = ActorGroupType::Player;
    engine::RectTransform* itemRect = nullptr;

    void Refresh(float width);
    ActorGroupType GetGroupType() const { return actorGroupType; }
};

// How the strength on the map is divided between the sides, refreshed once a second.
class GameProgressUI : public engine::Component {
public:
    std::vector<GameProgressItem*> allProgressItem;
    float progressWidthMax = 555;
    double lastRefreshTime = 0;  // wall-clock seconds

    void RefreshProgress();
    void OnEnable() override;
    void Update() override;

private:
    std::vector<GameProgressData> _datas;  // kept: the bar refreshes every second
};

// Offers the rating prompt half a second after the ready screen appears, if the
// screen is still up by then.
class GameReadyAutoShowController : public engine::Component {
public:
    static constexpr float DelaySeconds = 0.5f;
    void OnEnable() override;

private:
    engine::Routine OfferRating();
};

// The battle's handle on the ready and battle screens.
class GameUIManager : public engine::Component, public IGameHud {
public:
    GameUI* gameUI = nullptr;
    GameReadyUI* gameReadyUI = nullptr;

    void EnterGameReady(std::function<void()> startGameAction) override;
    void EnterGame();
    void RefreshGameUI(bool show) override;
    void RefreshGameReadyUI(bool show) override;
};

// "LEVEL {0}" with the stored level number.
std::string LevelLabel();

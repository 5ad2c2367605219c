#pragma once
#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/Tween.h"
#include "framework/Dialog.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
}  // namespace engine
class GameManager;

// The overlay with the chest flying across the top of the battle, clear of every
// level's buildings so that it never takes a press meant for them. A tap on the chest
// opens the chest dialog.
class FlyChestAnimDialog : public Veyloft::Dialog::Dialog {
public:
    static constexpr float WaitSeconds = 1.f;
    static constexpr float FlySeconds = 15.f;

    engine::Button* btnFlyChest = nullptr;
    engine::RectTransform* flyChestObj = nullptr;  // anchored at the canvas's lower left
    std::vector<engine::GameObject*> flyChestADObjs;
    engine::RectTransform* beginPoint = nullptr;
    engine::RectTransform* endPoint = nullptr;
    std::function<void()> OnHideAction;
    // Opens the chest dialog with the hide action; installed where the dialogs are made.
    std::function<void(std::function<void()>)> openChestDialog;

    // Stores the callback, activates the overlay and starts the flight.
    void Show(std::function<void()> hideCallBack);
    // The chest is in the air (after the first second's wait, until it is gone).
    bool Flying() const;
    void OnClickFlyChest();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Fly();
    void Place();
    void EndFlight();

    engine::EventId _click = 0, _result = 0, _ready = 0;
    engine::Weak<GameManager>
        _readyOf;  // the battle manager _ready belongs to: the overlay outlives scenes
    engine::TweenHandle _flight;
    float _t = 0;
    bool _leftToRight = true;
    int _flightNo = 0;  // so that the wait of a flight that ended early starts nothing
};

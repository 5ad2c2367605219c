#pragma once
#include <functional>

#include "engine/Event.h"
#include "engine/UI.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
struct GoodsData;
struct PropData;

// The cooldown overlay on a prop button: a radial fill drained over the cooldown and
// the seconds left.
class PropCountDownUI : public engine::Component {
public:
    engine::Image* imgCountDown = nullptr;
    engine::Text* textCountDown = nullptr;
    float countDownTimeSum = 0;
    float passTimeSum = 0;
    double lastRefreshTime = 0;  // seconds of GameFightActor::Now()
    bool showFlag = false;

    void Show(float countDownTime, bool showText);
    void Hide();
    void Update() override;
};

// One prop button: stock, price or video badge, lock, hint, press and cooldown.
class PropEntry : public engine::Component {
public:
    int propID = 0;
    engine::Button* propBtn = nullptr;
    engine::GameObject* countObj = nullptr;
    engine::Text* textCount = nullptr;
    engine::Text* textPrice = nullptr;
    engine::GameObject* priceObj = nullptr;
    engine::GameObject* adObj = nullptr;
    engine::GameObject* lockObj = nullptr;
    engine::Text* lockText = nullptr;  // "Unlocks at level N" on the lock, optional
    PropCountDownUI* countDownUI = nullptr;
    engine::GameObject* desPanel = nullptr;  // its label is given the prop's description
    engine::GameObject* guideHandObj = nullptr;
    // A copy of the prop's icon that flies down into the button when the stock grows
    // (a booster earned by a video arrives so), optional.
    engine::RectTransform* arrivalObj = nullptr;
    static constexpr float ArrivalSeconds = 0.7f;
    static constexpr float ArrivalHeight = 520;  // canvas units above the button
    bool Arriving() const { return _arrivalLeft > 0; }
    const GoodsData* propGoodsData = nullptr;
    const PropData* propData = nullptr;

    void RefreshView();
    void OnClickUseProp();
    void HandleUseProp();
    bool IsCoolingDown() const { return _coolingDown; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Unlocked() const;
    bool HintDue() const;
    void CheckGuide();
    void FillDescription();
    bool _coolingDown = false;
    int _lastStock = -1;  // the stock last shown; -1 before the first
    float _arrivalLeft = 0;
    engine::EventId _language = 0;
    engine::EventId _click = 0, _count = 0, _coins = 0, _guideShown = 0, _guideHidden = 0;
};

#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine
class IntNumberDisplayer;

enum class FlyObjType : std::int32_t { Coin = 0, Life = 1 };

// A burst of icons that blasts out from one point and then flies to another, inside
// `_coinParent` (a rectangle of the canvas both points are on).
class CoinFlyAnim : public engine::Component {
public:
    static constexpr const char* CoinFlyObjID = "CoinFlyObject";
    static constexpr const char* LifeFlyObjID = "LifeFlyObject";

    std::string objName = CoinFlyObjID;
    float _flyDuration = 0.5f;
    engine::RectTransform* _coinParent = nullptr;
    float _blastRange = 100;
    float _blastDuration = 0.5f;
    static constexpr float PauseDuration = 0.3f;
    static constexpr float LaunchGap = 0.01f;

    // `from` and `to` in canvas units; `onCompleted` runs once the icons are gone.
    void Play(FlyObjType type, int num, engine::Vec2 from, engine::Vec2 to,
              std::function<void()> onCompleted);
    std::size_t Flying() const { return _flyCoinTransform.size(); }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Icon {
        engine::RectTransform* rect;
        engine::Vec2 blastTo;
    };
    void Place(engine::RectTransform* rect, engine::Vec2 canvasPoint) const;
    void Finish();
    std::vector<Icon> _flyCoinTransform;
    engine::Vec2 _flyFrom, _flyTo;
    float _elapsed = 0;
    std::function<void()> _onCompleted;
    engine::Random _rng;  // its own stream: a burst never moves a battle's draws
};

// Where a bar's coins fly from and to.
class CoinFlyUnit : public engine::Component {
public:
    engine::RectTransform* _form = nullptr;
    engine::RectTransform* _to = nullptr;
    CoinFlyAnim* _anim = nullptr;

    // Reports completion at once when a point or the animation is missing.
    void Play(int num, std::function<void()> onCompleted);
};

// The stored coin balance as a counting number. A gain flies coins into the bar
// first; every change shows its amount ("+150", "-50") beside it for a moment.
class CoinDisplayBar : public engine::Component {
public:
    IntNumberDisplayer* _displayer = nullptr;
    CoinFlyUnit* _unit = nullptr;
    engine::Text* _deltaText = nullptr;  // optional
    float deltaShowSeconds = 1.4f;
    static constexpr int MaxFlyCoins = 20;

    // The icons a change from `from` to `to` flies.
    static int FlyCount(int from, int to);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Changed(int from, int to);
    engine::EventId _coinSub = 0;
    float _deltaLeft = 0;
};

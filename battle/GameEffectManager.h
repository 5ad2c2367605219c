#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "framework/ComponentSingleton.h"

namespace engine {
class GameObject;
}
class ActorData;
class GameActor;

// Shakes the battle camera's rig briefly (prop impacts).
class CameraShake : public engine::Component {
public:
    engine::GameObject* cameraTran = nullptr;
    engine::Vec3 basicPos;

    void Awake() override;
    void Shake();
    void ResetCamera();
};

// The battle's short-lived effects, taken from the object pools by name.
class GameEffectManager : public Tessel::ComponentSingleton<GameEffectManager> {
public:
    static constexpr const char* PropBombFireBallName = "PropBombFireBall";
    static constexpr const char* PropBombExplosionName = "PropBombExplosion";
    static constexpr const char* PropFrozenEffectName = "PropFrozenEffect";
    static constexpr const char* ChildHitEffectName = "ChildHitEffect";
    static constexpr const char* LevelUpEffectName = "LevelUpEffect";
    // How long each troop effect shows before it goes back to its pool.
    static constexpr float ChildHitSeconds = 1.f;
    static constexpr float LevelUpSeconds = 1.5f;
    // A pool that runs short in battle grows by this many copies, counted by the pools.
    static constexpr std::size_t EffectGrowBlock = 8;

    CameraShake* cameraShake = nullptr;
    std::vector<engine::GameObject*> propBombEffectBeginPoints;
    engine::GameObject* propFrozenEffectBeginPoint = nullptr;
    engine::GameObject* winEffect = nullptr;
    std::vector<engine::GameObject*> showingPropBombFireEffects;
    std::vector<engine::GameObject*> showingPropFrozenEffects;

    engine::GameObject* CreateEffect(const std::string& effectName, engine::Vec3 pos);
    void FreeEffect(engine::GameObject* obj, const std::string& effectName);
    void ShowWinEffect();
    void ShowLevelUpEffect(engine::Vec3 pos);
    void ShowChildHitEffect(engine::Vec3 pos);
    // Sizes the hit and level-up pools at level load, with room for them all (and the
    // other effects) under this manager and in its list of returns.
    void ReserveTroopEffects(std::size_t hits, std::size_t levelUps);
    void ShowPropBombFireEffect(engine::Vec3 targetPos, std::function<void()> callBack);
    void ShowPropBombExplosion(engine::Vec3 pos);
    void ShowPropFrozenEffect(const std::vector<GameActor*>* targetActors,
                              std::function<void()> callBack);

    void OnEnable() override;
    void Update() override;

private:
    // Effects due back in their pool. A kept list instead of a delayed job per effect:
    // troop hits come many times a second and must not allocate.
    struct PendingFree {
        engine::Weak<engine::GameObject> obj;
        const char* effectName;
        double at;
    };
    std::vector<PendingFree> _pendingFrees;
    // When the win's look goes, in game time; negative while it is not showing. A timer
    // of its own rather than a delayed job: the win shows in the battle's deciding frame.
    static constexpr float WinEffectSeconds = 2.f;
    double _winHideAt = -1;

    void FreeLater(engine::GameObject* obj, const char* effectName, float seconds);
};

// Plays a pooled effect's look each time it is switched on: it grows and fades out.
class EffectPulse : public engine::Component {
public:
    float fromScale = 0.6f, toScale = 1.25f, seconds = 0.8f;
    void OnEnable() override;
};

// The frost look on a frozen building: a large one for big buildings, a small one otherwise.
class ActorFrozenEffectManager : public engine::Component {
public:
    engine::GameObject* frozenLowObj = nullptr;
    engine::GameObject* frozenHighObj = nullptr;

    void ShowEffect(const ActorData& actorData);
    void HideEffect();
};

#pragma once
#include <vector>

#include "battle/GameFightActor.h"

namespace engine {
class LightningBolt;
}

// A fighting building that never sends lines or grows by itself: it strikes troops
// and buildings of other owners in range with lightning.
class GameTowerActor : public GameFightActor {
public:
    engine::GameObject* attackRangeObj = nullptr;
    std::vector<engine::GameObject*> towerAttackPoints;  // bolt origin per slot count
    engine::GameObject* lightBallEffectObj = nullptr;
    engine::GameObject* lightAttackExplosionEffectObj = nullptr;
    engine::LightningBolt* lightAttack = nullptr;

    static constexpr float BoltSeconds = 0.4f;

    void TowerAttack(engine::GameObject* target);
    void DoLightAttack(engine::GameObject* target, const std::function<void()>& callBack);
    void RefreshAttackRange();
    void RefreshLightBall();

    void OnHandleEnable() override;
    void OnHandleDisable() override;
    void OnHandleInit() override;
    void OnActorDataChanged() override;
    void OnPointChanged() override;
    void OnHandleUpdate() override;

private:
    engine::Vec3 AttackPoint() const;
    void HideBolt();
    // When the last strike's bolt goes, in game time; negative while none shows. Its own
    // timer rather than a wait per strike, which would allocate the wait's frame.
    double _hideBoltAt = -1;
};

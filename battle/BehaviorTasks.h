#pragma once
#include <string>

#include "engine/BehaviorTask.h"
#include "engine/SharedVariables.h"

class GameFightActor;
class GameTowerActor;

// Picks the best building for a computer camp to lay its next line to.
class BT_CampFindTarget : public engine::Conditional {
public:
    engine::SharedValue<engine::Weak<engine::GameObject>> targetObj;
    GameFightActor* gameActor = nullptr;

    void OnLoad(engine::TaskParams& params) override;
    void OnAwake() override;
    engine::TaskStatus OnUpdate() override;
};

// Lays the line to the target the finder chose, through the player's own path.
class BT_CampAttackAction : public engine::Action {
public:
    engine::SharedValue<engine::Weak<engine::GameObject>> targetObj;
    GameFightActor* gameActor = nullptr;

    void OnLoad(engine::TaskParams& params) override;
    void OnAwake() override;
    engine::TaskStatus OnUpdate() override;
    void HandleAttack();
};

// Collects what a tower can strike: enemy troops first, else enemy buildings with power.
class BT_WithinSight : public engine::Conditional {
public:
    engine::SharedValue<engine::ObjectList> targets;
    GameFightActor* towerActor = nullptr;

    void OnLoad(engine::TaskParams& params) override;
    void OnAwake() override;
    engine::TaskStatus OnUpdate() override;
    bool WithinSight(const engine::Transform& targetTransform, float distance) const;

private:
    std::string _line;  // the log line of a building found, kept: towers look every frame
};

// Strikes one collected target and sets the wait before the next strike.
class BT_TowerAttackAction : public engine::Action {
public:
    engine::SharedValue<float> attackWaitTime;
    engine::SharedValue<engine::ObjectList> targets;
    GameTowerActor* towerActor = nullptr;

    void OnLoad(engine::TaskParams& params) override;
    void OnAwake() override;
    engine::TaskStatus OnUpdate() override;
    void HandleAttack();
};

// Makes the four tasks known to tree assets by their class names.
void RegisterBattleTasks();

#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/ActorData.h"
#include "battle/LineModel.h"
#include "engine/Component.h"
#include "engine/Tween.h"

namespace engine {
class SpriteRenderer;
}
class GameActor;
class GameFightActor;

// A troop walking one line at constant speed: fights enemy troops it meets head-on,
// reinforces a friendly end building or damages (and may capture) a hostile one.
class ActorChild : public engine::Component {
public:
    std::vector<engine::SpriteRenderer*> itemSpriteRenderers;
    ActorChildData ChildData;
    LineModelPtr lineModel;
    ActorState actorState = ActorState::Null;

    GameActor* FatherActor() const { return _fatherActor; }
    void SetFatherActor(GameActor* father) { _fatherActor = father; }

    void HandleMoveToTarget(GameActor* father, GameActor* target, const LineModelPtr& line,
                            ActorChildData childData);
    void MoveToTarget(GameActor* target);
    void RefreshView(engine::Vec3 begin, engine::Vec3 end);
    void AttackByOtherChild(int otherChildAttack, bool isTowerChild);
    void DoDead();
    void PauseMove();
    void ResumeMove();
    void StopMove();
    bool IsMoving() const;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnDisable() override { StopMove(); }
    ~ActorChild() override;
    void OnDestroy() override;

private:
    friend class ActorSystem;
    GameActor* _fatherActor = nullptr;
    engine::WalkHandle _walk;
    std::size_t _registryIndex =
        static_cast<std::size_t>(-1);  // slot in the registry's list while under way
    std::uint64_t _sendOrder = 0;      // place in that list: later sent, higher
    std::size_t _route = static_cast<std::size_t>(-1);  // the registry's route it walks
    ActorChild* _routePrev = nullptr;                   // the other troops on that route
    ActorChild* _routeNext = nullptr;
    bool _pooled = false;
};

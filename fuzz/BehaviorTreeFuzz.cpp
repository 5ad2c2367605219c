// Behaviour trees: the input is a tree asset on an object of its own, with the
// battle's tasks registered as the game registers them; a tree that builds is switched
// on and ticked for a few seconds of game time, then the object goes.
#include "FuzzSupport.h"
#include "battle/BehaviorTasks.h"
#include "engine/BehaviorTree.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    RegisterBattleTasks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& eng = fuzz::QuietEngine();
    eng.resources().SetOverride("BehaviorTrees/Fuzz", fuzz::Text(data, size));
    engine::GameObject* owner = eng.world().CreateGameObject("ai");
    auto* tree = owner->AddComponent<engine::BehaviorTree>();
    if (tree->SetAsset("BehaviorTrees/Fuzz")) {
        tree->EnableBehavior();
        for (int frame = 0; frame < 20; ++frame) {
            fuzz::QuietClock().Advance(0.25);
            eng.Tick();
        }
    }
    eng.world().Destroy(owner);
    eng.Tick();
    fuzz::ResetBetweenInputs();
    return 0;
}

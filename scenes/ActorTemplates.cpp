/*
 * Builds the battle's buildings, troops, barriers and effects from components in code, and
 * registers a builder for each under a template name such as "Actors/Camp". A builder is given a
 * root object, adds components and child objects to it, and stores pointers to them in the actor's
 * public fields. Camp, tank and tower share one builder, which the tower then extends; barriers,
 * troops and effects have their own. Sprite names such as effect_hit are the names BattleArt
 * paints by, so renaming a picture means changing both places.
 */
#include "scenes/ActorTemplates.h"

#include <string>

#include "battle/ActorChild.h"
#include "battle/ActorConfig.h"
#include "battle/ActorFeedback.h"
#include "battle/ActorLevelPoint.h"
#include "battle/GameActorPointerHandler.h"
#include "battle/GameEffectManager.h"
#include "battle/GameFightActor.h"
#include "battle/GameTowerActor.h"
#include "editor/ActorParts.h"
#include "engine/BehaviorTree.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/World.h"

namespace {

using engine::GameObject;

using parts::Child;
using parts::Sprite;

// The power label and three slot markers above a building.
ActorLevelPoint* BuildLevelPoint(GameObject& root) {
    return parts::BuildLevelPoint(root, [](GameObject& label) {
        // The number is what a player aims at: pressing it presses the building.
        auto* press = label.AddComponent<engine::BoxCollider2D>(
            engine::Vec2{LabelPressWidth, LabelPressHeight});
        press->SetIsTrigger(true);
        // The label's mask is 0, so it shares no bit with any category and meets neither troops
        // nor buildings; the collider is there only so that a press can land on it.
        press->SetCategory(ContactCategory::Label);
        press->SetMask(0);
    });
}

// Adds what camps, tanks and towers have in common and returns the actor, so that BuildTower can
// go on filling in its own fields. A class used as Actor must have the fields assigned here.
template <class Actor>
Actor* BuildFightActor(GameObject& root, const std::string& name, const char* tree) {
    root.SetName(name);
    auto* handler = root.AddComponent<GameActorPointerHandler>();
    auto* box = root.AddComponent<engine::BoxCollider2D>(engine::Vec2{0.8f, 0.8f});
    box->SetIsTrigger(true);
    box->SetCategory(ContactCategory::Building);
    // Contacts are agreed from both sides: a building (bit value 2) accepts troops (4), and
    // BuildTroop sets a mask of 4 | 2 = 6, which includes buildings.
    box->SetMask(ContactCategory::Troop);
    auto* bt = root.AddComponent<engine::BehaviorTree>();
    bt->SetAsset(tree);
    auto* actor = root.AddComponent<Actor>();
    actor->actorBehaviorTree = bt;
    actor->pointerHandler = handler;
    actor->boxCollider2D = box;
    actor->rangeRadiusX = actor->rangeRadiusY = 0.25f;
    // The three item pictures grow with the index, 0.8, 0.9 and 1.0 units, and are pushed in that
    // order, so entry i of the list belongs to the child numbered i + 1.
    for (int i = 0; i < 3; ++i) {
        GameObject* item = Child(root, "Item" + std::to_string(i + 1));
        const float size = 0.8f + 0.1f * static_cast<float>(i);
        actor->itemSpriteRenderers.push_back(Sprite(*item, "", {size, size}, 5));
    }
    ActorLevelPoint* point = BuildLevelPoint(root);
    actor->actorLevelPoint = point;
    // The label gets a pointer handler beside the one on the root. It sits on an object that
    // BuildLevelPoint returns, so this has to come after that call.
    actor->labelPointerHandler = point->levelPointTran->AddComponent<GameActorPointerHandler>();
    auto* feedback = root.AddComponent<ActorFeedback>();
    GameObject* flash = Child(root, "HitFlash");
    feedback->hitFlash = Sprite(*flash, "effect_hit", {0.9f, 0.9f}, 8);
    flash->SetActive(false);
    GameObject* burst = Child(root, "CaptureBurst");
    feedback->captureBurst = Sprite(*burst, "effect_born", {1.2f, 1.2f}, 8);
    burst->SetActive(false);
    actor->feedback = feedback;
    GameObject* born = Child(root, "PlayerBornEffect");
    Sprite(*born, "effect_born", {1.4f, 1.4f}, 4);
    born->SetActive(false);
    actor->playerBornEffect = born;
    GameObject* glow = Child(root, "PlayerIntensifyEffect");
    Sprite(*glow, "effect_intensify", {1.3f, 1.3f}, 4);
    glow->SetActive(false);
    actor->playerIntensifyEffect = glow;
    GameObject* frost = Child(root, "Frozen");
    auto* frozen = frost->AddComponent<ActorFrozenEffectManager>();
    frozen->frozenLowObj = Child(*frost, "Low");
    Sprite(*frozen->frozenLowObj, "frost_low", {0.9f, 0.9f}, 9);
    frozen->frozenHighObj = Child(*frost, "High");
    Sprite(*frozen->frozenHighObj, "frost_high", {1.2f, 1.2f}, 9);
    // Only the parent is switched off; Low and High keep their own active state and are reached
    // through the manager's two pointers.
    frost->SetActive(false);
    actor->frozenEffect = frozen;
    return actor;
}

void BuildTower(GameObject& root) {
    auto* tower = BuildFightActor<GameTowerActor>(root, "Tower", "BehaviorTrees/TowerTree");
    GameObject* range = Child(root, "AttackRange");
    Sprite(*range, "tower_range", {1, 1}, 1);
    tower->attackRangeObj = range;
    for (int i = 0; i < 3; ++i) {
        tower->towerAttackPoints.push_back(Child(root, "AttackPoint" + std::to_string(i + 1),
                                                 {0, 0.3f + 0.1f * static_cast<float>(i), 0}));
    }
    GameObject* ball = Child(root, "LightBall");
    Sprite(*ball, "lightning_glow", {0.35f, 0.35f}, 7);
    tower->lightBallEffectObj = ball;
    GameObject* flash = Child(root, "LightFlash");
    Sprite(*flash, "lightning_flash", {0.5f, 0.5f}, 20);
    tower->lightAttackExplosionEffectObj = flash;
    GameObject* bolt = Child(root, "Bolt");
    tower->lightAttack = bolt->AddComponent<engine::LightningBolt>();
}

void BuildBarrier(GameObject& root, ActorType type) {
    root.SetName(ActorTypeName(type));
    auto* actor = root.AddComponent<GameActor>();
    actor->pointerHandler = root.AddComponent<GameActorPointerHandler>();
    const auto* sprites = ActorConfig::Instance().GetBuildingSprites(type, ActorGroupType::None);
    // A type with no sprite list, or with an empty one, falls back to a fixed name; otherwise the
    // first entry is used.
    const std::string sprite = sprites && !sprites->empty() ? (*sprites)[0] : "barrier_unknown";
    const bool wide = type == ActorType::Barrier_Wood || type == ActorType::Barrier_Wood_Shadow;
    Sprite(*Child(root, "Look"), sprite, wide ? engine::Vec2{0.9f, 0.4f} : engine::Vec2{0.6f, 0.6f},
           3);
    // The radii stay 0.05 inside half the picture's size: wood at 0.9 x 0.4 gives 0.4 and 0.15,
    // the other barriers at 0.6 x 0.6 give 0.25.
    actor->rangeRadiusX = wide ? 0.4f : 0.25f;
    actor->rangeRadiusY = wide ? 0.15f : 0.25f;
}

void BuildTroop(GameObject& root) {
    root.SetName("Troop");
    auto* circle = root.AddComponent<engine::CircleCollider2D>(0.1f);
    circle->SetIsTrigger(true);
    circle->SetCategory(ContactCategory::Troop);
    circle->SetMask(ContactCategory::Troop | ContactCategory::Building);
    auto* child = root.AddComponent<ActorChild>();
    // Drawn larger than it hits (0.1): at 540 x 960 a troop must stand out from its line.
    child->itemSpriteRenderers.push_back(Sprite(*Child(root, "Look"), "", {0.44f, 0.44f}, 8));
}

}  // namespace

// A pooled effect: a picture that grows and fades each time it is taken.
void BuildEffect(GameObject& root, const std::string& sprite, float size) {
    Sprite(*Child(root, "Look"), sprite, {size, size}, 25);
    root.AddComponent<EffectPulse>();
}

void RegisterActorTemplates(engine::World& world) {
    const std::pair<const char*, std::pair<const char*, float>> effects[] = {
        {GameEffectManager::PropBombFireBallName, {"effect_fireball", 0.45f}},
        {GameEffectManager::PropBombExplosionName, {"effect_explosion", 1.6f}},
        {GameEffectManager::PropFrozenEffectName, {"effect_frozen_shard", 0.5f}},
        {GameEffectManager::ChildHitEffectName, {"effect_hit", 0.45f}},
        {GameEffectManager::LevelUpEffectName, {"effect_levelup", 1.3f}},
    };
    for (auto& [name, look] : effects) {
        const std::string sprite = look.first;
        const float size = look.second;
        // The name and size are copied into the builder, because the table and the loop variables
        // are gone once this function returns.
        world.RegisterTemplate(std::string("Effects/") + name,
                               [sprite, size](GameObject& r) { BuildEffect(r, sprite, size); });
    }
    // Camp and tank use the same class and the same behaviour tree; here they differ only in the
    // root's name.
    world.RegisterTemplate("Actors/Camp", [](GameObject& r) {
        BuildFightActor<GameFightActor>(r, "Camp", "BehaviorTrees/CampTree");
    });
    world.RegisterTemplate("Actors/Tank", [](GameObject& r) {
        BuildFightActor<GameFightActor>(r, "Tank", "BehaviorTrees/CampTree");
    });
    world.RegisterTemplate("Actors/Tower", BuildTower);
    for (const auto& entry : ActorTypeNames) {
        const ActorType t = entry.value;
        if (IsBarrierType(t))
            world.RegisterTemplate(std::string("Actors/") + entry.name,
                                   [t](GameObject& r) { BuildBarrier(r, t); });
    }
    world.RegisterTemplate("Actors/Troop", BuildTroop);
}

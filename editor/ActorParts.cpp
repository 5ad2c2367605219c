/*
 * Assembles the pieces of an actor's look from child objects and sprite components.
 * BuildLevelPoint uses the two smaller helpers and stores what it makes in an ActorLevelPoint,
 * which is returned with its label, markers and marker positions filled in. The objects belong to
 * the world of the parent they are hung under; callers get plain pointers.
 */
#include "editor/ActorParts.h"

#include "battle/ActorLevelPoint.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/World.h"

namespace parts {

using engine::GameObject;

GameObject* Child(GameObject& parent, const std::string& name, engine::Vec3 local) {
    // Parented at creation, so the position set next is relative to the parent.
    GameObject* go = parent.world().CreateGameObject(name, &parent);
    go->transform().SetLocalPosition(local);
    return go;
}

engine::SpriteRenderer* Sprite(GameObject& go, const std::string& sprite, engine::Vec2 size,
                               int order) {
    auto* r = go.AddComponent<engine::SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetSize(size);
    r->SetSortingOrder(order);
    return r;
}

ActorLevelPoint* BuildLevelPoint(GameObject& root,
                                 const std::function<void(GameObject&)>& dressLabel) {
    GameObject* lp = Child(root, "LevelPoint");
    auto* point = lp->AddComponent<ActorLevelPoint>();
    point->levelPointTran = Child(*lp, "Label", {0, -0.5f, 0});
    point->textLevel = point->levelPointTran->AddComponent<engine::TextRenderer>();
    point->textLevel->SetFontSize(0.28f);
    if (dressLabel) dressLabel(*point->levelPointTran);
    point->pointObj = Child(*lp, "Points");
    for (int i = 0; i < 3; ++i) {
        GameObject* white = Child(*point->pointObj, "White" + std::to_string(i), {0, 0.55f, 0});
        Sprite(*white, "slot_white", {0.14f, 0.14f}, 12);
        // Gray hangs under its white marker and so moves and hides with it; order 13 draws it over
        // the white's 12.
        GameObject* gray = Child(*white, "Gray");
        Sprite(*gray, "slot_gray", {0.14f, 0.14f}, 13);
        point->pointWhites.push_back(white);
        point->pointGrays.push_back(gray);
    }
    const float y = 0.55f, step = 0.2f;
    // Keyed by the number of markers, each row centred on x = 0: two stand at -0.1 and 0.1, three
    // at -0.2, 0 and 0.2. Until a row is applied, all three share one spot.
    point->pointPosDatas = {
        {1, {{0, y, 0}}},
        {2, {{-step / 2, y, 0}, {step / 2, y, 0}}},
        {3, {{-step, y, 0}, {0, y, 0}, {step, y, 0}}},
    };
    return point;
}

}  // namespace parts

/*
 * Finds, changes and logs objects in the scene tree. The public functions check for null and trim
 * the wanted name, then hand over to recursive helpers that take references and rely on those
 * checks. The searches share one comparison, Matches, so they treat blanks and partial names
 * alike. The position setters read the whole vector, replace one axis and write it back, leaving
 * the other two as they were.
 */
#include "framework/EngineExtension.h"

#include <string_view>

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "framework/Log.h"

namespace {

// Returns a view into the given text, so it is valid only while that text lives. " Icon " gives
// "Icon"; text of blanks alone gives an empty view.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Trims only the child's name, so `name` must arrive trimmed. "Btn" finds "BtnClose" only without
// `fullSearch`, and an empty name then matches any child.
bool Matches(const engine::GameObject& child, std::string_view name, bool fullSearch) {
    const std::string_view own = Trim(child.Name());
    return fullSearch ? own == name : own.find(name) != std::string_view::npos;
}

void CollectMatches(const engine::GameObject& parent, std::string_view name, bool fullSearch,
                    std::vector<engine::GameObject*>& result) {
    for (engine::GameObject* child : parent.Children()) {
        if (Matches(*child, name, fullSearch)) result.push_back(child);
    }
    // A second loop, because descending inside the first would put a child's descendants ahead of
    // its next sibling.
    for (engine::GameObject* child : parent.Children())
        CollectMatches(*child, name, fullSearch, result);
}

engine::GameObject* FirstMatch(const engine::GameObject& parent, std::string_view name,
                               bool fullSearch) {
    for (engine::GameObject* child : parent.Children()) {
        if (Matches(*child, name, fullSearch)) return child;
    }
    // Children are searched one whole subtree at a time, so a deep match under the first child
    // wins over a shallower one under the second.
    for (engine::GameObject* child : parent.Children()) {
        if (engine::GameObject* found = FirstMatch(*child, name, fullSearch)) return found;
    }
    return nullptr;
}

void SetLayerRecursive(engine::GameObject& object, int newLayer, int excludeLayer,
                       int excludeLayer2) {
    // An excluded object keeps its layer, but its children are still visited and may change.
    if (object.Layer() != excludeLayer && object.Layer() != excludeLayer2)
        object.SetLayer(newLayer);
    for (engine::GameObject* child : object.Children())
        SetLayerRecursive(*child, newLayer, excludeLayer, excludeLayer2);
}

void DebugRecursive(const engine::GameObject& object) {
    Tessel::Log::Warning(object.Name());
    for (const engine::GameObject* child : object.Children()) DebugRecursive(*child);
    Tessel::Log::Warning("-----------");
}

}  // namespace

void EngineExtension::SetLayerIncludeChild(engine::GameObject* object, int newLayer,
                                           int excludeLayer, int excludeLayer2) {
    if (!engine::IsNull(object)) SetLayerRecursive(*object, newLayer, excludeLayer, excludeLayer2);
}

std::string EngineExtension::GetObjectPath(const engine::GameObject* object) {
    if (engine::IsNull(object)) return {};
    std::string path = object->Name();
    // Builds the path from the leaf upwards: "Icon", then "Panel/Icon", then "Root/Panel/Icon".
    for (const engine::GameObject* p = object->Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

void EngineExtension::SetActiveAvoidNullError(engine::GameObject* object, bool isActive) {
    if (!engine::IsNull(object) && object->activeSelf() != isActive) object->SetActive(isActive);
}

bool EngineExtension::IsInScene(const engine::GameObject* object) {
    // Destruction is deferred, so an object can be non-null and already on its way out; that needs
    // its own test.
    return !engine::IsNull(object) && !object->IsDestroyPending() && object->SceneHandle() != 0;
}

void EngineExtension::Reset(engine::Transform& transform) {
    transform.SetLocalPosition({0, 0, 0});
    transform.SetLocalRotation(0);
    transform.SetLocalScale(engine::Vec3::One());
}

// This and the next two work on the world position, the SetLocal versions on the position relative
// to the parent.
void EngineExtension::SetPositionX(engine::Transform& t, float x) {
    engine::Vec3 p = t.Position();
    p.x = x;
    t.SetPosition(p);
}
void EngineExtension::SetPositionY(engine::Transform& t, float y) {
    engine::Vec3 p = t.Position();
    p.y = y;
    t.SetPosition(p);
}
void EngineExtension::SetPositionZ(engine::Transform& t, float z) {
    engine::Vec3 p = t.Position();
    p.z = z;
    t.SetPosition(p);
}
void EngineExtension::SetLocalPositionX(engine::Transform& t, float x) {
    engine::Vec3 p = t.LocalPosition();
    p.x = x;
    t.SetLocalPosition(p);
}
void EngineExtension::SetLocalPositionY(engine::Transform& t, float y) {
    engine::Vec3 p = t.LocalPosition();
    p.y = y;
    t.SetLocalPosition(p);
}
void EngineExtension::SetLocalPositionZ(engine::Transform& t, float z) {
    engine::Vec3 p = t.LocalPosition();
    p.z = z;
    t.SetLocalPosition(p);
}

void EngineExtension::DestroyBasedOnRunning(engine::GameObject* object) {
    if (!engine::IsNull(object)) object->world().Destroy(object);
}

bool EngineExtension::ExistChildByName(const engine::GameObject* parent, const std::string& name) {
    return GetChildByName(parent, name) != nullptr;
}

engine::GameObject* EngineExtension::GetChildByName(const engine::GameObject* parent,
                                                    const std::string& name) {
    if (engine::IsNull(parent)) return nullptr;
    const std::string_view wanted = Trim(name);
    for (engine::GameObject* child : parent->Children()) {
        // Compares whole names, so "Icon" does not find "IconBig"; ExistChildByName follows the
        // same rule.
        if (Matches(*child, wanted, true)) return child;
    }
    return nullptr;
}

engine::GameObject* EngineExtension::GetChildRecursionByName(const engine::GameObject* parent,
                                                             const std::string& name,
                                                             bool fullSearch) {
    if (engine::IsNull(parent)) return nullptr;
    return FirstMatch(*parent, Trim(name), fullSearch);
}

void EngineExtension::GetChildRecursionByName(const engine::GameObject* parent,
                                              const std::string& name, bool fullSearch,
                                              std::vector<engine::GameObject*>& result) {
    // Cleared before the null check, so a null parent leaves an empty list and not the matches of
    // an earlier search.
    result.clear();
    if (!engine::IsNull(parent)) CollectMatches(*parent, Trim(name), fullSearch, result);
}

void EngineExtension::DebugChildRecursion(const engine::GameObject* object) {
    if (!engine::IsNull(object)) DebugRecursive(*object);
}

void ImageExtension::SetNativeProportion(engine::Image& image, bool fixedWidth) {
    engine::RectTransform* rt = image.rect();
    // With no sprite there are no proportions to apply, so the size stays as it is.
    if (!rt || image.sprite.empty()) return;
    // Width over height: at aspect 2, a 100 x 100 size becomes 100 x 50 with `fixedWidth` and 200
    // x 100 without.
    const float aspect = engine::SpriteAspect(image.sprite);
    if (fixedWidth) {
        rt->sizeDelta.y = rt->sizeDelta.x / aspect;
    } else {
        rt->sizeDelta.x = rt->sizeDelta.y * aspect;
    }
}

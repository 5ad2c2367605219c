#pragma once
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {
class Transform;
}

// Small helpers on scene objects. Null objects are accepted and do nothing (or
// find nothing). Name lookups ignore blanks around the names.
class EngineExtension {
public:
    // The object and all its descendants take the layer, except those already on one
    // of the excluded layers (-1 excludes nothing).
    static void SetLayerIncludeChild(engine::GameObject* object, int newLayer,
                                     int excludeLayer = -1, int excludeLayer2 = -1);
    // "Root/Child/Object"
    static std::string GetObjectPath(const engine::GameObject* object);
    static void SetActiveAvoidNullError(engine::GameObject* object, bool isActive);
    // Belongs to a scene: alive, and neither a template's nor one on its way out.
    static bool IsInScene(const engine::GameObject* object);

    // Local position zero, no rotation, scale one.
    static void Reset(engine::Transform& transform);
    static void SetPositionX(engine::Transform& transform, float x);
    static void SetPositionY(engine::Transform& transform, float y);
    static void SetPositionZ(engine::Transform& transform, float z);
    static void SetLocalPositionX(engine::Transform& transform, float x);
    static void SetLocalPositionY(engine::Transform& transform, float y);
    static void SetLocalPositionZ(engine::Transform& transform, float z);

    // Collision flags: bit 0 sides, bit 1 above, bit 2 below.
    static constexpr bool IsBumping(unsigned flags) { return (flags & 1u) != 0; }
    static constexpr bool IsHittingHead(unsigned flags) { return (flags & 2u) != 0; }
    static constexpr bool IsGrounded(unsigned flags) { return (flags & 4u) != 0; }

    // The game always runs, so this is the deferred destroy at the end of the frame.
    static void DestroyBasedOnRunning(engine::GameObject* object);

    // Direct children only.
    static bool ExistChildByName(const engine::GameObject* parent, const std::string& name);
    static engine::GameObject* GetChildByName(const engine::GameObject* parent,
                                              const std::string& name);
    // The first match among the direct children, then depth first below each child.
    // `fullSearch` compares whole names; otherwise a name containing `name` matches.
    static engine::GameObject* GetChildRecursionByName(const engine::GameObject* parent,
                                                       const std::string& name, bool fullSearch);
    // Every match: the direct children first, then each child's matches in child order.
    static void GetChildRecursionByName(const engine::GameObject* parent, const std::string& name,
                                        bool fullSearch, std::vector<engine::GameObject*>& result);
    // Logs each name as a warning, depth first, with a separator line after each subtree.
    static void DebugChildRecursion(const engine::GameObject* object);

    template <class T>
    static T* GetComponentAndCreateIfNonExist(engine::GameObject* object) {
        if (engine::IsNull(object)) return nullptr;
        if (T* existing = object->GetComponent<T>()) return existing;
        return object->AddComponent<T>();
    }
};

namespace engine {
class Image;
}

class ImageExtension {
public:
    // Gives the image its sprite's proportions, keeping the width (`fixedWidth`) or
    // the height.
    static void SetNativeProportion(engine::Image& image, bool fixedWidth);
};

// A colour with another alpha, clear by default.
class ColorExtend {
public:
    static constexpr engine::Color WithAlpha(engine::Color c, float alpha = 0) {
        return {c.r, c.g, c.b, alpha};
    }
};

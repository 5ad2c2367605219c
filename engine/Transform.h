#pragma once
#include <cstdint>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Physics2D;

// Position, scale and rotation (degrees about z) of a game object, relative to its
// parent. World values are worked out through the parent chain on demand.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) {
        _localPosition = p;
        if (_watch != 0) Moved();
    }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) {
        _localScale = s;
        if (_watch != 0) Reshaped();
    }
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees) {
        _localRotation = degrees;
        if (_watch != 0) Reshaped();
    }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;
    float Rotation() const;
    void SetRotation(float worldDegrees);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return _owner; }

private:
    friend class Physics2D;
    friend class GameObject;
    friend class World;
    // Physics2D keeps the local position of an object with one collider taking part
    // as it is set (Posed), so that a step reads its own packed list and not every
    // moving object; it places the shape from what it saw of the parents, and a
    // change to an object above one it keeps (Above) tells the world to have all
    // of them placed again.
    static constexpr std::uint8_t Posed = 1, Above = 2;
    static constexpr std::uint32_t NoPose = 0xFFFFFFFFu;
    void Moved();
    void Reshaped();
    void PoseStale();
    // Its object's activity, destruction or components changed.
    void FlagsChanged() {
        if ((_watch & Posed) != 0) PoseStale();
    }

    GameObject& _owner;
    Vec3 _localPosition;
    Vec3 _localScale = Vec3::One();
    float _localRotation = 0;
    std::uint8_t _watch = 0;
    std::uint32_t _pose = NoPose;  // its slot while Posed
    Physics2D* _physics = nullptr;
};

}  // namespace engine

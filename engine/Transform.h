#pragma once
#include "engine/Math.h"

namespace engine {

class GameObject;

// Position, scale and rotation (degrees about z) of a game object, relative to its
// parent. World values are worked out through the parent chain on demand.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) { _localPosition = p; }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) { _localScale = s; }
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees) { _localRotation = degrees; }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;
    float Rotation() const;
    void SetRotation(float worldDegrees);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return _owner; }

private:
    GameObject& _owner;
    Vec3 _localPosition;
    Vec3 _localScale = Vec3::One();
    float _localRotation = 0;
};

}  // namespace engine

/*
 * Keeps the object tree and derives world placement from it. Each transform stores values relative
 * to its parent, and world reads and writes recurse up the parent chain, so moving a parent needs
 * no update of its children's stored values. Changes to activation, parenting and components are
 * reported to the World, and transforms that are watched also notify it or the physics when they
 * change.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics2D.h"
#include "engine/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : _world(world), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    _world.RefreshActivation(*this);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == _parent || parent == this) return;
    for (GameObject* p = parent; p; p = p->_parent) {
        if (p == this) return;  // would make a cycle
    }
    // Read before the parent changes, since the world position is derived through the old chain.
    Vec3 worldPos = _transform.Position();
    if (_parent) std::erase(_parent->_children, this);
    _parent = parent;
    // Shapes kept by their parents' places now hang from others.
    if (_transform._watch != 0) {
        // The walk stops at the first ancestor already marked, which relies on everything above a
        // marked ancestor being marked as well. Anyone clearing Above must keep that true.
        for (GameObject* p = _parent; p && (p->_transform._watch & Transform::Above) == 0;
             p = p->_parent)
            p->_transform._watch |= Transform::Above;
        _world.PlacementChanged();
    }
    if (_parent) {
        _parent->_children.push_back(this);
        _scene = _parent->_scene;
    }
    // Restores the position alone: local rotation and scale stay as they were and now combine with
    // the new parent's.
    if (worldPositionStays) _transform.SetPosition(worldPos);
    _world.RefreshActivation(*this);
}

// Direct children win over deeper ones; after that each child's subtree is searched in turn, so a
// deep match under the first child beats a shallower one under the second.
GameObject* GameObject::FindChild(const std::string& name) const {
    for (auto* c : _children) {
        if (c->_name == name) return c;
    }
    for (auto* c : _children) {
        if (auto* f = c->FindChild(name)) return f;
    }
    return nullptr;
}

void GameObject::SetAsLastSibling() {
    if (!_parent) return;
    auto& sib = _parent->_children;
    std::erase(sib, this);
    sib.push_back(this);
}

void GameObject::SetAsFirstSibling() {
    if (!_parent) return;
    auto& sib = _parent->_children;
    std::erase(sib, this);
    sib.insert(sib.begin(), this);
}

void GameObject::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& sib = _parent->_children;
    std::erase(sib, this);
    // Clamped after this object is taken out, so the index is its final place: in A, B, C, moving
    // A to 1 gives B, A, C, and 5 puts it last.
    const auto at = static_cast<std::ptrdiff_t>(std::clamp(index, 0, static_cast<int>(sib.size())));
    sib.insert(sib.begin() + at, this);
}

int GameObject::SiblingIndex() const {
    if (!_parent) return 0;
    const auto& sib = _parent->_children;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

GameObject* GameObject::Root() {
    GameObject* g = this;
    while (g->_parent) g = g->_parent;
    return g;
}

void GameObject::DontDestroyOnLoad() {
    // The flag sits on the root and IsPersistent looks it up there, so an object moved under
    // another root takes on that root's answer.
    Root()->_persistent = true;
}

bool GameObject::IsPersistent() const {
    const GameObject* g = this;
    while (g->_parent) g = g->_parent;
    return g->_persistent;
}

void GameObject::Attach(std::unique_ptr<Component> c, bool updates, bool lateUpdates, bool enters,
                        bool exits) {
    c->_gameObject = this;
    // Bit i of the hook masks stands for _components[i], so the bit is taken from the size before
    // the push. Components past the 64th get no bit.
    if (_components.size() < 64) {
        const std::uint64_t bit = std::uint64_t{1} << _components.size();
        if (enters) _enterHooks |= bit;
        if (exits) _exitHooks |= bit;
    }
    Component& ref = *c;
    _components.push_back(std::move(c));
    _transform.FlagsChanged();
    _world.OnComponentAttached(*this, ref, updates, lateUpdates);
}

void GameObject::ForgetContactHook(std::size_t index) {
    _transform.FlagsChanged();
    // Components past the 64th have no bit to remove, and shifting by 64 would be undefined.
    if (index >= 64) return;
    const std::uint64_t below = (std::uint64_t{1} << index) - 1;
    for (std::uint64_t* hooks : {&_enterHooks, &_exitHooks}) {
        *hooks = (*hooks & below) | ((*hooks >> 1) & ~below);
        // The component that moves down into the 64th place was past the bits: it counts as
        // hearing.
        if (_components.size() > 64) *hooks |= std::uint64_t{1} << 63;
    }
}

// ---- Transform -------------------------------------------------------------

namespace {
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Vec3 Transform::Position() const {
    const GameObject* parent = _owner.Parent();
    if (!parent) return _localPosition;
    return parent->transform().TransformPoint(_localPosition);
}

void Transform::SetPosition(Vec3 world) {
    const GameObject* parent = _owner.Parent();
    SetLocalPosition(parent ? parent->transform().InverseTransformPoint(world) : world);
}

Vec3 Transform::LossyScale() const {
    const GameObject* parent = _owner.Parent();
    return parent ? Vec3::Scale(parent->transform().LossyScale(), _localScale) : _localScale;
}

// Angles are summed without wrapping, so 270 under 180 reads as 450.
float Transform::Rotation() const {
    const GameObject* parent = _owner.Parent();
    return parent ? parent->transform().Rotation() + _localRotation : _localRotation;
}

void Transform::SetRotation(float worldDegrees) {
    const GameObject* parent = _owner.Parent();
    SetLocalRotation(parent ? worldDegrees - parent->transform().Rotation() : worldDegrees);
}

// A move hands physics the new local position directly, while Reshaped marks the whole pose stale.
// Posed must not be set before _physics and _pose are valid, as neither is checked.
void Transform::Moved() {
    if ((_watch & Above) != 0) _owner.world().PlacementChanged();
    if ((_watch & Posed) != 0) _physics->PoseMoved(_pose, _localPosition);
}

void Transform::Reshaped() {
    if ((_watch & Above) != 0) _owner.world().PlacementChanged();
    if ((_watch & Posed) != 0) PoseStale();
}

void Transform::PoseStale() {
    _physics->PoseStale(_pose);
}

// Scale, then rotate, then translate, then the parent's turn. With scale 2, rotation 90 and
// position (5, 0), local (1, 0) goes through (2, 0) and (0, 2) to (5, 2).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = Rotate(Vec3::Scale(local, _localScale), _localRotation) + _localPosition;
    const GameObject* parent = _owner.Parent();
    return parent ? parent->transform().TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, so the parent chain comes off first.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const GameObject* parent = _owner.Parent();
    Vec3 p = parent ? parent->transform().InverseTransformPoint(world) : world;
    p = Rotate(p - _localPosition, -_localRotation);
    // Most objects are not scaled, and a division by 1 changes nothing.
    if (_localScale.x == 1 && _localScale.y == 1 && _localScale.z == 1) return p;
    // An axis scaled to 0 has no inverse; it yields 0 rather than an infinity that would spread
    // into stored positions.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.f; };
    return {safeDiv(p.x, _localScale.x), safeDiv(p.y, _localScale.y), safeDiv(p.z, _localScale.z)};
}

}  // namespace engine

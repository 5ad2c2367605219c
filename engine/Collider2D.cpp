/*
 * Places a collider's shape in the world and tests shapes against each other and against points.
 * WorldShape walks up the parents on each call, so bounds and point queries follow the current
 * transforms. Physics2D keeps its own copy, so the setters here report changes to it, and enabling
 * or disabling adds or removes the collider there. With no engine running, those reports are
 * skipped.
 */
#include "engine/Collider2D.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"

namespace engine {

bool Shape2D::Overlaps(const Shape2D& o) const {
    // The bounds test is written exactly as Physics2D's broad phase writes it, so
    // a query and the per-frame contacts never disagree at a touching edge.
    const Vec2 lo = Min(), hi = Max(), olo = o.Min(), ohi = o.Max();
    if (lo.x > ohi.x || olo.x > hi.x || lo.y > ohi.y || olo.y > hi.y) return false;
    // Both boxes are axis-aligned, so the bounds test above is already exact for them.
    if (kind == Kind::Box && o.kind == Kind::Box) return true;
    if (kind == Kind::Circle && o.kind == Kind::Circle) {
        // Compares squared lengths to avoid a square root: radii 1 and 2 with centres 3 apart give
        // 9 <= 9, a touch.
        const float r = halfExtents.x + o.halfExtents.x;
        return (o.center - center).SqrLength() <= r * r;
    }
    const Shape2D& box = kind == Kind::Box ? *this : o;
    const Shape2D& circle = kind == Kind::Box ? o : *this;
    const Vec2 blo = box.Min(), bhi = box.Max();
    // The point of the box closest to the circle's centre. A centre inside the box clamps to
    // itself, so the distance is 0 and the shapes overlap.
    const Vec2 nearest{std::clamp(circle.center.x, blo.x, bhi.x),
                       std::clamp(circle.center.y, blo.y, bhi.y)};
    const float r = circle.halfExtents.x;
    return (circle.center - nearest).SqrLength() <= r * r;
}

bool Shape2D::Contains(Vec2 p) const {
    if (kind == Kind::Circle) return (p - center).SqrLength() <= halfExtents.x * halfExtents.x;
    const Vec2 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

Shape2D Collider2D::WorldShape() const {
    Vec2 p, scale;
    Place(gameObject(), _offset, p, scale);
    // A mirrored object has a negative scale; without abs the half extents would turn negative and
    // Min would exceed Max.
    return {_kind, p, ScaledHalfExtents(_kind, _size, {std::abs(scale.x), std::abs(scale.y)})};
}

// One walk up the parent chain gives both the world point and the lossy scale.
void Collider2D::Place(const GameObject& go, Vec2 offset, Vec2& center, Vec2& lossy) {
    Vec2 p = offset;
    Vec2 scale{1, 1};
    for (const GameObject* g = &go; g; g = g->Parent()) {
        const Transform& t = g->transform();
        const Vec3 ls = t.LocalScale();
        // Each level scales, then rotates, then translates; another order would put the point
        // elsewhere. Offset (1, 0) under scale 2, rotation 90 and position (5, 0) becomes (2, 0),
        // then (0, 2), then (5, 2).
        p = {p.x * ls.x, p.y * ls.y};
        if (const float deg = t.LocalRotation(); deg != 0) {
            const float r = deg * Deg2Rad;
            const float c = std::cos(r), s = std::sin(r);
            p = {p.x * c - p.y * s, p.x * s + p.y * c};
        }
        p += t.LocalPosition().xy();
        // Multiplied per axis with rotation ignored, which is what makes this scale lossy.
        scale = {scale.x * ls.x, scale.y * ls.y};
    }
    center = p;
    lossy = scale;
}

Rect Collider2D::Bounds() const {
    const Shape2D s = WorldShape();
    const Vec2 lo = s.Min();
    return {lo.x, lo.y, s.halfExtents.x * 2, s.halfExtents.y * 2};
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    return WorldShape().Contains(point);
}

void Collider2D::SetCategory(std::uint32_t bits) {
    _category = bits;
    ShapeChanged();
}

void Collider2D::SetMask(std::uint32_t bits) {
    _mask = bits;
    ShapeChanged();
}

void Collider2D::SetOffset(Vec2 offset) {
    _offset = offset;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    if (Engine* e = Engine::TryGet(); e && _slot != NotRegistered) e->physics().ShapeChanged(*this);
}

bool Collider2D::TakesPart() const {
    return isActiveAndEnabled() && !gameObject().IsDestroyPending();
}

void Collider2D::OnEnable() {
    if (Engine* e = Engine::TryGet()) e->physics().Register(*this);
}

void Collider2D::OnDisable() {
    if (Engine* e = Engine::TryGet()) e->physics().Unregister(*this);
}

// A collider destroyed while its object is inactive gets no OnDisable first.
void Collider2D::OnDestroy() {
    // An active collider that is destroyed has already had OnDisable, so Unregister must accept a
    // second call for the same collider.
    OnDisable();
}

}  // namespace engine

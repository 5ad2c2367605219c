#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A contact shape in world space. Boxes stay axis-aligned: the battle never turns
// a box, so an object's rotation moves a box's offset but does not turn the box.
struct Shape2D {
    enum class Kind : std::uint8_t { Box = 0, Circle = 1 };
    Kind kind = Kind::Box;
    Vec2 center;
    Vec2 halfExtents;  // box: half size; circle: radius on both axes

    Vec2 Min() const { return center - halfExtents; }
    Vec2 Max() const { return center + halfExtents; }
    // Touching edges count as overlapping, so shapes "start touching" on contact.
    bool Overlaps(const Shape2D& other) const;
    bool Contains(Vec2 point) const;
};

// Base of the contact shapes. Physics2D tests every enabled collider on an active
// object once per frame and sends OnTriggerEnter2D when a pair starts touching.
// There is no solving: every collider behaves as a trigger.
class Collider2D : public Component {
public:
    static constexpr std::uint32_t AllCategories = 0xFFFFFFFFu;

    // Local offset of the shape's centre from the object's origin.
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 offset);
    // Kept as the templates set it; contacts are reported either way.
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger) { _isTrigger = isTrigger; }
    // Two colliders meet only when each one's category is in the other's mask,
    // so troops and buildings can be kept apart from their own kind.
    std::uint32_t Category() const { return _category; }
    void SetCategory(std::uint32_t bits);
    std::uint32_t Mask() const { return _mask; }
    void SetMask(std::uint32_t bits);
    bool AcceptsPair(const Collider2D& other) const {
        return (_category & other._mask) != 0 && (other._category & _mask) != 0;
    }

    // Where the shape is now: follows the object's world position and lossy scale.
    Shape2D WorldShape() const;
    Rect Bounds() const;
    bool OverlapPoint(Vec2 point) const;
    // Enabled on an active object and not about to be destroyed.
    bool TakesPart() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The shape's centre and the lossy scale for a collider at `offset` on `go`,
    // composed the same way as Transform::TransformPoint.
    static void Place(const GameObject& go, Vec2 offset, Vec2& center, Vec2& scale);
    // Half extents in world units, for a box of local size `size` or a circle of
    // radius size.x, at the given world scale.
    static Vec2 ScaledHalfExtents(Shape2D::Kind kind, Vec2 size, Vec2 scale) {
        if (kind == Shape2D::Kind::Box)
            return {std::abs(size.x) * scale.x * 0.5f, std::abs(size.y) * scale.y * 0.5f};
        const float r = std::abs(size.x) * std::max(scale.x, scale.y);
        return {r, r};
    }

protected:
    explicit Collider2D(Shape2D::Kind kind) : _kind(kind) {}
    // Tells Physics2D, which keeps a copy of the shape, that it changed.
    void ShapeChanged();
    Vec2 _size{1, 1};  // box: the size; circle: the radius in x

private:
    friend class Physics2D;
    static constexpr std::uint32_t NotRegistered = std::numeric_limits<std::uint32_t>::max();

    Shape2D::Kind _kind;
    Vec2 _offset;
    bool _isTrigger = false;
    std::uint32_t _category = 1;
    std::uint32_t _mask = AllCategories;
    std::uint32_t _slot = NotRegistered;  // index in Physics2D's list while taking part
};

class BoxCollider2D final : public Collider2D {
public:
    BoxCollider2D() : Collider2D(Shape2D::Kind::Box) {}
    explicit BoxCollider2D(Vec2 size) : Collider2D(Shape2D::Kind::Box) { _size = size; }
    // Local size; may change at any time (buildings resize with their slot count).
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 size) {
        _size = size;
        ShapeChanged();
    }
};

class CircleCollider2D final : public Collider2D {
public:
    CircleCollider2D() : CircleCollider2D(0.5f) {}
    explicit CircleCollider2D(float radius) : Collider2D(Shape2D::Kind::Circle) {
        _size = {radius, radius};
    }
    // Local radius; scaled by the larger of the object's x and y scale.
    float Radius() const { return _size.x; }
    void SetRadius(float radius) {
        _size = {radius, radius};
        ShapeChanged();
    }
};

}  // namespace engine

/*
 * Refuses segment pairs that are skew, parallel, apart in their bounds or not straddling each
 * other, and only then computes the crossing point.
 */
#include "battle/LineHelper.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace {
using engine::Vec3;
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
bool Disjoint(float a0, float a1, float b0, float b1) {
    return std::max(a0, a1) < std::min(b0, b1) || std::max(b0, b1) < std::min(a0, a1);
}
}  // namespace

bool LineHelper::TryGetIntersectPoint(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3& intersectPos) {
    intersectPos = {0, 0, 0};
    const Vec3 ab = b - a, cd = d - c, ca = a - c;
    if (std::fabs(static_cast<double>(Dot(ab, Cross(ca, cd)))) > 1e-6)
        return false;  // not in one plane
    const Vec3 abXcd = Cross(ab, cd);
    const float sq = Dot(abXcd, abXcd);
    if (static_cast<double>(sq) <= 1e-6) return false;  // parallel or degenerate
    if (Disjoint(a.x, b.x, c.x, d.x) || Disjoint(a.y, b.y, c.y, d.y) ||
        Disjoint(a.z, b.z, c.z, d.z))
        return false;
    // A zero product means an end lies on the other line, so >= makes mere touching fail.
    if (Dot(Cross(ab, c - a), Cross(ab, d - a)) >= 0) return false;
    if (Dot(Cross(a - c, cd), Cross(b - c, cd)) >= 0) return false;
    // For (0,0)-(4,0) against (1,-1)-(1,1), t is 16 / 64 = 0.25, giving the point (1,0).
    const float t = Dot(Cross(c - a, cd), abXcd) / sq;
    intersectPos = a + ab * t;
    return true;
}

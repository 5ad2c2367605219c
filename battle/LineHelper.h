#pragma once
#include "engine/Math.h"

// Segment-crossing test used for line viability and for cutting lines.
class LineHelper {
public:
    // Strict: segments that only touch (an end point on the other segment, shared
    // end points, collinear overlap) do not cross.
    static bool TryGetIntersectPoint(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d,
                                     engine::Vec3& intersectPos);
};

/*
 * Runs a table of segment pairs through LineHelper::TryGetIntersectPoint and checks both the
 * answer and the point it hands back. Touching, parallel, overlapping and skew pairs count as no
 * crossing.
 */
#include "battle/LineHelper.h"

#include <gtest/gtest.h>

TEST(LineHelperTest, StrictCrossingOfSegments) {
    using engine::Vec3;
    struct Case {
        const char* name;
        Vec3 a, b, c, d;
        bool crosses;
    } cases[] = {
        {"plain cross", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, true},
        {"end point on the other segment", {-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, false},
        {"shared end point", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, false},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false},
        {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},
        {"apart", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false},
        {"not in one plane", {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 2}, false},
        {"tip of a bar exactly", {-1, 0.2f, 0}, {1, 0.2f, 0}, {0, 0.2f, 0}, {0, -0.2f, 0}, false},
    };
    for (auto& c : cases) {
        Vec3 p;
        EXPECT_EQ(LineHelper::TryGetIntersectPoint(c.a, c.b, c.c, c.d, p), c.crosses) << c.name;
        // The one crossing pair meets at the origin, hence the zeros.
        if (c.crosses) {
            EXPECT_NEAR(p.x, 0, 1e-5);
            EXPECT_NEAR(p.y, 0, 1e-5);
        } else {
            // A miss must leave the point at zero; p is fresh in each round, so no earlier result
            // can show here.
            EXPECT_EQ(p, (Vec3{0, 0, 0})) << c.name;
        }
    }
}

/*
 * Drives the limiter with a clock moved by hand, so refill times are exact and no test waits: a
 * drained address regains one request a second, up to its burst.
 */
#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "server/RateLimiter.h"

namespace {

// The clock stands still during the tries, so the count is the allowance in hand.
int Allowed(RateLimiter& limiter, const std::string& address, int tries) {
    int n = 0;
    for (int i = 0; i < tries; ++i) n += limiter.Allow(address) ? 1 : 0;
    return n;
}

TEST(RateLimiterTest, ABurstThenTheSteadyRatePerAddress) {
    engine::FakeClock clock;
    RateLimiter limiter(clock, 60, 5);  // one a second, five at once
    EXPECT_EQ(Allowed(limiter, "10.0.0.1", 8), 5);
    EXPECT_EQ(Allowed(limiter, "10.0.0.2", 8), 5) << "each address has its own allowance";
    clock.Advance(0.5);
    double wait = 0;
    // The burst left nothing and refused tries cost nothing, so 0.5 s brings back 0.5 and the wait
    // is 1 - 0.5.
    EXPECT_FALSE(limiter.Allow("10.0.0.1", &wait)) << "half a request has come back";
    EXPECT_DOUBLE_EQ(wait, 0.5) << "the time until the next whole one";
    clock.Advance(0.5);
    EXPECT_TRUE(limiter.Allow("10.0.0.1"));
    EXPECT_FALSE(limiter.Allow("10.0.0.1"));
    clock.Advance(3600);
    EXPECT_EQ(Allowed(limiter, "10.0.0.1", 8), 5) << "a long pause refills no more than the burst";
}

TEST(RateLimiterTest, AClockSteppingBackGrantsNothingExtra) {
    engine::FakeClock clock;
    clock.Advance(100);
    RateLimiter limiter(clock, 60, 2);
    EXPECT_EQ(Allowed(limiter, "a", 3), 2);
    clock.Advance(-50);
    EXPECT_FALSE(limiter.Allow("a"));
    // The clock now reads 100.9: 0.9 s past the latest time seen, though 50.9 s past the step
    // back.
    clock.Advance(50.9);
    EXPECT_FALSE(limiter.Allow("a")) << "the refill counts from the latest time seen";
    clock.Advance(0.2);
    EXPECT_TRUE(limiter.Allow("a"));
}

TEST(RateLimiterTest, AFloodFromManyAddressesStaysBounded) {
    engine::FakeClock clock;
    RateLimiter limiter(clock, 60, 3, 160);
    for (int i = 0; i < 5000; ++i) limiter.Allow("198.51." + std::to_string(i));
    EXPECT_LE(limiter.TrackedAddresses(), 160u);
    // A drained address is still held back while the map has room.
    RateLimiter roomy(clock, 60, 3, 160);
    EXPECT_EQ(Allowed(roomy, "203.0.113.9", 4), 3);
    // With 21 addresses of 160 none needs forgetting; a forgotten one would start with a full
    // burst.
    for (int i = 0; i < 20; ++i) roomy.Allow("198.51." + std::to_string(i));
    EXPECT_FALSE(roomy.Allow("203.0.113.9"));
}
}  // namespace

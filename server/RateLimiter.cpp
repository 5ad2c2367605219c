#include "server/RateLimiter.h"

#include <algorithm>
#include <functional>

#include "engine/Clock.h"

RateLimiter::RateLimiter(const engine::Clock& c, int perMinute, int burstSize,
                         std::size_t maxAddresses)
    : clock(c),
      perSecond(perMinute / 60.0),
      burst(burstSize),
      maxPerShard(std::max<std::size_t>(1, maxAddresses / Shards)) {}

double RateLimiter::Refilled(const Bucket& b, double now) const {
    // A clock that steps back refills nothing rather than draining the bucket.
    return std::min(burst, b.tokens + std::max(0.0, now - b.at) * perSecond);
}

bool RateLimiter::Allow(const std::string& address, double* wait) {
    Shard& shard = shards[std::hash<std::string>{}(address) % Shards];
    const double now = clock.MonotonicSeconds();
    std::lock_guard lock(shard.mutex);
    auto it = shard.buckets.find(address);
    if (it == shard.buckets.end()) {
        if (shard.buckets.size() >= maxPerShard) {
            // Full buckets say nothing an empty map would not; if every address is
            // still draining (a flood from many addresses), start the shard afresh
            // rather than grow without bound or shut out newcomers.
            std::erase_if(shard.buckets,
                          [&](const auto& e) { return Refilled(e.second, now) >= burst; });
            if (shard.buckets.size() >= maxPerShard) shard.buckets.clear();
        }
        it = shard.buckets.emplace(address, Bucket{burst, now}).first;
    }
    Bucket& b = it->second;
    b.tokens = Refilled(b, now);
    b.at = std::max(b.at, now);
    if (b.tokens < 1) {
        if (wait) *wait = (1 - b.tokens) / perSecond;
        return false;
    }
    b.tokens -= 1;
    return true;
}

std::size_t RateLimiter::TrackedAddresses() {
    std::size_t n = 0;
    for (Shard& s : shards) {
        std::lock_guard lock(s.mutex);
        n += s.buckets.size();
    }
    return n;
}

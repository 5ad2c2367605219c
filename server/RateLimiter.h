#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace engine {
class Clock;
}

// Requests per address as token buckets: each address may send `burst` requests at once
// and `perMinute` a minute after that. Only for the process's own protection: it holds
// no account state, so instances behind a balancer each limit what reaches them.
class RateLimiter {
public:
    RateLimiter(const engine::Clock& clock, int perMinute, int burst,
                std::size_t maxAddresses = 65536);

    // True when `address` may be served now (and counts the request); when not, and
    // `wait` is given, it gets the seconds until the address may send again.
    bool Allow(const std::string& address, double* wait = nullptr);
    std::size_t TrackedAddresses();

private:
    struct Bucket {
        double tokens = 0;
        double at = 0;  // monotonic seconds of the last refill
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr std::size_t Shards = 16;

    double Refilled(const Bucket& b, double now) const;

    const engine::Clock& clock;
    const double perSecond;
    const double burst;
    const std::size_t maxPerShard;
    Shard shards[Shards];
};

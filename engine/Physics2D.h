#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class LogSink;

// What the last Step saw; for benchmarks and the debug pages.
struct Physics2DStats {
    std::size_t colliders = 0;       // taking part
    std::size_t cellEntries = 0;     // collider-cell pairs in the hash
    std::size_t largeColliders = 0;  // too many cells, tested against every collider
    std::size_t touchingPairs = 0;
    std::size_t begins = 0;
    std::size_t ends = 0;
};

// The frame's 2D contacts. Once per frame (Engine::Tick, after Update and the
// routines) every collider taking part is put in a uniform spatial hash, touching
// pairs are found, and the pairs that were not touching in the previous step get
// OnTriggerEnter2D on both objects. No forces, no solving.
//
// Order: colliders are numbered in the order they began taking part; pairs are
// reported by (lower number, higher number), the lower one's object first. A
// collider that is disabled, deactivated or destroyed loses its pairs silently;
// when it takes part again, touching shapes begin again.
class Physics2D {
public:
    static constexpr float DefaultCellSize = 1.0f;  // map units; a building is about one cell
    // A collider covering more cells than this skips the hash and is tested against all.
    static constexpr std::int64_t MaxCellsPerCollider = 64;

    explicit Physics2D(LogSink& log);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    float CellSize() const { return _cellSize; }
    // Best around twice the size of the common shape; takes effect at the next Step.
    void SetCellSize(float size);

    void Step();

    // Colliders taking part whose shape, where it is now, holds the point (or
    // touches the circle); in the order colliders began taking part. Linear in
    // the number of colliders: meant for a few queries per frame.
    std::vector<Collider2D*> OverlapPoint(Vec2 point, std::uint32_t mask = Collider2D::AllCategories) const;
    // The same into `out` (cleared first), for callers that query every frame.
    void OverlapPoint(Vec2 point, std::uint32_t mask, std::vector<Collider2D*>& out) const;
    std::vector<Collider2D*> OverlapCircle(Vec2 center, float radius,
                                           std::uint32_t mask = Collider2D::AllCategories) const;

    const Physics2DStats& LastStepStats() const { return _stats; }

private:
    friend class Collider2D;
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void CategoryChanged(const Collider2D& c);

    struct Proxy {
        Shape2D shape;
        Vec2 lo, hi;
        std::int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        std::uint32_t category = 0, mask = 0;
        const GameObject* owner = nullptr;
        bool live = false;
        bool large = false;
    };
    // One collider in one cell, with its bounds and first cell copied in so that a
    // bucket's scan stays in the bucket.
    struct CellItem {
        float loX, loY, hiX, hiY;
        std::int32_t cx, cy;    // the cell
        std::int32_t cx0, cy0;  // the collider's lowest cell
        std::uint32_t slot;
    };

    void Compact();
    void Gather();
    void BuildHash();
    void FindPairs();
    void Diff();
    void Dispatch();
    void Send(std::uint32_t a, std::uint32_t b, bool enter);
    void SendTo(std::uint32_t self, std::uint32_t other, bool enter);
    bool Participating(std::uint32_t slot) const;
    std::uint32_t Bucket(std::int32_t cx, std::int32_t cy) const;

    LogSink& _log;
    float _cellSize = DefaultCellSize;
    std::vector<Collider2D*> _colliders;  // by slot; null once it left, until the next Step compacts
    // Each slot's category, so that masked queries skip shapes without touching them.
    std::vector<std::uint32_t> _categories;
    bool _dirty = false;
    bool _stepping = false;

    // Per-step working sets, kept between steps so a warm frame allocates nothing.
    std::vector<Proxy> _proxies;
    std::vector<std::uint32_t> _large;
    std::vector<std::uint32_t> _bucketStart;
    std::vector<CellItem> _items;
    std::uint32_t _bucketMask = 0;
    std::vector<std::uint32_t> _remap;
    // Pair keys (lower slot << 32 | higher slot), sorted.
    std::vector<std::uint64_t> _pairs;
    std::vector<std::uint64_t> _previous;
    std::vector<std::uint64_t> _begins;
    std::vector<std::uint64_t> _ends;
    Physics2DStats _stats;
};

}  // namespace engine

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Math.h"

namespace engine {

class Component;
class GameObject;
class LogSink;
class World;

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

    // The grid's cell size, as the last Step used it. Unless set, every Step picks
    // it from the shapes' mean size and how densely they are crowded (see
    // ChooseCellSize); before the first Step it is DefaultCellSize.
    float CellSize() const { return _cellSize; }
    // A fixed size from the next Step on; best around the common shape's size for
    // dense crowds and a few times it for sparse ones.
    void SetCellSize(float size);
    // Back to a size picked at every Step (the default).
    void SetAutomaticCellSize();
    bool AutomaticCellSize() const { return _automaticCell; }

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

    // The world whose structure changes Step watches for (the engine's).
    void Watch(const World& world) { _world = &world; }

private:
    friend class Collider2D;
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void ShapeChanged(const Collider2D& c);

    struct Proxy {
        Shape2D shape;
        std::int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        bool live = false;
        bool large = false;
    };
    // What the pair filter reads of each slot, packed apart from the shapes.
    struct Filter {
        const GameObject* owner = nullptr;
        std::uint32_t category = 0, mask = 0;
        std::uint32_t circle = 0;  // the exact shapes decide where the bounds meet
    };
    struct Bounds {
        float loX, loY, hiX, hiY;
    };
    // One collider in one cell, with its bounds copied in so that a bucket's scan
    // stays in the bucket. `first` says whether the cell is in the collider's lowest
    // column (bit 0) and row (bit 1): a pair is taken in the one cell it shares that
    // is in the lowest column and row of one of the two.
    struct CellItem {
        float loX, loY, hiX, hiY;
        std::uint32_t slot;
        std::uint32_t first;
    };
    // Each entry's cell, beside the entries: only kept when cells share buckets.
    struct Cell {
        std::int32_t cx, cy;
    };

    void Compact();
    void Gather();
    float ChooseCellSize(std::size_t count, float size, double area);
    void BuildGrid();
    void FindPairs();
    template <bool Hashed>
    std::size_t ScanBuckets();
    void GrowCandidates(std::size_t needed);
    bool Touching(std::uint32_t a, std::uint32_t b) const;
    void SortPairs(std::size_t m);
    void Diff();
    void Dispatch();
    void SendAll(std::vector<std::uint64_t>& keys, bool enter);
    bool Hears(std::uint32_t slot, bool enter) const;
    void SendTo(std::uint32_t self, std::uint32_t other, bool enter);
    bool Participating(std::uint32_t slot) const;
    std::uint32_t Bucket(std::int32_t cx, std::int32_t cy) const;

    LogSink& _log;
    float _cellSize = DefaultCellSize;
    bool _automaticCell = true;
    std::vector<Collider2D*> _colliders;  // by slot; null once it left, until the next Step compacts
    // Each slot's category, so that masked queries skip shapes without touching them.
    std::vector<std::uint32_t> _categories;
    // Each slot's object and local shape, kept as the collider's setters change them,
    // so that a step reads the objects' transforms and not every collider.
    struct Source {
        const GameObject* owner = nullptr;
        Vec2 offset, size;
        std::uint32_t mask = 0;
        Shape2D::Kind kind = Shape2D::Kind::Box;
    };
    std::vector<Source> _sources;
    static Source SourceOf(const Collider2D& c) { return {&c.gameObject(), c._offset, c._size, c._mask, c._kind}; }
    bool _dirty = false;
    bool _stepping = false;

    // Per-step working sets, kept between steps so a warm frame allocates nothing.
    std::vector<Proxy> _proxies;
    std::vector<Filter> _filters;
    std::vector<Bounds> _bounds;
    // Whether each slot's collider took part at Gather; cleared the moment it leaves.
    std::vector<std::uint8_t> _takesPart;
    // Each slot's object's components as Gather saw them: while the world's
    // structure version stays as it was then, contacts are sent from these.
    struct Listeners {
        const std::unique_ptr<Component>* components = nullptr;
        std::uint64_t enters = 0, exits = 0;  // GameObject::_enterHooks, _exitHooks
        std::uint32_t count = 0;
    };
    std::vector<Listeners> _listeners;
    const World* _world = nullptr;
    std::uint64_t _gatheredVersion = 0;
    bool Unchanged() const;
    void SendFrom(std::size_t from, std::size_t count, std::uint32_t self, std::uint32_t other, bool enter);
    std::vector<std::uint32_t> _large;
    std::vector<std::uint32_t> _bucketStart;
    std::vector<CellItem> _items;
    std::vector<Cell> _itemCells;
    // The grid: a dense block of cells from (_gridX, _gridY), _gridW wide, when the
    // shapes' cells fit in a block not much larger than their entries; else hashed.
    bool _hashed = false;
    std::int32_t _gridX = 0, _gridY = 0, _gridW = 0;
    std::int32_t _minCx = 0, _minCy = 0, _maxCx = 0, _maxCy = 0;
    std::uint32_t _bucketMask = 0;
    std::uint32_t _bucketCount = 0;
    std::vector<std::uint32_t> _remap;
    // Pair keys (lower slot << 32 | higher slot): candidates (a list that only
    // grows), then this step's touching ones and last step's, ascending.
    std::vector<std::uint64_t> _candidates;
    std::vector<std::uint64_t> _pairs;
    std::vector<std::uint64_t> _previous;
    std::vector<std::uint32_t> _groupStart;  // by lower slot, while the pairs are put in order
    std::vector<std::uint64_t> _begins;
    std::vector<std::uint64_t> _ends;
    Physics2DStats _stats;
};

}  // namespace engine

#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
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
    std::size_t cellEntries = 0;     // shapes in the grids
    std::size_t largeColliders = 0;  // too large for the grids, tested against every collider
    std::size_t touchingPairs = 0;
    std::size_t begins = 0;
    std::size_t ends = 0;
};

// The frame's 2D contacts. Once per frame (Engine::Tick, after Update and the
// routines) every collider taking part is put in a uniform grid, and the pairs
// that touch now but did not in the previous step get OnTriggerEnter2D on both
// objects (those that touched then and no longer do, OnTriggerExit2D). No forces,
// no solving.
//
// Each shape goes in once, by the box holding it now and in the previous step,
// in the cell of that box's lower corner, on the finest of a few grids (cells 1,
// 4, 16 and 64 times the base size) whose cells the box spans at most two of on
// each axis. A shape can then only touch, in either step, shapes of its own grid
// in its cell or the eight around it; each such pair is tested once, in both
// steps at the same time, and only in the cells the box reaches into. Boxes too
// large even for the coarsest grid are tested against every collider; shapes
// that moved further than their own size in one step are looked up by both
// places instead of by one box holding them.
//
// Order: colliders are numbered in the order they began taking part; pairs are
// reported by (lower number, higher number), the lower one's object first. A
// collider that is disabled, deactivated or destroyed loses its pairs silently;
// when it takes part again, touching shapes begin again.
class Physics2D {
public:
    static constexpr float DefaultCellSize = 1.0f;  // map units; a building is about one cell
    // Grids of cells 1, 4, 16 and 64 times the base size; larger shapes are tested against all.
    static constexpr int GridLevels = 4;

    explicit Physics2D(LogSink& log);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // The finest grid's cell size, as the last Step used it. Unless set, each Step
    // uses the size picked from the shapes of the one before (see ChooseCellSize);
    // until then it is DefaultCellSize.
    float CellSize() const { return _cellSize; }
    // A fixed size from the next Step on; best at the common shape's size (shapes
    // larger than a cell go to the coarser grids).
    void SetCellSize(float size);
    // Back to a size picked at every Step (the default).
    void SetAutomaticCellSize();
    bool AutomaticCellSize() const { return _automaticCell; }

    void Step();
    // Room for this many colliders and a few contacts each, made now, so that steps
    // with no more than that allocate nothing (a level does this at load).
    void Reserve(std::size_t colliders);

    // Colliders taking part whose shape, where it is now, holds the point (or
    // touches the circle); in the order colliders began taking part. Linear in
    // the number of colliders: meant for a few queries per frame.
    std::vector<Collider2D*> OverlapPoint(Vec2 point,
                                          std::uint32_t mask = Collider2D::AllCategories) const;
    // The same into `out` (cleared first), for callers that query every frame.
    void OverlapPoint(Vec2 point, std::uint32_t mask, std::vector<Collider2D*>& out) const;
    std::vector<Collider2D*> OverlapCircle(Vec2 center, float radius,
                                           std::uint32_t mask = Collider2D::AllCategories) const;

    const Physics2DStats& LastStepStats() const { return _stats; }

    // The world whose structure changes Step watches for (the engine's).
    void Watch(const World& world) { _world = &world; }

private:
    friend class Collider2D;
    friend class Transform;
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void ShapeChanged(const Collider2D& c);

    static constexpr std::uint8_t Large = 0xFF;   // Proxy::level of a box tested against all
    static constexpr std::uint8_t Jumped = 0xFE;  // of a shape that moved past its own size
    // Proxy::reach: the box's upper corner is a cell to the right of (above) its lower one.
    static constexpr std::uint8_t ReachesRight = 1, ReachesUp = 2;
    struct Proxy {
        std::int32_t cx = 0, cy = 0;  // its box's lower corner's cell in its grid
        std::uint8_t reach = 0;
        bool inGrid = false;  // has a shape now or had one in the previous step
        std::uint8_t level = 0;
    };
    // What the pair filter reads of each slot.
    struct Filter {
        const GameObject* owner = nullptr;
        std::uint32_t category = 0, mask = 0;
        std::uint32_t circle = 0;  // the exact shapes decide where the bounds meet
    };
    // A shape's bounds; a slot without a shape has bounds that meet nothing.
    struct Bounds {
        float loX, loY, hiX, hiY;
    };
    static constexpr float Far = std::numeric_limits<float>::infinity();
    static constexpr Bounds NoBounds{Far, Far, -Far, -Far};
    // A shape as a scan tests it: its bounds now and in the previous step.
    struct Item {
        Bounds now, before;
        std::uint32_t slot;
    };
    // One level's grid: its shapes sorted by the cell of their box's lower corner,
    // row by row. When those cells fit in a block not much larger than their
    // count, the block (with a ring of empty cells around it) is a table of
    // buckets, one a cell, filled by a counting sort; otherwise (a crowd strung
    // out along lines over a large field) the items are radix-sorted by their
    // cell's key, row above column, and the runs of a cell's neighbours are found
    // by walking the sorted keys.
    struct Grid {
        float inv = 0;                       // cells per map unit
        std::vector<std::uint32_t> members;  // slots, ascending
        std::int32_t minCx = 0, minCy = 0, maxCx = 0, maxCy = 0;
        bool sorted = false;
        std::int32_t width = 0;  // dense: buckets per row
        std::uint32_t buckets = 0;
        std::vector<std::uint32_t> start;  // dense: buckets + 1
        // Sorted: each item's key, its row from minCy above `shift` bits and its
        // column from minCx - 1 below them (so the column left of any is 0 or more
        // and the one right of any stays below the row's bits).
        std::vector<std::uint64_t> keys;
        std::uint32_t shift = 0;
        // The items in bucket order: their slots and buckets, and their bounds in
        // both steps copied in (so that a scan stays in the grid). The bounds go
        // in blocks of four items, each of the eight numbers of the four side by
        // side, so that a run of items is tested four at a time and one item's
        // numbers share a block's two cache lines.
        std::vector<std::uint32_t> slots, bucketOf;
        std::vector<std::uint8_t> reachOf;
        std::vector<float> lanes;
        static constexpr std::size_t Block = 32;  // floats: 8 numbers of 4 items
        std::uint32_t Bucket(std::int32_t cx, std::int32_t cy) const {
            return static_cast<std::uint32_t>(cy - minCy + 1) * static_cast<std::uint32_t>(width) +
                   static_cast<std::uint32_t>(cx - minCx + 1);
        }
        std::uint64_t KeyOf(std::int32_t cx, std::int32_t cy) const {
            return static_cast<std::uint64_t>(std::int64_t{cy} - minCy) << shift |
                   static_cast<std::uint64_t>(std::int64_t{cx} - minCx + 1);
        }
        std::size_t Count() const { return slots.size(); }
        Item At(std::size_t j) const {
            const float* p = lanes.data() + (j >> 2) * Block + (j & 3);
            return {{p[0], p[4], p[8], p[12]}, {p[16], p[20], p[24], p[28]}, slots[j]};
        }
    };
    // What a scan found: begins and ends straight away where the bounds decide,
    // else candidates (keys flagged with whether the bounds meet in each step).
    // Scans work on a copy of their own, which the compiler can keep in registers.
    struct Found {
        std::uint64_t* begin = nullptr;  // into _begins, _ends, _candidates
        std::uint64_t* end = nullptr;
        std::uint64_t* candidate = nullptr;
        std::size_t begins = 0, ends = 0, candidates = 0, touching = 0;
    };

    void Compact();
    void Gather();
    float ChooseCellSize(std::size_t count, double area, float common) const;
    void BeginClassify();
    void Classify(std::uint32_t slot);
    void EndClassify();
    void Build(Grid& g);
    void BuildSorted(Grid& g);
    void WriteLanes(float* lanes, std::size_t at, std::uint32_t slot) const;
    void FindChanges();
    template <bool Plain, bool Sorted>
    void ScanGrid(const Grid& g, Found& f);
    template <class Visit>
    static void ForEachRun(const Grid& g, const Bounds& box, Visit visit);
    template <bool Plain>
    void Query(const Grid& g, const Item& a, Found& f);
    std::size_t JumpPairs();
    template <bool Plain>
    void AgainstAll(Found& f);
    template <bool Plain>
    void Test(const Item& a, const Item& b, Found& f);
    template <bool Plain>
    void TestRun(const Item& a, const Grid& g, std::uint32_t from, std::uint32_t to, Found& f);
    template <bool Plain>
    void TestRuns(const Item& a, const Grid& g, std::uint32_t from, std::uint32_t to,
                  std::uint32_t from2, std::uint32_t to2, Found& f);
    void MakeRoom(Found& f, std::size_t more);
    static void Record(Found& f, std::uint64_t key, std::size_t now, std::size_t before);
    void SettleCandidates(Found& f);
    static bool Accept(const Filter& a, const Filter& b);
    static bool Touching(const Filter& fa, const Filter& fb, const Shape2D& a, const Shape2D& b);
    void SortKeys(std::vector<std::uint64_t>& keys, std::size_t count);
    void Dispatch();
    void SendAll(std::uint64_t* keys, std::size_t count, bool enter);
    bool Hears(std::uint32_t slot, bool enter) const;
    void SendTo(std::uint32_t self, std::uint32_t other, bool enter);
    bool Participating(std::uint32_t slot) const;

    LogSink& _log;
    float _cellSize = DefaultCellSize;
    bool _automaticCell = true;
    float _meanWidth = std::numeric_limits<float>::infinity();  // of the last step's boxes
    float _nextCellSize = 0;  // picked from the last step's boxes; 0 before the first
    double _area = 0;         // of the block holding this step's shapes
    struct Widths {
        double sum = 0;
        std::size_t boxes = 0;
        float common = 0;
    } _widths;  // of this step's boxes, for the next step's cell
    std::vector<Collider2D*>
        _colliders;  // by slot; null once it left, until the next Step compacts
    // Each slot's category, so that masked queries skip shapes without touching them.
    std::vector<std::uint32_t> _categories;
    // Each slot's object and local shape, kept as the collider's setters change them,
    // so that a step reads the objects' transforms and not every collider.
    struct Source {
        const GameObject* owner = nullptr;
        Vec2 offset, size;
        std::uint32_t mask = 0;
        Shape2D::Kind kind = Shape2D::Kind::Box;
        // Its object had another collider when it began taking part: the pair
        // filter must then keep an object's own shapes apart.
        bool sharesOwner = false;
    };
    std::vector<Source> _sources;
    // Where each slot's shape goes, for an object with one collider whose transform
    // tells this its local position as it is set: the shape's offset through the
    // object's own scale and rotation, and the local positions of up to three
    // parents, none of them scaled or turned. Its shape is then where
    // Collider2D::Place puts it, by the same sums, without reading the object.
    // Kept while the world's placement version stays and nothing made it stale.
    static constexpr std::uint8_t Placed = 0, Stale = 1, Untracked = 2;
    static constexpr std::uint8_t MostParents = 3;  // a building's label hangs from three
    struct Placement {
        Vec2 local;  // the object's, as its transform set it
        Vec2 offset;
        Vec2 up[MostParents];
        Vec2 half;
        std::uint8_t parents = 0;
        std::uint8_t state = Untracked;
        std::uint8_t takesPart = 0;  // as _takesPart
    };
    std::vector<Placement> _placements;
    std::uint64_t _placedVersion = 0;
    void PoseMoved(std::uint32_t slot, Vec3 local) { _placements[slot].local = {local.x, local.y}; }
    void PoseStale(std::uint32_t slot) { _placements[slot].state = Stale; }
    bool PlacementsHold() const;
    bool ShapeNow(std::size_t i, bool placementsHold, Shape2D& out) const;
    void Track(std::uint32_t slot);
    void Untrack(std::uint32_t slot);
    void Keep(Placement& pl, const GameObject& go, Vec2 offset, Vec2 half, std::uint8_t takesPart,
              bool lasts) const;
    static Source SourceOf(const Collider2D& c) {
        return {&c.gameObject(), c._offset, c._size, c._mask, c._kind, false};
    }
    bool _dirty = false;
    bool _stepping = false;

    // Per-step working sets, kept between steps so a warm frame allocates nothing.
    // Shapes and bounds are kept for the previous step too.
    std::vector<Proxy> _proxies;
    // What a candidate pair's test reads of each slot, in one cache line: the
    // filter as it was when the slot last had a shape, and the exact shapes now
    // and in the previous step (candidates come in slot order, and slots lie all
    // over the field).
    struct alignas(64) Solid {
        Filter filter;
        Shape2D now, before;
    };
    std::vector<Solid> _solids;
    // The previous step's filters of the slots whose filter changed since, in slot
    // order; every other slot's is its Solid's.
    struct ChangedFilter {
        std::uint32_t slot;
        Filter before;
    };
    std::vector<ChangedFilter> _changedFilters;
    const Filter& FilterBefore(std::uint32_t slot) const;
    std::vector<Bounds> _bounds, _boundsBefore;
    // Every shape now and in the previous step is a box with the same category
    // and mask, on its own object: the bounds say all and the filter is skipped.
    bool _boundsDecide = false;
    bool _wasPlain = false;  // the previous step's shapes were, with these:
    std::uint32_t _plainCategory = 0, _plainMask = 0;
    std::size_t _liveBefore = 0;
    // A shape present in both steps changed its object, category or mask.
    bool _filtersChanged = false;
    // Whether each slot's collider took part at Gather, and whether its object
    // then had components for either hook; cleared the moment it leaves.
    static constexpr std::uint8_t TakesPartBit = 1, HearsEnterBit = 2, HearsExitBit = 4;
    std::vector<std::uint8_t> _takesPart;
    // A slot's object's components: while the world's structure version stays as
    // it was at Gather, they are as Gather saw them, and contacts are sent from
    // them. Read when a pair is sent, not kept for every slot at every step.
    struct Listeners {
        const std::unique_ptr<Component>* components = nullptr;
        std::uint64_t enters = 0, exits = 0;  // GameObject::_enterHooks, _exitHooks
        std::uint32_t count = 0;
    };
    Listeners ListenersOf(std::uint32_t slot) const;
    const World* _world = nullptr;
    std::uint64_t _gatheredVersion = 0;
    bool Unchanged() const;
    void SendFrom(std::size_t from, std::size_t count, std::uint32_t self, std::uint32_t other,
                  bool enter);
    Grid _grids[GridLevels];
    std::vector<std::uint32_t> _large, _jumped;
    std::vector<std::uint64_t> _jumpPairs;
    // This step's begins and ends, then candidates the filter decides; lists that
    // only grow, written by index (how many are in use is in Found and the stats).
    std::vector<std::uint64_t> _begins, _ends, _candidates;
    std::vector<std::uint64_t> _sortBuffer;
    struct Ranked {
        std::uint64_t key;
        std::uint32_t slot;
    };
    std::vector<Ranked> _ranked, _rankedBuffer;  // a sorted grid's items while it is built
    Physics2DStats _stats;
};

}  // namespace engine

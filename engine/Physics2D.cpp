#include "engine/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/Prefetch.h"
#include "engine/World.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
    return (std::uint64_t{a} << 32) | b;
}
std::uint32_t First(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}
std::uint32_t Second(std::uint64_t key) {
    return static_cast<std::uint32_t>(key);
}

// Far enough out that cell arithmetic cannot overflow an int32. Rounded down by
// hand: without SSE4.1 std::floor is a library call.
std::int32_t CellOf(float v, float inv) {
    constexpr float limit = 1 << 30;
    const float c = std::clamp(v * inv, -limit, limit);
    const auto t = static_cast<std::int32_t>(c);
    return t - (c < static_cast<float>(t) ? 1 : 0);
}

// CellOf of a box's four sides at once: the same numbers, four to an instruction.
void CellsOf(float loX, float loY, float hiX, float hiY, float inv, std::int32_t out[4]) {
#if defined(__SSE2__)
    constexpr float limit = 1 << 30;
    __m128 v = _mm_mul_ps(_mm_setr_ps(loX, loY, hiX, hiY), _mm_set1_ps(inv));
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-limit)), _mm_set1_ps(limit));
    const __m128i t = _mm_cvttps_epi32(v);
    const __m128i below =
        _mm_castps_si128(_mm_cmplt_ps(v, _mm_cvtepi32_ps(t)));  // -1 where truncated up
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(t, below));
#else
    out[0] = CellOf(loX, inv);
    out[1] = CellOf(loY, inv);
    out[2] = CellOf(hiX, inv);
    out[3] = CellOf(hiY, inv);
#endif
}

// Room for half as much again whenever a working set outgrows its list, so that a
// crowd spreading a little from frame to frame does not allocate in every new peak.
template <class T>
void Room(std::vector<T>& v, std::size_t n) {
    if (n > v.capacity()) v.reserve(n + n / 2);
}
template <class T>
void Fill(std::vector<T>& v, std::size_t n, T value) {
    Room(v, n);
    v.assign(n, value);
}
template <class T>
void Size(std::vector<T>& v, std::size_t n) {
    Room(v, n);
    v.resize(n);
}

// Makes room for n, keeping the size (and what is in it) at the largest asked for:
// buffers written by index, whose count is kept apart, so they are not cleared
// again every step.
template <class T>
void Grow(std::vector<T>& v, std::size_t n) {
    if (n > v.size()) v.resize(std::max(n, v.size() + v.size() / 2));
}

bool Meet(const auto& a, const auto& b) {
    return (a.loX <= b.hiX) & (b.loX <= a.hiX) & (a.loY <= b.hiY) & (b.loY <= a.hiY);
}

template <class B>
B Union(const B& a, const B& b) {
    return {std::min(a.loX, b.loX), std::min(a.loY, b.loY), std::max(a.hiX, b.hiX),
            std::max(a.hiY, b.hiY)};
}

std::uint64_t OrderedKey(std::uint32_t a, std::uint32_t b) {
    return Key(std::min(a, b), std::max(a, b));
}

// A candidate: its key with whether the bounds meet now and met in the previous
// step in the two top bits (slots stay below 2^30, so they are free).
constexpr std::uint64_t MeetNow = std::uint64_t{1} << 63, MetBefore = std::uint64_t{1} << 62;
std::uint64_t Flagged(std::uint64_t key, std::uint64_t now, std::uint64_t before) {
    return key | now << 63 | before << 62;
}
std::uint64_t Unflagged(std::uint64_t flagged) {
    return flagged & ~(MeetNow | MetBefore);
}

// A few keys into ascending order. None is the common frame, where an empty list's
// data() may be null and even first + 1 is undefined.
void SortFew(std::uint64_t* first, std::uint64_t* last) {
    if (last - first < 2) return;
    for (std::uint64_t* i = first + 1; i < last; ++i) {
        const std::uint64_t key = *i;
        std::uint64_t* j = i;
        for (; j > first && j[-1] > key; --j) *j = j[-1];
        *j = key;
    }
}

}  // namespace

Physics2D::Physics2D(LogSink& log) : _log(log) {}

Physics2D::~Physics2D() {
    for (std::uint32_t i = 0; i < _colliders.size(); ++i) {
        Collider2D* c = _colliders[i];
        if (!c) continue;
        if (_placements[i].state != Untracked) Untrack(i);
        c->_slot = Collider2D::NotRegistered;
    }
}

// The slot's object tells this its local position from now on; its parents,
// up to the root, tell the world when they change.
void Physics2D::Track(std::uint32_t slot) {
    const GameObject& go = *_sources[slot].owner;
    Transform& t = const_cast<GameObject&>(go)._transform;
    t._watch |= Transform::Posed;
    t._pose = slot;
    t._physics = this;
    _placements[slot].local = t._localPosition.xy();
    _placements[slot].state = Stale;
    for (GameObject* p = go._parent; p && (p->_transform._watch & Transform::Above) == 0;
         p = p->_parent)
        p->_transform._watch |= Transform::Above;
}

void Physics2D::Untrack(std::uint32_t slot) {
    Transform& t = const_cast<GameObject*>(_sources[slot].owner)->_transform;
    if ((t._watch & Transform::Posed) != 0 && t._pose == slot) {
        t._watch &= static_cast<std::uint8_t>(~Transform::Posed);
        t._pose = Transform::NoPose;
        t._physics = nullptr;
    }
    _placements[slot].state = Untracked;
}

void Physics2D::SetCellSize(float size) {
    if (!(size > 0) || !std::isfinite(size)) {
        _log.Write(LogType::Warning, "Physics2D cell size must be a positive number; keeping " +
                                         std::to_string(_cellSize));
        return;
    }
    _cellSize = size;
    _automaticCell = false;
}

void Physics2D::SetAutomaticCellSize() {
    _automaticCell = true;
}

void Physics2D::Reserve(std::size_t colliders) {
    const std::size_t n = colliders;
    _colliders.reserve(n);
    _categories.reserve(n);
    _sources.reserve(n);
    _placements.reserve(n);
    for (auto* v : {&_proxies}) v->reserve(n);
    _solids.reserve(n);
    _changedFilters.reserve(n);
    for (auto* v : {&_bounds, &_boundsBefore}) v->reserve(n);
    _takesPart.reserve(n);
    for (auto* v : {&_ranked, &_rankedBuffer}) v->reserve(n);
    for (Grid& g : _grids) {
        for (auto* v : {&g.members, &g.slots, &g.bucketOf}) v->reserve(n);
        g.reachOf.reserve(n);
        g.keys.reserve(n);
        g.start.reserve(4 * n + 1026);  // the most a dense table takes
        g.lanes.reserve((n / 4 + 1) * Grid::Block);
    }
    _large.reserve(n);
    _jumped.reserve(n);
    constexpr std::size_t ContactsEach = 4;
    for (auto* v : {&_jumpPairs, &_begins, &_ends, &_candidates, &_sortBuffer})
        v->reserve(ContactsEach * n);
}

void Physics2D::Register(Collider2D& c) {
    if (c._slot != Collider2D::NotRegistered) return;
    c._slot = static_cast<std::uint32_t>(_colliders.size());
    _colliders.push_back(&c);
    _categories.push_back(c._category);
    _sources.push_back(SourceOf(c));
    _placements.emplace_back();
    // Seldom more than one collider an object: then both keep the filter on, and
    // both are placed through their object.
    for (const auto& other : c.gameObject().Components()) {
        const auto* o = dynamic_cast<const Collider2D*>(other.get());
        if (!o || o == &c || o->_slot >= _colliders.size() || _colliders[o->_slot] != o) continue;
        _sources[o->_slot].sharesOwner = true;
        _sources[c._slot].sharesOwner = true;
        if (_placements[o->_slot].state != Untracked) Untrack(o->_slot);
    }
    if (!_sources[c._slot].sharesOwner) Track(c._slot);
}

void Physics2D::ShapeChanged(const Collider2D& c) {
    if (c._slot < _colliders.size() && _colliders[c._slot] == &c) {
        _categories[c._slot] = c._category;
        const bool shares = _sources[c._slot].sharesOwner;
        _sources[c._slot] = SourceOf(c);
        _sources[c._slot].sharesOwner = shares;
        if (_placements[c._slot].state != Untracked) _placements[c._slot].state = Stale;
    }
}

void Physics2D::Unregister(Collider2D& c) {
    if (c._slot < _colliders.size() && _colliders[c._slot] == &c) {
        if (_placements[c._slot].state != Untracked) Untrack(c._slot);
        _colliders[c._slot] = nullptr;
        if (c._slot < _takesPart.size()) _takesPart[c._slot] = 0;
        _categories[c._slot] = 0;
        _dirty = true;
    }
    c._slot = Collider2D::NotRegistered;
}

void Physics2D::Step() {
    if (_stepping) {
        _log.Write(LogType::Warning, "Physics2D.Step called from a contact callback; ignored");
        return;
    }
    _stepping = true;
    Compact();
    Gather();
    for (Grid& g : _grids) Build(g);
    FindChanges();
    Dispatch();
    _stepping = false;
}

// Drops the slots of colliders that left and renumbers the rest in order, with
// what the last step saw of them: pairs with one that left end silently.
void Physics2D::Compact() {
    if (!_dirty) return;
    _dirty = false;
    std::uint32_t w = 0;
    const std::size_t seen = _bounds.size();  // slots the last step saw
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        Collider2D* c = _colliders[i];
        if (!c) continue;
        c->_slot = w;
        _categories[w] = _categories[i];
        _sources[w] = _sources[i];
        _placements[w] = _placements[i];
        if (_placements[w].state != Untracked)
            const_cast<GameObject*>(_sources[w].owner)->_transform._pose = w;
        if (i < seen) {
            _bounds[w] = _bounds[i];
            _solids[w] = _solids[i];
        } else if (w < seen) {
            _bounds[w] = NoBounds;
        }
        _colliders[w++] = c;
    }
    _colliders.resize(w);
    _categories.resize(w);
    _sources.resize(w);
    _placements.resize(w);
    if (w < seen) {
        _bounds.resize(w);
        _solids.resize(w);
    }
}

void Physics2D::Gather() {
    const std::size_t n = _colliders.size();
    // The last step's shapes become the previous ones; slots it did not see had none.
    _bounds.swap(_boundsBefore);
    _boundsBefore.resize(n, NoBounds);
    _proxies.resize(n);
    _solids.resize(n);
    _bounds.resize(n);
    _takesPart.assign(n, 0);
    _stats = {};
    float loX = std::numeric_limits<float>::max(), loY = loX;
    float hiX = std::numeric_limits<float>::lowest(), hiY = hiX;
    bool plain = true, filtersChanged = false;
    _changedFilters.clear();
    std::uint32_t category = 0, mask = 0;
    bool first = true;
    // A collider taking part is enabled on an active object (else it would have
    // left), so unless a component awaits destruction its object says all.
    const bool readColliders = !_world || _world->ComponentDestroysPending();
    // Kept placements hold while no parent of theirs changed; they are kept only
    // when the objects say all.
    const bool placementsHold = PlacementsHold();
    // Objects are seldom in cache with thousands of troops: those of the next run
    // of slots are read (a prefetch would be lost, see Touch) while this run is
    // worked out.
    constexpr std::size_t Run = 64;
    auto fetch = [&](std::size_t from) {
        for (std::size_t i = from; i < std::min(n, from + Run); ++i) {
            if (!_colliders[i] || (placementsHold && _placements[i].state == Placed)) continue;
            const GameObject* go = _sources[i].owner;
            Touch(&go->transform());
            Touch(&go->_components);  // seldom on the same cache line as the flags
            Touch(&go->_activeInHierarchy);
        }
    };
    auto gather = [&](std::size_t i) {
        const Collider2D* c = _colliders[i];
        _bounds[i] = NoBounds;
        Solid& solid = _solids[i];
        solid.before = solid.now;
        if (!c) return;
        const Source& src = _sources[i];
        Placement& pl = _placements[i];
        Shape2D s{src.kind, {}, {}};
        if (placementsHold && pl.state == Placed) {
            if (pl.takesPart == 0) return;
            _takesPart[i] = pl.takesPart;
            // Collider2D::Place's sums, for parents that neither scale nor turn.
            Vec2 p = pl.offset;
            p += pl.local;
            for (std::uint8_t k = 0; k < pl.parents; ++k) p += pl.up[k];
            s.center = p;
            s.halfExtents = pl.half;
        } else {
            const GameObject& go = *src.owner;
            const bool tracked = pl.state != Untracked;
            if (!go._activeInHierarchy || go._destroyPending ||
                (readColliders && !c->TakesPart())) {
                if (tracked) Keep(pl, go, src.offset, {}, 0, !readColliders);
                return;
            }
            const bool many = go._components.size() > 64;
            _takesPart[i] = static_cast<std::uint8_t>(TakesPartBit |
                                                      (many || go._enterHooks ? HearsEnterBit : 0) |
                                                      (many || go._exitHooks ? HearsExitBit : 0));
            Vec2 center, scale;
            Collider2D::Place(go, src.offset, center, scale);
            s.center = center;
            s.halfExtents = Collider2D::ScaledHalfExtents(src.kind, src.size,
                                                          {std::abs(scale.x), std::abs(scale.y)});
            if (tracked) Keep(pl, go, src.offset, s.halfExtents, _takesPart[i], !readColliders);
        }
        if (!std::isfinite(s.center.x) || !std::isfinite(s.center.y) ||
            !std::isfinite(s.halfExtents.x) || !std::isfinite(s.halfExtents.y)) {
            return;
        }
        const Vec2 lo = s.Min(), hi = s.Max();
        _bounds[i] = {lo.x, lo.y, hi.x, hi.y};
        const bool circle = s.kind == Shape2D::Kind::Circle;
        // The slot's filter is still the one of the previous step when it had a shape then.
        const Filter& was = solid.filter;
        if (_boundsBefore[i].loX <= _boundsBefore[i].hiX &&
            (was.owner != src.owner || was.category != _categories[i] || was.mask != src.mask)) {
            filtersChanged = true;
            _changedFilters.push_back({static_cast<std::uint32_t>(i), was});
        }
        solid.filter = {src.owner, _categories[i], src.mask, circle ? 1u : 0u};
        // Field by field: a copy of the whole would read back through the stack the
        // byte and floats just written apart, which the processor cannot forward.
        solid.now.kind = s.kind;
        solid.now.center = s.center;
        solid.now.halfExtents = s.halfExtents;
        if (first) {
            first = false;
            category = _categories[i];
            mask = src.mask;
        }
        plain &= !circle & !src.sharesOwner & (_categories[i] == category) & (src.mask == mask);
        loX = std::min(loX, lo.x);
        loY = std::min(loY, lo.y);
        hiX = std::max(hiX, hi.x);
        hiY = std::max(hiY, hi.y);
        ++_stats.colliders;
    };
    BeginClassify();
    fetch(0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % Run == 0) fetch(i + Run);
        gather(i);
        Classify(static_cast<std::uint32_t>(i));
    }
    // The bounds alone decide when both steps were plain with the same filter (a
    // step without shapes is plain with any).
    const bool plainNow = plain && (category & mask) != 0;
    _boundsDecide = plainNow && (_liveBefore == 0 ||
                                 (_wasPlain && category == _plainCategory && mask == _plainMask));
    _wasPlain = plainNow;
    _plainCategory = category;
    _plainMask = mask;
    _liveBefore = _stats.colliders;
    _filtersChanged = filtersChanged;
    _gatheredVersion = _world ? _world->StructureVersion() : 0;
    _placedVersion = _world ? _world->PlacementVersion() : 0;
    _area = _stats.colliders > 0
                ? (static_cast<double>(hiX) - loX) * (static_cast<double>(hiY) - loY)
                : 0.0;
    EndClassify();
}

// What the next steps keep of a slot's place, read from its object; kept only
// when its parents neither scale nor turn and are at most three (`lasts`: the
// objects said all, see Gather).
void Physics2D::Keep(Placement& pl, const GameObject& go, Vec2 offset, Vec2 half,
                     std::uint8_t takesPart, bool lasts) const {
    const Transform& t = go._transform;
    bool keeps = lasts;
    std::uint8_t parents = 0;
    for (const GameObject* p = go._parent; p && keeps; p = p->_parent) {
        const Transform& up = p->_transform;
        keeps = parents < MostParents && up._localScale.x == 1 && up._localScale.y == 1 &&
                up._localRotation == 0;
        if (keeps) pl.up[parents++] = up._localPosition.xy();
    }
    pl.state = keeps ? Placed : Stale;
    if (!keeps) return;
    // As Collider2D::Place turns the offset through the object's own transform.
    Vec2 p{offset.x * t._localScale.x, offset.y * t._localScale.y};
    if (const float deg = t._localRotation; deg != 0) {
        const float r = deg * Deg2Rad;
        const float c = std::cos(r), s = std::sin(r);
        p = {p.x * c - p.y * s, p.x * s + p.y * c};
    }
    pl.offset = p;
    pl.local = t._localPosition.xy();
    pl.parents = parents;
    pl.half = half;
    pl.takesPart = takesPart;
}

// The finest cell for `count` shapes spread over `area`, the widest of whose
// boxes not much above their mean width is `common`: as small as the common
// boxes (the pairs tested in a cell and its neighbours grow with its area);
// larger ones go to the coarser grids. A box is where a shape is now and was in
// the previous step. Sparse crowds get larger cells, so that their block of
// cells stays about as large as their count (and well inside a dense table's
// limit).
float Physics2D::ChooseCellSize(std::size_t count, double area, float common) const {
    const double sparse = std::sqrt(std::max(area, 0.0) / (static_cast<double>(count) + 512.0));
    const double cell = std::max<double>(common, sparse);
    if (!(cell > 0) || !std::isfinite(cell)) return _cellSize > 0 ? _cellSize : DefaultCellSize;
    return static_cast<float>(std::max(cell, 1e-3));
}

// Each slot with a shape now or in the previous step to the finest grid whose
// cells its box spans at most two of on each axis, with the cell of the box's
// lower corner; in slot order, as Gather reaches it. The cell size is the one
// picked from the last step's boxes (so that this is done in Gather's one pass
// over the slots); this step's boxes pick the next one, the common ones being
// those up to twice the last mean width.
void Physics2D::BeginClassify() {
    _large.clear();
    _jumped.clear();
    if (_automaticCell && _nextCellSize > 0) _cellSize = _nextCellSize;
    float cell = _cellSize;
    for (Grid& g : _grids) {
        g.inv = 1.f / cell;
        g.members.clear();
        g.minCx = g.minCy = std::numeric_limits<std::int32_t>::max();
        g.maxCx = g.maxCy = std::numeric_limits<std::int32_t>::min();
        cell *= 4;
    }
    _widths = {};
}

inline void Physics2D::Classify(std::uint32_t i) {
    Proxy& p = _proxies[i];
    const Bounds& now = _bounds[i];
    const Bounds& before = _boundsBefore[i];
    const Bounds b = Union(now, before);
    p.inGrid = b.loX <= b.hiX;
    if (!p.inGrid) return;
    const float w = std::max(b.hiX - b.loX, b.hiY - b.loY);
    _widths.sum += w;
    ++_widths.boxes;
    _widths.common = std::max(_widths.common, w <= 2 * _meanWidth ? w : 0.f);
    if (now.loX <= now.hiX && before.loX <= before.hiX && !Meet(now, before)) {
        p.level = Jumped;
        _jumped.push_back(i);
        return;
    }
    for (std::uint8_t level = 0; level < GridLevels; ++level) {
        Grid& g = _grids[level];
        std::int32_t cells[4];
        CellsOf(b.loX, b.loY, b.hiX, b.hiY, g.inv, cells);
        const std::int32_t cx = cells[0], cy = cells[1];
        if (cells[2] - cx > 1 || cells[3] - cy > 1) continue;
        p.level = level;
        p.cx = cx;
        p.cy = cy;
        p.reach = static_cast<std::uint8_t>((cells[2] > cx ? ReachesRight : 0) |
                                            (cells[3] > cy ? ReachesUp : 0));
        g.members.push_back(i);
        g.minCx = std::min(g.minCx, cx);
        g.minCy = std::min(g.minCy, cy);
        g.maxCx = std::max(g.maxCx, cx);
        g.maxCy = std::max(g.maxCy, cy);
        return;
    }
    p.level = Large;
    _large.push_back(i);
}

void Physics2D::EndClassify() {
    for (const Grid& g : _grids) _stats.cellEntries += g.members.size();
    _stats.largeColliders = _large.size();
    const std::size_t boxes = _widths.boxes;
    _meanWidth = boxes > 0 ? static_cast<float>(_widths.sum / static_cast<double>(boxes)) : Far;
    _nextCellSize = boxes > 0 ? ChooseCellSize(boxes, _area, _widths.common) : 0.f;
}

// The grid's shapes in order of their cells, each cell's in ascending slot order.
// Dense: a counting sort by bucket, the shapes going in by slot backwards from each
// bucket's end, so that each start lands where its bucket begins.
void Physics2D::Build(Grid& g) {
    const std::size_t count = g.members.size();
    Size(g.slots, count);
    Size(g.bucketOf, count);
    Size(g.reachOf, count);
    if (count == 0) {
        g.buckets = 0;
        g.sorted = false;
        g.start.assign(1, 0);
        return;
    }
    const std::int32_t minCx = g.minCx, minCy = g.minCy, maxCx = g.maxCx, maxCy = g.maxCy;
    // Dense: a ring of empty cells, so that every cell's neighbours are in the table.
    const std::int64_t w = std::int64_t{maxCx} - minCx + 3, h = std::int64_t{maxCy} - minCy + 3;
    g.sorted = w * h > static_cast<std::int64_t>(4 * count + 1024);
    if (g.sorted) {
        BuildSorted(g);
        return;
    }
    g.width = static_cast<std::int32_t>(w);
    g.buckets = static_cast<std::uint32_t>(w * h);
    Fill<std::uint32_t>(g.start, g.buckets + 1, 0);
    std::uint32_t* const start = g.start.data();
    for (const std::uint32_t slot : g.members)
        ++start[g.Bucket(_proxies[slot].cx, _proxies[slot].cy)];
    std::uint32_t end = 0;
    for (std::uint32_t b = 0; b < g.buckets; ++b) {
        end += start[b];
        start[b] = end;
    }
    start[g.buckets] = end;
    Size(g.lanes, (count + 3) / 4 * Grid::Block);
    float* const lanes = g.lanes.data();
    for (std::size_t k = count; k-- > 0;) {
        const std::uint32_t slot = g.members[k];
        const Proxy& p = _proxies[slot];
        const std::uint32_t bucket = g.Bucket(p.cx, p.cy);
        const std::uint32_t at = --start[bucket];
        g.slots[at] = slot;
        g.bucketOf[at] = bucket;
        g.reachOf[at] = p.reach;
        WriteLanes(lanes, at, slot);
    }
}

// A sorted grid: the items' keys radix-sorted a digit at a time from the lowest
// (each pass keeps the order of equal digits, so a cell's items stay in slot order).
void Physics2D::BuildSorted(Grid& g) {
    const std::size_t count = g.members.size();
    g.buckets = 0;
    g.shift = static_cast<std::uint32_t>(
        std::bit_width(static_cast<std::uint64_t>(std::int64_t{g.maxCx} - g.minCx + 2)));
    const auto bits = static_cast<int>(
        g.shift + std::bit_width(static_cast<std::uint64_t>(std::int64_t{g.maxCy} - g.minCy)));
    Size(_ranked, count);
    Size(_rankedBuffer, count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t slot = g.members[k];
        _ranked[k] = {g.KeyOf(_proxies[slot].cx, _proxies[slot].cy), slot};
    }
    // As few passes as digits of up to 13 bits allow: the counts stay in the first cache.
    const int passes = (bits + 12) / 13;
    const int digit = passes > 0 ? (bits + passes - 1) / passes : 0;
    Ranked* from = _ranked.data();
    Ranked* to = _rankedBuffer.data();
    std::uint32_t counts[1u << 13];
    for (int pass = 0; pass < passes; ++pass) {
        const int at = pass * digit;
        const std::uint64_t low = (std::uint64_t{1} << digit) - 1;
        const std::size_t n = std::size_t{1} << digit;
        std::fill(counts, counts + n, 0u);
        for (std::size_t k = 0; k < count; ++k) ++counts[(from[k].key >> at) & low];
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d < n; ++d) {
            const std::uint32_t here = counts[d];
            counts[d] = sum;
            sum += here;
        }
        for (std::size_t k = 0; k < count; ++k) to[counts[(from[k].key >> at) & low]++] = from[k];
        std::swap(from, to);
    }
    Size(g.keys, count);
    Size(g.lanes, (count + 3) / 4 * Grid::Block);
    float* const lanes = g.lanes.data();
    for (std::size_t at = 0; at < count; ++at) {
        const std::uint32_t slot = from[at].slot;
        g.keys[at] = from[at].key;
        g.slots[at] = slot;
        g.reachOf[at] = _proxies[slot].reach;
        WriteLanes(lanes, at, slot);
    }
}

// An item's bounds in both steps into its lanes.
inline void Physics2D::WriteLanes(float* lanes, std::size_t at, std::uint32_t slot) const {
    const Bounds& now = _bounds[slot];
    const Bounds& before = _boundsBefore[slot];
    float* const lane = lanes + (at >> 2) * Grid::Block + (at & 3);
    lane[0] = now.loX;
    lane[4] = now.loY;
    lane[8] = now.hiX;
    lane[12] = now.hiY;
    lane[16] = before.loX;
    lane[20] = before.loY;
    lane[24] = before.hiX;
    lane[28] = before.hiY;
}

// Room for `more` of whatever a scan may write next.
inline void Physics2D::MakeRoom(Found& f, std::size_t more) {
    if (_boundsDecide) {
        if (f.begins + more > _begins.size() || f.ends + more > _ends.size()) {
            Grow(_begins, f.begins + more);
            Grow(_ends, f.ends + more);
            f.begin = _begins.data();
            f.end = _ends.data();
        }
    } else if (f.candidates + more > _candidates.size()) {
        Grow(_candidates, f.candidates + more);
        f.candidate = _candidates.data();
    }
}

// A pair that touches now (in the previous step) or not: a begin or an end is
// written without a branch on the outcome and kept only if it is one. `now` and
// `before` are numbers, not truth values, so that no branch is made of them.
inline void Physics2D::Record(Found& f, std::uint64_t key, std::size_t now, std::size_t before) {
    f.begin[f.begins] = key;
    f.end[f.ends] = key;
    f.begins += now & (before ^ 1);
    f.ends += before & (now ^ 1);
    f.touching += now;
}

// One pair of shapes whose boxes share a neighbourhood. Where the bounds decide,
// it is recorded; otherwise a pair whose bounds meet in either step is a candidate.
template <bool Plain>
void Physics2D::Test(const Item& a, const Item& b, Found& f) {
    const std::uint64_t key = OrderedKey(a.slot, b.slot);
    const std::size_t now = Meet(a.now, b.now), before = Meet(a.before, b.before);
    if constexpr (Plain) {
        Record(f, key, now, before);
    } else {
        f.candidate[f.candidates] = Flagged(key, now, before);
        f.candidates += now | before;
    }
}

// `a` against the items from..to of a grid, four at a time: both steps' bounds
// are compared lane by lane, and only the lanes that begin, end or (where the
// bounds do not decide) are candidates are written out.
template <bool Plain>
void Physics2D::TestRun(const Item& a, const Grid& g, std::uint32_t from, std::uint32_t to,
                        Found& f) {
    TestRuns<Plain>(a, g, from, to, to, to, f);
}

// The same for two runs, with a's bounds set up once.
template <bool Plain>
void Physics2D::TestRuns(const Item& a, const Grid& g, std::uint32_t from, std::uint32_t to,
                         std::uint32_t from2, std::uint32_t to2, Found& f) {
#if defined(__SSE2__)
    if (from >= to && from2 >= to2) return;
    const __m128 nowLoX = _mm_set1_ps(a.now.loX), nowLoY = _mm_set1_ps(a.now.loY);
    const __m128 nowHiX = _mm_set1_ps(a.now.hiX), nowHiY = _mm_set1_ps(a.now.hiY);
    const __m128 beforeLoX = _mm_set1_ps(a.before.loX), beforeLoY = _mm_set1_ps(a.before.loY);
    const __m128 beforeHiX = _mm_set1_ps(a.before.hiX), beforeHiY = _mm_set1_ps(a.before.hiY);
    // Whole blocks, with the lanes before `runFrom` and from `runTo` on masked out.
    auto run = [&](std::uint32_t runFrom, std::uint32_t runTo) {
        for (std::uint32_t first = runFrom & ~3u; first < runTo; first += 4) {
            const float* const at = g.lanes.data() + (first >> 2) * Grid::Block;
            const __m128 now = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(nowLoX, _mm_loadu_ps(at + 8)),
                                                     _mm_cmple_ps(_mm_loadu_ps(at), nowHiX)),
                                          _mm_and_ps(_mm_cmple_ps(nowLoY, _mm_loadu_ps(at + 12)),
                                                     _mm_cmple_ps(_mm_loadu_ps(at + 4), nowHiY)));
            const __m128 before =
                _mm_and_ps(_mm_and_ps(_mm_cmple_ps(beforeLoX, _mm_loadu_ps(at + 24)),
                                      _mm_cmple_ps(_mm_loadu_ps(at + 16), beforeHiX)),
                           _mm_and_ps(_mm_cmple_ps(beforeLoY, _mm_loadu_ps(at + 28)),
                                      _mm_cmple_ps(_mm_loadu_ps(at + 20), beforeHiY)));
            const unsigned fromLane = runFrom > first ? runFrom - first : 0;
            const unsigned toLane = runTo - first >= 4 ? 4 : runTo - first;
            const unsigned inRun = ((1u << toLane) - 1) & ~((1u << fromLane) - 1);
            const std::uint32_t j = first;
            const unsigned n = static_cast<unsigned>(_mm_movemask_ps(now)) & inRun;
            const unsigned b = static_cast<unsigned>(_mm_movemask_ps(before)) & inRun;
            if constexpr (Plain) {
                f.touching += 0x4332322132212110ull >> (4 * n) & 0xFu;  // bits set in n, 0 to 15
                for (unsigned changed = n ^ b; changed != 0; changed &= changed - 1) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(changed));
                    const std::uint64_t key = OrderedKey(a.slot, g.slots[j + k]);
                    if (n >> k & 1u) {
                        f.begin[f.begins++] = key;
                    } else {
                        f.end[f.ends++] = key;
                    }
                }
            } else {
                for (unsigned either = n | b; either != 0; either &= either - 1) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(either));
                    f.candidate[f.candidates++] =
                        Flagged(OrderedKey(a.slot, g.slots[j + k]), n >> k & 1u, b >> k & 1u);
                }
            }
        }
    };
    run(from, to);
    run(from2, to2);
#else
    for (std::uint32_t j = from; j < to; ++j) Test<Plain>(a, g.At(j), f);
    for (std::uint32_t j = from2; j < to2; ++j) Test<Plain>(a, g.At(j), f);
#endif
}

// The pairs of one grid: each shape against the later ones of its cell and those
// of the cells to its right, above-left, above and above-right; the other four
// neighbours see it from their side. The cell and the one to its right are one run
// of items, the three above another; the scan goes item by item, as sparse crowds
// leave many cells empty and skipping them would be a branch that often goes wrong.
// Dense, the runs' ends are read from the table; sorted, from pointers that walk
// the keys behind the scan, each past the last key at its own offset from the
// item's (the keys only grow, so every pointer walks the items once).
template <bool Plain, bool Sorted>
void Physics2D::ScanGrid(const Grid& g, Found& found) {
    Found f = found;
    const auto count = static_cast<std::uint32_t>(g.Count());
    auto scan = [&](std::uint32_t i, std::uint32_t right, std::uint32_t above,
                    std::uint32_t aboveEnd) {
        if (i + 1 >= right && above >= aboveEnd) return;  // alone where it reaches
        MakeRoom(f, (right - i) + (aboveEnd - above));
        TestRuns<Plain>(g.At(i), g, i + 1, right, above, aboveEnd, f);
    };
    if constexpr (!Sorted) {
        const std::uint32_t* const start = g.start.data();
        const auto width = static_cast<std::uint32_t>(g.width);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t bucket = g.bucketOf[i];
            // Only cells its box reaches into: a box of the cell to the right or
            // above starts past the end of one that does not reach it.
            const std::uint32_t reach = g.reachOf[i];
            const std::uint32_t right = start[bucket + 1 + (reach & ReachesRight)];
            const std::uint32_t above = start[bucket + width - 1];
            const std::uint32_t upTo = start[bucket + width + 1 + (reach & ReachesRight)];
            scan(i, right, above, (reach & ReachesUp) != 0 ? upTo : above);
        }
    } else {
        const std::uint64_t* const keys = g.keys.data();
        const std::uint64_t row = std::uint64_t{1} << g.shift;
        // Past the last key at most `target`.
        auto past = [&](std::uint32_t& p, std::uint64_t target) {
            while (p < count && keys[p] <= target) ++p;
        };
        std::uint32_t cellEnd = 0, rightEnd = 0, aboveLeft = 0, aboveEnd = 0, aboveRightEnd = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t key = keys[i];
            past(cellEnd, key);
            past(rightEnd, key + 1);
            past(aboveLeft, key + row - 2);  // columns start at 1: the cell left above is 0 or more
            past(aboveEnd, key + row);
            past(aboveRightEnd, key + row + 1);
            const std::uint32_t reach = g.reachOf[i];
            const bool reachesRight = (reach & ReachesRight) != 0;
            scan(i, reachesRight ? rightEnd : cellEnd, aboveLeft,
                 (reach & ReachesUp) == 0 ? aboveLeft
                 : reachesRight           ? aboveRightEnd
                                          : aboveEnd);
        }
    }
    found = f;
}

// The runs of grid g's items that may meet `box`: a box of g spans at most two
// of its cells, so one meeting `box` has its lower corner's cell from one before
// box's lower corner's to box's upper corner's: a run in each row of cells.
template <class Visit>
void Physics2D::ForEachRun(const Grid& g, const Bounds& box, Visit visit) {
    const std::int64_t cx0 = std::int64_t{CellOf(box.loX, g.inv)} - 1,
                       cy0 = std::int64_t{CellOf(box.loY, g.inv)} - 1;
    const std::int64_t cx1 = CellOf(box.hiX, g.inv), cy1 = CellOf(box.hiY, g.inv);
    const std::int64_t x0 = std::max<std::int64_t>(cx0, g.minCx),
                       x1 = std::min<std::int64_t>(cx1, g.maxCx);
    const std::int64_t y0 = std::max<std::int64_t>(cy0, g.minCy),
                       y1 = std::min<std::int64_t>(cy1, g.maxCy);
    if (x0 > x1 || y0 > y1) return;
    if (!g.sorted) {
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            const auto y = static_cast<std::int32_t>(cy);
            visit(g.start[g.Bucket(static_cast<std::int32_t>(x0), y)],
                  g.start[g.Bucket(static_cast<std::int32_t>(x1), y) + 1]);
        }
        return;
    }
    // Past as many rows as the grid has shapes, every shape is looked at once instead.
    const auto count = static_cast<std::uint32_t>(g.Count());
    if (y1 - y0 >= static_cast<std::int64_t>(count)) {
        visit(0u, count);
        return;
    }
    const std::uint64_t* const keys = g.keys.data();
    std::uint32_t from = 0;
    for (std::int64_t cy = y0; cy <= y1; ++cy) {
        const auto y = static_cast<std::int32_t>(cy);
        const std::uint64_t lo = g.KeyOf(static_cast<std::int32_t>(x0), y);
        const std::uint64_t hi = g.KeyOf(static_cast<std::int32_t>(x1), y);
        from = static_cast<std::uint32_t>(std::lower_bound(keys + from, keys + count, lo) - keys);
        const auto to =
            static_cast<std::uint32_t>(std::upper_bound(keys + from, keys + count, hi) - keys);
        if (from < to) visit(from, to);
        from = to;
    }
}

// The shapes of grid g against `a`, a shape of another grid or a large one.
template <bool Plain>
void Physics2D::Query(const Grid& g, const Item& a, Found& found) {
    Found f = found;
    ForEachRun(g, Union(a.now, a.before), [&](std::uint32_t from, std::uint32_t to) {
        MakeRoom(f, to - from);
        TestRun<Plain>(a, g, from, to, f);
    });
    found = f;
}

// The pairs of shapes that moved further than their own size in one step: kept
// out of the grids (a box holding both places would be large and meet much),
// each is looked up in every grid by where it is now and by where it was, and
// tested with the others that did. A pair found both ways is kept once. The
// pairs go on as candidates (flags as in Found) and come back sorted.
std::size_t Physics2D::JumpPairs() {
    _jumpPairs.clear();
    auto add = [&](const Item& t, const Item& o) {
        const std::uint64_t now = Meet(t.now, o.now), before = Meet(t.before, o.before);
        if (now | before) _jumpPairs.push_back(Flagged(OrderedKey(t.slot, o.slot), now, before));
    };
    for (std::size_t k = 0; k < _jumped.size(); ++k) {
        const std::uint32_t slot = _jumped[k];
        const Item t{_bounds[slot], _boundsBefore[slot], slot};
        for (const Grid& g : _grids) {
            if (g.Count() == 0) continue;
            for (const Bounds* box : {&t.now, &t.before}) {
                ForEachRun(g, *box, [&](std::uint32_t from, std::uint32_t to) {
                    for (std::uint32_t j = from; j < to; ++j) add(t, g.At(j));
                });
            }
        }
        for (std::size_t l = k + 1; l < _jumped.size(); ++l) {
            const std::uint32_t other = _jumped[l];
            add(t, Item{_bounds[other], _boundsBefore[other], other});
        }
    }
    std::sort(_jumpPairs.begin(), _jumpPairs.end());
    _jumpPairs.erase(std::unique(_jumpPairs.begin(), _jumpPairs.end()), _jumpPairs.end());
    return _jumpPairs.size();
}

// Large shapes against every other one in the grids or large, two large ones once.
template <bool Plain>
void Physics2D::AgainstAll(Found& found) {
    Found f = found;
    const auto count = static_cast<std::uint32_t>(_proxies.size());
    for (const std::uint32_t ia : _large) {
        const Item a{_bounds[ia], _boundsBefore[ia], ia};
        MakeRoom(f, count);
        for (std::uint32_t ib = 0; ib < count; ++ib) {
            const Proxy& p = _proxies[ib];
            if (ib == ia || !p.inGrid || (p.level == Large && ib < ia)) continue;
            Test<Plain>(a, Item{_bounds[ib], _boundsBefore[ib], ib}, f);
        }
    }
    found = f;
}

// The candidates' begins and ends by the filter and, where a circle takes part,
// the exact shapes, in each step with that step's shapes.
void Physics2D::SettleCandidates(Found& f) {
    Grow(_begins, f.candidates);
    Grow(_ends, f.candidates);
    f.begin = _begins.data();
    f.end = _ends.data();
    // The slots of the candidates a little ahead are read while these are settled:
    // such reads do not wait on each other.
    constexpr std::size_t Ahead = 8;
    for (std::size_t k = 0; k < std::min(f.candidates, Ahead); ++k) {
        Touch(&_solids[First(Unflagged(_candidates[k]))]);
        Touch(&_solids[Second(Unflagged(_candidates[k]))]);
    }
    for (std::size_t k = 0; k < f.candidates; ++k) {
        if (k + Ahead < f.candidates) {
            const std::uint64_t next = Unflagged(_candidates[k + Ahead]);
            Touch(&_solids[First(next)]);
            Touch(&_solids[Second(next)]);
        }
        const std::uint64_t flagged = _candidates[k];
        const std::uint64_t key = Unflagged(flagged);
        const Solid& a = _solids[First(key)];
        const Solid& b = _solids[Second(key)];
        const bool meetNow = (flagged & MeetNow) != 0, metBefore = (flagged & MetBefore) != 0;
        bool now = false, before = false;
        if (meetNow && metBefore && !_filtersChanged) {
            // The same filter in both steps: asked once, the exact shapes of each step after.
            if (Accept(a.filter, b.filter)) {
                const bool exact = (a.filter.circle | b.filter.circle) != 0;
                now = !exact || a.now.Overlaps(b.now);
                before = !exact || a.before.Overlaps(b.before);
            }
        } else {
            now = meetNow && Touching(a.filter, b.filter, a.now, b.now);
            before = metBefore && Touching(FilterBefore(First(key)), FilterBefore(Second(key)),
                                           a.before, b.before);
        }
        Record(f, key, now, before);
    }
}

// Pairs that began and ended touching: within each grid, between grids (the grid
// with fewer shapes asking the other) and with the large shapes; each list then
// in ascending key order.
void Physics2D::FindChanges() {
    Found f{_begins.data(), _ends.data(), _candidates.data()};
    auto find = [&]<bool Plain>() {
        for (const Grid& g : _grids) {
            if (g.Count() == 0) continue;
            if (g.sorted) {
                ScanGrid<Plain, true>(g, f);
            } else {
                ScanGrid<Plain, false>(g, f);
            }
        }
        for (int fine = 0; fine < GridLevels; ++fine) {
            for (int coarse = fine + 1; coarse < GridLevels; ++coarse) {
                const Grid& fg = _grids[fine];
                const Grid& cg = _grids[coarse];
                if (fg.Count() == 0 || cg.Count() == 0) continue;
                const Grid& asking = fg.Count() < cg.Count() ? fg : cg;
                const Grid& asked = &asking == &fg ? cg : fg;
                for (std::size_t i = 0; i < asking.Count(); ++i)
                    Query<Plain>(asked, asking.At(i), f);
            }
        }
        AgainstAll<Plain>(f);
    };
    if (_boundsDecide) {
        find.template operator()<true>();
    } else {
        find.template operator()<false>();
    }
    if (!_jumped.empty()) {
        const std::size_t m = JumpPairs();
        if (_boundsDecide) {
            MakeRoom(f, m);
            for (const std::uint64_t flagged : _jumpPairs) {
                Record(f, Unflagged(flagged), (flagged & MeetNow) != 0, (flagged & MetBefore) != 0);
            }
        } else {
            Grow(_candidates, f.candidates + m);
            std::copy(_jumpPairs.begin(), _jumpPairs.end(),
                      _candidates.begin() + static_cast<std::ptrdiff_t>(f.candidates));
            f.candidates += m;
        }
    }
    if (!_boundsDecide) SettleCandidates(f);
    SortKeys(_begins, f.begins);
    SortKeys(_ends, f.ends);
    _stats.touchingPairs = f.touching;
    _stats.begins = f.begins;
    _stats.ends = f.ends;
}

// The first `count` keys into ascending order: by their two slots packed side by
// side, a few bits at a time (a frame's begins are thousands in a large crowd).
void Physics2D::SortKeys(std::vector<std::uint64_t>& keys, std::size_t count) {
    if (count < 64) {
        SortFew(keys.data(), keys.data() + count);
        return;
    }
    const int bits = std::bit_width(std::max<std::size_t>(_proxies.size(), 1));
    Grow(_sortBuffer, count);
    std::uint64_t* from = keys.data();
    std::uint64_t* to = _sortBuffer.data();
    for (std::size_t i = 0; i < count; ++i)
        from[i] = std::uint64_t{First(from[i])} << bits | Second(from[i]);
    constexpr int Digit = 11;
    std::uint32_t counts[1u << Digit];
    for (int shift = 0; shift < 2 * bits; shift += Digit) {
        std::fill(std::begin(counts), std::end(counts), 0u);
        for (std::size_t i = 0; i < count; ++i) ++counts[(from[i] >> shift) & ((1u << Digit) - 1)];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : counts) {
            const std::uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < count; ++i)
            to[counts[(from[i] >> shift) & ((1u << Digit) - 1)]++] = from[i];
        std::swap(from, to);
    }
    const std::uint64_t low = (std::uint64_t{1} << bits) - 1;
    for (std::size_t i = 0; i < count; ++i)
        keys[i] = Key(static_cast<std::uint32_t>(from[i] >> bits),
                      static_cast<std::uint32_t>(from[i] & low));
}

const Physics2D::Filter& Physics2D::FilterBefore(std::uint32_t slot) const {
    const auto it =
        std::lower_bound(_changedFilters.begin(), _changedFilters.end(), slot,
                         [](const ChangedFilter& c, std::uint32_t s) { return c.slot < s; });
    return it != _changedFilters.end() && it->slot == slot ? it->before : _solids[slot].filter;
}

// Two colliders on different objects, each in the other's mask.
bool Physics2D::Accept(const Filter& a, const Filter& b) {
    return a.owner != b.owner && (a.category & b.mask) != 0 && (b.category & a.mask) != 0;
}

// Two objects that accept each other and, where a circle takes part, whose exact
// shapes touch; their bounds have met.
bool Physics2D::Touching(const Filter& fa, const Filter& fb, const Shape2D& a, const Shape2D& b) {
    return Accept(fa, fb) && ((fa.circle | fb.circle) == 0 || a.Overlaps(b));
}

void Physics2D::Dispatch() {
    SendAll(_ends.data(), _stats.ends, false);
    SendAll(_begins.data(), _stats.begins, true);
}

bool Physics2D::Participating(std::uint32_t slot) const {
    return slot < _colliders.size() && _colliders[slot] && _colliders[slot]->TakesPart();
}

// Whether the slot's object, as Gather listed it, has a component for the hook.
bool Physics2D::Hears(std::uint32_t slot, bool enter) const {
    return (_takesPart[slot] & (enter ? HearsEnterBit : HearsExitBit)) != 0;
}

Physics2D::Listeners Physics2D::ListenersOf(std::uint32_t slot) const {
    const GameObject& go = *_sources[slot].owner;
    return {go._components.data(), go._enterHooks, go._exitHooks,
            static_cast<std::uint32_t>(go._components.size())};
}

bool Physics2D::Unchanged() const {
    return _world && _world->StructureVersion() == _gatheredVersion;
}

// Both objects of every pair, the lower slot's first. With thousands of troops
// their component lists and components are seldom in cache: those of the pairs
// a little ahead are fetched ahead, from what Gather saw while nothing changed,
// else through the colliders.
void Physics2D::SendAll(std::uint64_t* keys, std::size_t count, bool enter) {
    if (Unchanged()) {
        // Most pairs end between objects that only listen for beginnings.
        count = static_cast<std::size_t>(std::remove_if(keys, keys + count,
                                                        [&](std::uint64_t key) {
                                                            return !Hears(First(key), enter) &&
                                                                   !Hears(Second(key), enter);
                                                        }) -
                                         keys);
    }
    // With thousands of troops the receiving components are seldom in cache. While
    // nothing changed, the components of the next run of pairs are looked up and
    // read while this run's are called: the reads of a run do not wait on each other.
    constexpr std::size_t Run = 64;
    auto fetch = [&](std::size_t from) {
        const std::size_t to = std::min(count, from + Run);
        for (std::size_t k = from; k < to; ++k) {
            for (const std::uint32_t slot : {First(keys[k]), Second(keys[k])}) {
                if (!_takesPart[slot]) continue;
                const Listeners l = ListenersOf(slot);
                const std::uint64_t hooks = enter ? l.enters : l.exits;
                const std::size_t n = std::min<std::uint32_t>(l.count, 4);
                for (std::size_t i = 0; i < n; ++i) {
                    if ((hooks >> i & 1u) == 0) continue;
                    // A component's own fields follow the 64 bytes of its base.
                    const auto* c = reinterpret_cast<const char*>(l.components[i].get());
                    Touch(c);
                    Prefetch(c + 64);
                }
            }
        }
    };
    if (Unchanged()) fetch(0);
    for (std::size_t k = 0; k < count; ++k) {
        if (k % Run == 0) {
            if (Unchanged()) {
                fetch(k + Run);
            } else {
                for (std::size_t j = k + Run; j < std::min(count, k + 2 * Run); ++j) {
                    for (const std::uint32_t slot : {First(keys[j]), Second(keys[j])}) {
                        if (_colliders[slot]) Touch(&_colliders[slot]->gameObject()._components);
                    }
                }
            }
        }
        const std::uint32_t a = First(keys[k]), b = Second(keys[k]);
        SendTo(a, b, enter);
        SendTo(b, a, enter);
    }
}

// Callbacks may disable, deactivate or destroy anything, this object included.
// While the world's structure is as Gather saw it, the object's components are
// as Gather listed them and a collider takes part as long as its slot says so
// (Unregister clears it): its object is then active, so a component hears the
// contact when it is enabled and not marked for destruction. Once anything has
// changed, both colliders are checked through their slots after every call,
// before the object is read again. Components that keep the empty contact hooks
// are passed over.
void Physics2D::SendTo(std::uint32_t self, std::uint32_t other, bool enter) {
    if (!Unchanged()) {
        if (!Participating(self) || !Participating(other)) return;
        SendFrom(0, _colliders[self]->gameObject()._components.size(), self, other, enter);
        return;
    }
    if (!_takesPart[self] || !_takesPart[other]) return;
    const Listeners l = ListenersOf(self);
    const std::size_t count = l.count;  // components added now missed this contact
    const std::uint64_t hooks = enter ? l.enters : l.exits;
    if (hooks == 0 && count <= 64) return;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < 64 && (hooks >> i & 1u) == 0) continue;
        Component* c = l.components[i].get();
        if (!c->_enabled || c->_destroyPending) continue;
        Collider2D& o = *_colliders[other];
        if (enter) {
            c->OnTriggerEnter2D(o);
        } else {
            c->OnTriggerExit2D(o);
        }
        if (!Unchanged()) {
            SendFrom(i + 1, count, self, other, enter);
            return;
        }
        if (!_takesPart[self] || !_takesPart[other]) return;
    }
}

// The components from `from` on, checking both colliders before each.
void Physics2D::SendFrom(std::size_t from, std::size_t count, std::uint32_t self,
                         std::uint32_t other, bool enter) {
    for (std::size_t i = from; i < count; ++i) {
        if (!Participating(self) || !Participating(other)) return;
        GameObject& go = _colliders[self]->gameObject();
        if (i >= go._components.size()) return;
        if (!go.HearsContacts(i, enter)) continue;
        Component* c = go._components[i].get();
        if (!c->isActiveAndEnabled()) continue;
        Collider2D& o = *_colliders[other];
        if (enter) {
            c->OnTriggerEnter2D(o);
        } else {
            c->OnTriggerExit2D(o);
        }
    }
}

std::vector<Collider2D*> Physics2D::OverlapPoint(Vec2 point, std::uint32_t mask) const {
    std::vector<Collider2D*> out;
    OverlapPoint(point, mask, out);
    return out;
}

// Whether slot i's collider takes part, and its shape where it is now: from what
// the last step kept of its place while that holds (the local position is the
// transform's own, kept as it is set), else through the object.
bool Physics2D::ShapeNow(std::size_t i, bool placementsHold, Shape2D& out) const {
    const Collider2D* c = _colliders[i];
    if (!c) return false;
    const Placement& pl = _placements[i];
    if (placementsHold && pl.state == Placed) {
        if (pl.takesPart == 0) return false;
        Vec2 p = pl.offset;
        p += pl.local;
        for (std::uint8_t k = 0; k < pl.parents; ++k) p += pl.up[k];
        out = {_sources[i].kind, p, pl.half};
        return true;
    }
    if (!c->TakesPart()) return false;
    out = c->WorldShape();
    return true;
}

bool Physics2D::PlacementsHold() const {
    return _world && !_world->ComponentDestroysPending() &&
           _world->PlacementVersion() == _placedVersion;
}

void Physics2D::OverlapPoint(Vec2 point, std::uint32_t mask, std::vector<Collider2D*>& out) const {
    out.clear();
    const bool hold = PlacementsHold();
    Shape2D s;
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        if ((_categories[i] & mask) == 0) continue;
        if (ShapeNow(i, hold, s) && s.Contains(point)) out.push_back(_colliders[i]);
    }
}

std::vector<Collider2D*> Physics2D::OverlapCircle(Vec2 center, float radius,
                                                  std::uint32_t mask) const {
    std::vector<Collider2D*> out;
    const float r = std::abs(radius);
    const Shape2D probe{Shape2D::Kind::Circle, center, {r, r}};
    const bool hold = PlacementsHold();
    Shape2D s;
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        if ((_categories[i] & mask) == 0) continue;
        if (ShapeNow(i, hold, s) && s.Overlaps(probe)) out.push_back(_colliders[i]);
    }
    return out;
}

}  // namespace engine

#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/Prefetch.h"
#include "engine/World.h"

namespace engine {

namespace {

constexpr std::uint32_t Gone = std::numeric_limits<std::uint32_t>::max();

std::uint64_t Key(std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; }
std::uint32_t First(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t Second(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

// Far enough out that cell arithmetic cannot overflow an int32.
std::int32_t CellOf(float v, float inv) {
    const float c = std::floor(v * inv);
    constexpr float limit = 1 << 30;
    return static_cast<std::int32_t>(std::clamp(c, -limit, limit));
}

bool BoundsMeet(Vec2 alo, Vec2 ahi, Vec2 blo, Vec2 bhi) {
    return !(alo.x > bhi.x || blo.x > ahi.x || alo.y > bhi.y || blo.y > ahi.y);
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

std::uint32_t NextPowerOfTwo(std::size_t v) {
    std::uint32_t p = 64;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

Physics2D::Physics2D(LogSink& log) : _log(log) {}

Physics2D::~Physics2D() {
    for (Collider2D* c : _colliders) {
        if (c) c->_slot = Collider2D::NotRegistered;
    }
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

void Physics2D::SetAutomaticCellSize() { _automaticCell = true; }

void Physics2D::Register(Collider2D& c) {
    if (c._slot != Collider2D::NotRegistered) return;
    c._slot = static_cast<std::uint32_t>(_colliders.size());
    _colliders.push_back(&c);
    _categories.push_back(c._category);
    _sources.push_back(SourceOf(c));
}

void Physics2D::ShapeChanged(const Collider2D& c) {
    if (c._slot < _colliders.size() && _colliders[c._slot] == &c) {
        _categories[c._slot] = c._category;
        _sources[c._slot] = SourceOf(c);
    }
}

void Physics2D::Unregister(Collider2D& c) {
    if (c._slot < _colliders.size() && _colliders[c._slot] == &c) {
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
    BuildGrid();
    FindPairs();
    _previous.swap(_pairs);
    Dispatch();
    _stepping = false;
}

// Drops the slots of colliders that left and renumbers the rest in order. The
// numbering only shrinks, so last step's sorted pairs stay sorted when renamed.
void Physics2D::Compact() {
    if (!_dirty) return;
    _dirty = false;
    _remap.resize(_colliders.size());
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        Collider2D* c = _colliders[i];
        if (!c) {
            _remap[i] = Gone;
            continue;
        }
        _remap[i] = w;
        c->_slot = w;
        _categories[w] = _categories[i];
        _sources[w] = _sources[i];
        _colliders[w++] = c;
    }
    _colliders.resize(w);
    _categories.resize(w);
    _sources.resize(w);
    std::size_t kept = 0;
    for (const std::uint64_t key : _previous) {
        const std::uint32_t a = _remap[First(key)], b = _remap[Second(key)];
        if (a != Gone && b != Gone) _previous[kept++] = Key(a, b);
    }
    _previous.resize(kept);
}

void Physics2D::Gather() {
    const std::size_t n = _colliders.size();
    _proxies.resize(n);
    _filters.resize(n);
    _bounds.resize(n);
    _takesPart.assign(n, 0);
    _listeners.resize(n);
    _large.clear();
    _stats = {};
    double sizes = 0;
    float loX = std::numeric_limits<float>::max(), loY = loX;
    float hiX = std::numeric_limits<float>::lowest(), hiY = hiX;
    // A collider taking part is enabled on an active object (else it would have
    // left), so unless a component awaits destruction its object says all.
    const bool readColliders = !_world || _world->ComponentDestroysPending();
    // Objects are seldom in cache with thousands of troops: those of the next run
    // of slots are read (a prefetch would be lost, see Touch) while this run is
    // worked out.
    constexpr std::size_t Run = 64;
    auto fetch = [&](std::size_t from) {
        for (std::size_t i = from; i < std::min(n, from + Run); ++i) {
            if (!_colliders[i]) continue;
            const GameObject* go = _sources[i].owner;
            Touch(&go->transform());
            Touch(&go->_activeInHierarchy);
        }
    };
    fetch(0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % Run == 0) fetch(i + Run);
        Proxy& p = _proxies[i];
        const Collider2D* c = _colliders[i];
        p.live = false;
        if (!c) continue;
        const Source& src = _sources[i];
        const GameObject& go = *src.owner;
        if (!go._activeInHierarchy || go._destroyPending || (readColliders && !c->TakesPart())) continue;
        _takesPart[i] = 1;
        _listeners[i] = {go._components.data(), go._enterHooks, go._exitHooks,
                         static_cast<std::uint32_t>(go._components.size())};
        Vec2 center, scale;
        Collider2D::Place(go, src.offset, center, scale);
        p.shape = {src.kind, center,
                   Collider2D::ScaledHalfExtents(src.kind, src.size, {std::abs(scale.x), std::abs(scale.y)})};
        const Shape2D& s = p.shape;
        if (!std::isfinite(s.center.x) || !std::isfinite(s.center.y) || !std::isfinite(s.halfExtents.x) ||
            !std::isfinite(s.halfExtents.y)) {
            continue;
        }
        p.live = true;
        const Vec2 lo = s.Min(), hi = s.Max();
        _bounds[i] = {lo.x, lo.y, hi.x, hi.y};
        _filters[i] = {&go, _categories[i], src.mask, s.kind == Shape2D::Kind::Circle ? 1u : 0u};
        sizes += 2 * std::max(s.halfExtents.x, s.halfExtents.y);
        loX = std::min(loX, lo.x);
        loY = std::min(loY, lo.y);
        hiX = std::max(hiX, hi.x);
        hiY = std::max(hiY, hi.y);
        ++_stats.colliders;
    }
    if (_automaticCell && _stats.colliders > 0) {
        _cellSize = ChooseCellSize(_stats.colliders, static_cast<float>(sizes / static_cast<double>(_stats.colliders)),
                                   (static_cast<double>(hiX) - loX) * (static_cast<double>(hiY) - loY));
    }
    const float inv = 1.f / _cellSize;
    std::size_t entries = 0;
    std::int32_t minCx = std::numeric_limits<std::int32_t>::max(), minCy = minCx;
    std::int32_t maxCx = std::numeric_limits<std::int32_t>::min(), maxCy = maxCx;
    for (std::size_t i = 0; i < n; ++i) {
        Proxy& p = _proxies[i];
        if (!p.live) continue;
        const Bounds& b = _bounds[i];
        p.cx0 = CellOf(b.loX, inv);
        p.cy0 = CellOf(b.loY, inv);
        p.cx1 = CellOf(b.hiX, inv);
        p.cy1 = CellOf(b.hiY, inv);
        const std::int64_t cells = (std::int64_t{p.cx1} - p.cx0 + 1) * (std::int64_t{p.cy1} - p.cy0 + 1);
        p.large = cells > MaxCellsPerCollider;
        if (p.large) {
            _large.push_back(static_cast<std::uint32_t>(i));
        } else {
            entries += static_cast<std::size_t>(cells);
            minCx = std::min(minCx, p.cx0);
            minCy = std::min(minCy, p.cy0);
            maxCx = std::max(maxCx, p.cx1);
            maxCy = std::max(maxCy, p.cy1);
        }
    }
    _gatheredVersion = _world ? _world->StructureVersion() : 0;
    _minCx = minCx;
    _minCy = minCy;
    _maxCx = maxCx;
    _maxCy = maxCy;
    _stats.cellEntries = entries;
    _stats.largeColliders = _large.size();
}

// The cell size for `count` shapes of mean size `size` spread over `area`, from a
// rough count of the work at a few multiples of the size: the entries written
// (more the smaller the cells), the buckets passed over, and the pairs tested in
// each cell (more the larger the cells and the denser the crowd). A dense crowd
// gets cells near its shapes' size, a sparse one cells several times larger.
float Physics2D::ChooseCellSize(std::size_t count, float size, double area) {
    if (!(size > 0) || !std::isfinite(size)) return _cellSize > 0 ? _cellSize : DefaultCellSize;
    const double n = static_cast<double>(count);
    const double s = size;
    area = std::max(area, n * s * s);
    const double density = n / area;
    double best = 0, bestCost = std::numeric_limits<double>::max();
    for (const double k : {0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0}) {
        const double c = s * k;
        const double span = (c + s) * (c + s);
        const double cells = area / (c * c);
        const double perCell = density * span;
        const double cost = 2 * n * span / (c * c) + 0.5 * cells + cells * perCell * perCell / 2;
        if (cost < bestCost) {
            bestCost = cost;
            best = c;
        }
    }
    return static_cast<float>(std::max(best, 1e-3));
}

std::uint32_t Physics2D::Bucket(std::int32_t cx, std::int32_t cy) const {
    if (!_hashed) {
        return static_cast<std::uint32_t>(cy - _gridY) * static_cast<std::uint32_t>(_gridW) +
               static_cast<std::uint32_t>(cx - _gridX);
    }
    std::uint32_t h = static_cast<std::uint32_t>(cx) * 0x9E3779B1u ^ static_cast<std::uint32_t>(cy) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & _bucketMask;
}

// A counting sort of collider-cell entries by bucket. Colliders go in by slot,
// backwards from each bucket's end, so every bucket lists its entries in
// ascending slot order and each start lands where its bucket begins. When the
// occupied cells fit in a block of about their entries' count, the block is the
// table and a bucket is one cell; otherwise cells are hashed into a table.
void Physics2D::BuildGrid() {
    const std::size_t entries = _stats.cellEntries;
    Size(_items, entries);
    if (entries == 0) {
        _bucketCount = 0;
        _bucketStart.assign(1, 0);
        return;
    }
    const std::int64_t w = std::int64_t{_maxCx} - _minCx + 1, h = std::int64_t{_maxCy} - _minCy + 1;
    _hashed = w * h > static_cast<std::int64_t>(2 * entries + 1024);
    if (_hashed) Size(_itemCells, entries);
    if (_hashed) {
        _bucketCount = NextPowerOfTwo(entries);
        _bucketMask = _bucketCount - 1;
    } else {
        _gridX = _minCx;
        _gridY = _minCy;
        _gridW = static_cast<std::int32_t>(w);
        _bucketCount = static_cast<std::uint32_t>(w * h);
    }
    Fill<std::uint32_t>(_bucketStart, _bucketCount + 1, 0);
    const auto n = static_cast<std::uint32_t>(_proxies.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = _proxies[i];
        if (!p.live || p.large) continue;
        for (std::int32_t cy = p.cy0; cy <= p.cy1; ++cy) {
            for (std::int32_t cx = p.cx0; cx <= p.cx1; ++cx) ++_bucketStart[Bucket(cx, cy)];
        }
    }
    std::uint32_t end = 0;
    for (std::uint32_t b = 0; b < _bucketCount; ++b) {
        end += _bucketStart[b];
        _bucketStart[b] = end;
    }
    _bucketStart[_bucketCount] = end;
    for (std::uint32_t i = n; i-- > 0;) {
        const Proxy& p = _proxies[i];
        if (!p.live || p.large) continue;
        const Bounds& b = _bounds[i];
        for (std::int32_t cy = p.cy1; cy >= p.cy0; --cy) {
            for (std::int32_t cx = p.cx1; cx >= p.cx0; --cx) {
                const std::uint32_t first = (cx == p.cx0 ? 1u : 0u) | (cy == p.cy0 ? 2u : 0u);
                const std::uint32_t at = --_bucketStart[Bucket(cx, cy)];
                _items[at] = {b.loX, b.loY, b.hiX, b.hiY, i, first};
                if (_hashed) _itemCells[at] = {cx, cy};
            }
        }
    }
}

void Physics2D::GrowCandidates(std::size_t needed) {
    if (needed <= _candidates.size()) return;
    _candidates.resize(std::max(needed, _candidates.size() * 2));
}

// Candidate pairs of every bucket from one run through its entries, without a
// branch on the outcome: each pair is written and kept only if its bounds meet in
// a cell the two share (in a hashed table, other cells share the bucket) that is
// the lowest column and row of their overlap, so a pair spanning several shared
// cells is taken once. Entries are in slot order, so each key comes out as
// (lower slot, higher slot). Room is made per entry.
template <bool Hashed>
std::size_t Physics2D::ScanBuckets() {
    const CellItem* items = _items.data();
    const Cell* cells = _itemCells.data();
    const std::uint32_t* starts = _bucketStart.data();
    std::uint64_t* out = _candidates.data();
    std::size_t capacity = _candidates.size();
    std::size_t n = 0;
    for (std::uint32_t bucket = 0; bucket < _bucketCount; ++bucket) {
        const std::uint32_t end = starts[bucket + 1];
        for (std::uint32_t i = starts[bucket]; i + 1 < end; ++i) {
            if (n + (end - i) > capacity) {
                GrowCandidates(n + (end - i));
                out = _candidates.data();
                capacity = _candidates.size();
            }
            const CellItem a = items[i];
            const std::uint64_t high = std::uint64_t{a.slot} << 32;
            for (std::uint32_t j = i + 1; j < end; ++j) {
                const CellItem& b = items[j];
                bool hit = (a.loX <= b.hiX) & (b.loX <= a.hiX) & (a.loY <= b.hiY) & (b.loY <= a.hiY) &
                           ((a.first | b.first) == 3u);
                if constexpr (Hashed) hit &= (cells[i].cx == cells[j].cx) & (cells[i].cy == cells[j].cy);
                out[n] = high | b.slot;
                n += hit ? 1u : 0u;
            }
        }
    }
    return n;
}

// Touching pairs as (lower slot, higher slot) keys in ascending order: candidates
// whose bounds meet from the grid, and large colliders against everyone directly;
// then the filter and the exact shapes, then the order and last step's pairs.
void Physics2D::FindPairs() {
    std::size_t n = _hashed ? ScanBuckets<true>() : ScanBuckets<false>();
    const auto count = static_cast<std::uint32_t>(_proxies.size());
    for (std::uint32_t ia : _large) {
        GrowCandidates(n + count);
        const Bounds& a = _bounds[ia];
        for (std::uint32_t ib = 0; ib < count; ++ib) {
            const Proxy& p = _proxies[ib];
            if (ib == ia || !p.live || (p.large && ib < ia)) continue;  // two large ones meet once
            const Bounds& b = _bounds[ib];
            if (BoundsMeet({a.loX, a.loY}, {a.hiX, a.hiY}, {b.loX, b.loY}, {b.hiX, b.hiY})) {
                _candidates[n++] = ia < ib ? Key(ia, ib) : Key(ib, ia);
            }
        }
    }
    // The touching candidates, kept in place.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t key = _candidates[k];
        if (Touching(First(key), Second(key))) _candidates[kept++] = key;
    }
    SortPairs(kept);
    Diff();
    _stats.touchingPairs = _pairs.size();
    _stats.begins = _begins.size();
    _stats.ends = _ends.size();
}

// The first m candidates into _pairs in ascending order: counted out by their
// lower slot, then each slot's few higher ones sorted where they landed. A slot
// has a handful of neighbours, so this is one pass over the keys and one write
// of each, where sorting whole keys takes several.
void Physics2D::SortPairs(std::size_t m) {
    Size(_pairs, m);
    const std::size_t slots = _proxies.size();
    _groupStart.assign(slots + 1, 0);
    std::uint32_t* const starts = _groupStart.data();
    for (std::size_t k = 0; k < m; ++k) ++starts[First(_candidates[k])];
    std::uint32_t sum = 0;
    for (std::size_t a = 0; a < slots; ++a) {
        const std::uint32_t here = starts[a];
        starts[a] = sum;
        sum += here;
    }
    starts[slots] = sum;
    std::uint64_t* const pairs = _pairs.data();
    for (std::size_t k = 0; k < m; ++k) {
        const std::uint64_t key = _candidates[k];
        pairs[starts[First(key)]++] = key;
    }
    // Each start now sits at the next slot's; the group of slot a ends at starts[a].
    std::uint32_t from = 0;
    for (std::size_t a = 0; a < slots; ++a) {
        const std::uint32_t to = starts[a];
        for (std::uint32_t i = from + 1; i < to; ++i) {
            const std::uint64_t key = pairs[i];
            std::uint32_t j = i;
            for (; j > from && pairs[j - 1] > key; --j) pairs[j] = pairs[j - 1];
            pairs[j] = key;
        }
        from = to;
    }
}

void Physics2D::Diff() {
    // As many as could begin and end, so the lists never grow while merging.
    Room(_begins, _pairs.size());
    Room(_ends, _previous.size());
    _begins.clear();
    _ends.clear();
    std::size_t i = 0, j = 0;
    const std::size_t now = _pairs.size(), before = _previous.size();
    while (i < now && j < before) {
        if (_pairs[i] < _previous[j]) {
            _begins.push_back(_pairs[i++]);
        } else if (_previous[j] < _pairs[i]) {
            _ends.push_back(_previous[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    _begins.insert(_begins.end(), _pairs.begin() + static_cast<std::ptrdiff_t>(i), _pairs.end());
    _ends.insert(_ends.end(), _previous.begin() + static_cast<std::ptrdiff_t>(j), _previous.end());
}

// Two objects that accept each other and, where a circle takes part, whose exact
// shapes touch; their bounds have met.
bool Physics2D::Touching(std::uint32_t a, std::uint32_t b) const {
    const Filter& fa = _filters[a];
    const Filter& fb = _filters[b];
    if (fa.owner == fb.owner || (fa.category & fb.mask) == 0 || (fb.category & fa.mask) == 0) return false;
    return (fa.circle | fb.circle) == 0 || _proxies[a].shape.Overlaps(_proxies[b].shape);
}

void Physics2D::Dispatch() {
    SendAll(_ends, false);
    SendAll(_begins, true);
}

bool Physics2D::Participating(std::uint32_t slot) const {
    return slot < _colliders.size() && _colliders[slot] && _colliders[slot]->TakesPart();
}

// Whether the slot's object, as Gather listed it, has a component for the hook.
bool Physics2D::Hears(std::uint32_t slot, bool enter) const {
    const Listeners& l = _listeners[slot];
    return l.count > 64 || (enter ? l.enters : l.exits) != 0;
}

bool Physics2D::Unchanged() const { return _world && _world->StructureVersion() == _gatheredVersion; }

// Both objects of every pair, the lower slot's first. With thousands of troops
// their component lists and components are seldom in cache: those of the pairs
// a little ahead are fetched ahead, from what Gather saw while nothing changed,
// else through the colliders.
void Physics2D::SendAll(std::vector<std::uint64_t>& keys, bool enter) {
    if (Unchanged()) {
        // Most pairs end between objects that only listen for beginnings.
        std::erase_if(keys, [&](std::uint64_t key) { return !Hears(First(key), enter) && !Hears(Second(key), enter); });
    }
    const std::size_t count = keys.size();
    // With thousands of troops the receiving components are seldom in cache. While
    // nothing changed, the components of the next run of pairs are looked up and
    // read while this run's are called: the reads of a run do not wait on each other.
    constexpr std::size_t Run = 64;
    auto fetch = [&](std::size_t from) {
        const std::size_t to = std::min(count, from + Run);
        for (std::size_t k = from; k < to; ++k) {
            for (const std::uint32_t slot : {First(keys[k]), Second(keys[k])}) {
                if (!_takesPart[slot]) continue;
                const Listeners& l = _listeners[slot];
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
    const Listeners& l = _listeners[self];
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
void Physics2D::SendFrom(std::size_t from, std::size_t count, std::uint32_t self, std::uint32_t other, bool enter) {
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

void Physics2D::OverlapPoint(Vec2 point, std::uint32_t mask, std::vector<Collider2D*>& out) const {
    out.clear();
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        if ((_categories[i] & mask) == 0) continue;
        Collider2D* c = _colliders[i];
        if (c && c->TakesPart() && c->OverlapPoint(point)) out.push_back(c);
    }
}

std::vector<Collider2D*> Physics2D::OverlapCircle(Vec2 center, float radius, std::uint32_t mask) const {
    std::vector<Collider2D*> out;
    const float r = std::abs(radius);
    const Shape2D probe{Shape2D::Kind::Circle, center, {r, r}};
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        if ((_categories[i] & mask) == 0) continue;
        Collider2D* c = _colliders[i];
        if (c && c->TakesPart() && c->WorldShape().Overlaps(probe)) out.push_back(c);
    }
    return out;
}

}  // namespace engine

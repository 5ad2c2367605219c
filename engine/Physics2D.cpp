#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/LogSink.h"
#include "engine/Prefetch.h"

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
}

void Physics2D::Register(Collider2D& c) {
    if (c._slot != Collider2D::NotRegistered) return;
    c._slot = static_cast<std::uint32_t>(_colliders.size());
    _colliders.push_back(&c);
    _categories.push_back(c._category);
}

void Physics2D::CategoryChanged(const Collider2D& c) {
    if (c._slot < _colliders.size() && _colliders[c._slot] == &c) _categories[c._slot] = c._category;
}

void Physics2D::Unregister(Collider2D& c) {
    if (c._slot < _colliders.size() && _colliders[c._slot] == &c) {
        _colliders[c._slot] = nullptr;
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
    BuildHash();
    FindPairs();
    Diff();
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
        _colliders[w++] = c;
    }
    _colliders.resize(w);
    _categories.resize(w);
    std::size_t kept = 0;
    for (std::uint64_t key : _previous) {
        const std::uint32_t a = _remap[First(key)], b = _remap[Second(key)];
        if (a != Gone && b != Gone) _previous[kept++] = Key(a, b);
    }
    _previous.resize(kept);
}

void Physics2D::Gather() {
    const float inv = 1.f / _cellSize;
    const std::size_t n = _colliders.size();
    _proxies.resize(n);
    _large.clear();
    _stats = {};
    std::size_t entries = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Shapes and their objects are seldom in cache with thousands of troops: ask
        // for the colliders a few steps ahead, and for the objects of the nearer ones.
        if (i + 8 < n && _colliders[i + 8]) Prefetch(_colliders[i + 8]);
        if (i + 4 < n && _colliders[i + 4]) Prefetch(&_colliders[i + 4]->gameObject().transform());
        Proxy& p = _proxies[i];
        const Collider2D* c = _colliders[i];
        p.live = false;
        if (!c || !c->TakesPart()) continue;
        p.shape = c->WorldShape();
        const Shape2D& s = p.shape;
        if (!std::isfinite(s.center.x) || !std::isfinite(s.center.y) || !std::isfinite(s.halfExtents.x) ||
            !std::isfinite(s.halfExtents.y)) {
            continue;
        }
        p.live = true;
        p.lo = s.Min();
        p.hi = s.Max();
        p.cx0 = CellOf(p.lo.x, inv);
        p.cy0 = CellOf(p.lo.y, inv);
        p.cx1 = CellOf(p.hi.x, inv);
        p.cy1 = CellOf(p.hi.y, inv);
        p.category = c->_category;
        p.mask = c->_mask;
        p.owner = &c->gameObject();
        const std::int64_t cells =
            (std::int64_t{p.cx1} - p.cx0 + 1) * (std::int64_t{p.cy1} - p.cy0 + 1);
        p.large = cells > MaxCellsPerCollider;
        if (p.large) {
            _large.push_back(static_cast<std::uint32_t>(i));
        } else {
            entries += static_cast<std::size_t>(cells);
        }
        ++_stats.colliders;
    }
    _stats.cellEntries = entries;
    _stats.largeColliders = _large.size();
}

std::uint32_t Physics2D::Bucket(std::int32_t cx, std::int32_t cy) const {
    std::uint32_t h = static_cast<std::uint32_t>(cx) * 0x9E3779B1u ^ static_cast<std::uint32_t>(cy) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & _bucketMask;
}

// A counting sort of collider-cell entries by bucket. Colliders go in by slot,
// backwards from each bucket's end, so every bucket lists its entries in
// ascending slot order and each start lands where its bucket begins.
void Physics2D::BuildHash() {
    const std::uint32_t tableSize = NextPowerOfTwo(_stats.cellEntries);
    _bucketMask = tableSize - 1;
    _bucketStart.assign(tableSize + 1, 0);
    _items.resize(_stats.cellEntries);
    const auto n = static_cast<std::uint32_t>(_proxies.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = _proxies[i];
        if (!p.live || p.large) continue;
        for (std::int32_t cy = p.cy0; cy <= p.cy1; ++cy) {
            for (std::int32_t cx = p.cx0; cx <= p.cx1; ++cx) ++_bucketStart[Bucket(cx, cy)];
        }
    }
    std::uint32_t end = 0;
    for (std::uint32_t b = 0; b < tableSize; ++b) {
        end += _bucketStart[b];
        _bucketStart[b] = end;
    }
    _bucketStart[tableSize] = end;
    for (std::uint32_t i = n; i-- > 0;) {
        const Proxy& p = _proxies[i];
        if (!p.live || p.large) continue;
        for (std::int32_t cy = p.cy1; cy >= p.cy0; --cy) {
            for (std::int32_t cx = p.cx1; cx >= p.cx0; --cx) {
                _items[--_bucketStart[Bucket(cx, cy)]] = {p.lo.x, p.lo.y, p.hi.x, p.hi.y, cx, cy, p.cx0, p.cy0, i};
            }
        }
    }
}

namespace {
bool Accepts(const Shape2D& a, const Shape2D& b, std::uint32_t aCat, std::uint32_t aMask, std::uint32_t bCat,
             std::uint32_t bMask) {
    if ((aCat & bMask) == 0 || (bCat & aMask) == 0) return false;
    if (a.kind == Shape2D::Kind::Box && b.kind == Shape2D::Kind::Box) return true;  // bounds already met
    return a.Overlaps(b);
}
}  // namespace

// Touching pairs as (lower slot, higher slot) keys in ascending order. A bucket's
// entries sit side by side in slot order, so the pairs of a cell come from one run
// through memory; a pair sharing several cells is taken only in the cell holding
// the low corner of the two bounds' intersection. Large colliders meet everyone
// directly. The keys are sorted at the end.
void Physics2D::FindPairs() {
    _pairs.clear();
    auto meets = [&](const Proxy& a, const Proxy& b) {
        return a.owner != b.owner && Accepts(a.shape, b.shape, a.category, a.mask, b.category, b.mask);
    };
    const std::uint32_t buckets = _bucketMask + 1;
    for (std::uint32_t bucket = 0; bucket < buckets; ++bucket) {
        const std::uint32_t end = _bucketStart[bucket + 1];
        for (std::uint32_t i = _bucketStart[bucket]; i + 1 < end; ++i) {
            const CellItem& a = _items[i];
            for (std::uint32_t j = i + 1; j < end; ++j) {
                const CellItem& b = _items[j];
                if (a.cx != b.cx || a.cy != b.cy) continue;  // another cell in the same bucket
                if (a.loX > b.hiX || b.loX > a.hiX || a.loY > b.hiY || b.loY > a.hiY) continue;
                if (std::max(a.cx0, b.cx0) != a.cx || std::max(a.cy0, b.cy0) != a.cy) continue;
                if (meets(_proxies[a.slot], _proxies[b.slot])) _pairs.push_back(Key(a.slot, b.slot));
            }
        }
    }
    const auto n = static_cast<std::uint32_t>(_proxies.size());
    for (std::uint32_t ia : _large) {
        const Proxy& a = _proxies[ia];
        for (std::uint32_t ib = 0; ib < n; ++ib) {
            const Proxy& b = _proxies[ib];
            if (ib == ia || !b.live || (b.large && ib < ia)) continue;  // two large ones meet once
            if (BoundsMeet(a.lo, a.hi, b.lo, b.hi) && meets(a, b)) _pairs.push_back(ia < ib ? Key(ia, ib) : Key(ib, ia));
        }
    }
    std::sort(_pairs.begin(), _pairs.end());
    _stats.touchingPairs = _pairs.size();
}

void Physics2D::Diff() {
    _begins.clear();
    _ends.clear();
    std::size_t i = 0, j = 0;
    while (i < _pairs.size() && j < _previous.size()) {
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
    _stats.begins = _begins.size();
    _stats.ends = _ends.size();
}

void Physics2D::Dispatch() {
    for (std::uint64_t key : _ends) Send(First(key), Second(key), false);
    for (std::uint64_t key : _begins) Send(First(key), Second(key), true);
}

bool Physics2D::Participating(std::uint32_t slot) const {
    return slot < _colliders.size() && _colliders[slot] && _colliders[slot]->TakesPart();
}

void Physics2D::Send(std::uint32_t a, std::uint32_t b, bool enter) {
    if (!Participating(a) || !Participating(b)) return;
    SendTo(a, b, enter);
    SendTo(b, a, enter);
}

// Callbacks may disable, deactivate or destroy anything, this object included, so
// both colliders are checked through their slots before every call: a slot is
// cleared the moment its collider stops taking part.
void Physics2D::SendTo(std::uint32_t self, std::uint32_t other, bool enter) {
    if (!Participating(self) || !Participating(other)) return;
    GameObject& go = _colliders[self]->gameObject();
    const std::size_t count = go.Components().size();  // components added now missed this contact
    for (std::size_t i = 0; i < count; ++i) {
        if (!Participating(self) || !Participating(other)) return;
        Component* c = go.Components()[i].get();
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

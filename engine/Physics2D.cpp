#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/GameObject.h"
#include "engine/LogSink.h"

namespace engine {

namespace {

constexpr std::uint32_t Gone = std::numeric_limits<std::uint32_t>::max();

std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
    return (std::uint64_t{a} << 32) | b;
}
std::uint32_t First(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}
std::uint32_t Second(std::uint64_t key) {
    return static_cast<std::uint32_t>(key);
}

// Far enough out that cell arithmetic cannot overflow an int32.
std::int32_t CellOf(float v, float inv) {
    const float c = std::floor(v * inv);
    constexpr float limit = 1 << 30;
    return static_cast<std::int32_t>(std::clamp(c, -limit, limit));
}

bool BoundsMeet(Vec2 alo, Vec2 ahi, Vec2 blo, Vec2 bhi) {
    return !(alo.x > bhi.x || blo.x > ahi.x || alo.y > bhi.y || blo.y > ahi.y);
}

// Float bits as an unsigned number that sorts like the float.
std::uint32_t OrderedBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// One digit of a radix sort: the value's bits [shift, shift + bits).
struct Digit {
    unsigned shift, bits;
};

// Stable LSD radix sort by the digits, least significant first. All histograms are
// counted in one read of the values.
void RadixSort(std::vector<std::uint64_t>& values, std::vector<std::uint64_t>& scratch,
               std::vector<std::uint32_t>& counts, const Digit* digits, unsigned digitCount) {
    if (values.size() < 2) return;
    std::size_t offsets[8];
    std::size_t total = 0;
    for (unsigned d = 0; d < digitCount; ++d) {
        offsets[d] = total;
        total += std::size_t{1} << digits[d].bits;
    }
    counts.assign(total, 0);
    for (std::uint64_t v : values) {
        for (unsigned d = 0; d < digitCount; ++d) {
            ++counts[offsets[d] +
                     ((v >> digits[d].shift) & ((std::uint64_t{1} << digits[d].bits) - 1))];
        }
    }
    scratch.resize(values.size());
    for (unsigned d = 0; d < digitCount; ++d) {
        std::uint32_t* c = counts.data() + offsets[d];
        const std::size_t size = std::size_t{1} << digits[d].bits;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t n = c[i];
            c[i] = sum;
            sum += n;
        }
        const unsigned shift = digits[d].shift;
        const std::uint64_t mask = size - 1;
        for (std::uint64_t v : values) scratch[c[(v >> shift) & mask]++] = v;
        values.swap(scratch);
    }
}

// Digits of at most `maxBits` covering `bits` bits from `shift` on.
unsigned SplitDigits(unsigned shift, unsigned bits, unsigned maxBits, Digit* out) {
    const unsigned count = (bits + maxBits - 1) / maxBits;
    const unsigned each = (bits + count - 1) / count;
    for (unsigned d = 0; d < count; ++d)
        out[d] = {shift + d * each, std::min(each, bits - d * each)};
    return count;
}

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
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
    _boxes.clear();
    _order.clear();
    _stats = {};
    _gridX0 = _gridY0 = std::numeric_limits<std::int32_t>::max();
    _gridX1 = _gridY1 = std::numeric_limits<std::int32_t>::min();
    std::size_t entries = 0;
    constexpr std::size_t Ahead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        // Colliders and their objects lie all over the heap: ask for them early.
        if (i + Ahead < n) Prefetch(_colliders[i + Ahead]);
        if (i + Ahead / 2 < n && _colliders[i + Ahead / 2])
            Prefetch(&_colliders[i + Ahead / 2]->gameObject());
        Proxy& p = _proxies[i];
        const Collider2D* c = _colliders[i];
        p.live = false;
        if (!c || !c->TakesPart()) continue;
        p.shape = c->WorldShape();
        const Shape2D& s = p.shape;
        if (!std::isfinite(s.center.x) || !std::isfinite(s.center.y) ||
            !std::isfinite(s.halfExtents.x) || !std::isfinite(s.halfExtents.y)) {
            continue;
        }
        p.live = true;
        p.lo = s.Min();
        p.hi = s.Max();
        p.category = c->_category;
        p.mask = c->_mask;
        p.owner = &c->gameObject();
        const HashBox box{p.lo.x,
                          p.lo.y,
                          p.hi.x,
                          p.hi.y,
                          CellOf(p.lo.x, inv),
                          CellOf(p.lo.y, inv),
                          CellOf(p.hi.x, inv),
                          CellOf(p.hi.y, inv),
                          static_cast<std::uint32_t>(i),
                          s.kind == Shape2D::Kind::Circle,
                          {p.category, p.mask,
                           static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p.owner))}};
        const std::int64_t cells =
            (std::int64_t{box.cx1} - box.cx0 + 1) * (std::int64_t{box.cy1} - box.cy0 + 1);
        p.large = cells > MaxCellsPerCollider;
        if (p.large) {
            _large.push_back(static_cast<std::uint32_t>(i));
        } else {
            entries += static_cast<std::size_t>(cells);
            _order.push_back((std::uint64_t{OrderedBits(box.loX)} << 32) | _boxes.size());
            _boxes.push_back(box);
            _gridX0 = std::min(_gridX0, box.cx0);
            _gridY0 = std::min(_gridY0, box.cy0);
            _gridX1 = std::max(_gridX1, box.cx1);
            _gridY1 = std::max(_gridY1, box.cy1);
        }
        ++_stats.colliders;
    }
    _stats.cellEntries = entries;
    _stats.largeColliders = _large.size();
}

std::uint32_t Physics2D::Bucket(std::int32_t cx, std::int32_t cy) const {
    if (_dense) {
        return static_cast<std::uint32_t>(cy - _gridY0) * _gridWidth +
               static_cast<std::uint32_t>(cx - _gridX0);
    }
    std::uint32_t h =
        static_cast<std::uint32_t>(cx) * 0x9E3779B1u ^ static_cast<std::uint32_t>(cy) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & _bucketMask;
}

// A counting sort of collider-cell entries by bucket. Colliders go in by the low
// x of their bounds, so every bucket lists its entries from left to right. When
// the occupied cells form a compact block (a battle field), each cell gets its own
// bucket; otherwise cells are hashed into twice as many buckets as entries.
void Physics2D::BuildHash() {
    Digit digits[3];
    RadixSort(_order, _sortScratch, _sortCounts, digits, SplitDigits(32, 32, 11, digits));
    _sortedBoxes.resize(_order.size());
    for (std::size_t k = 0; k < _order.size(); ++k)
        _sortedBoxes[k] = _boxes[static_cast<std::uint32_t>(_order[k])];
    const std::size_t entries = _stats.cellEntries;
    const std::int64_t width = std::int64_t{_gridX1} - _gridX0 + 1,
                       height = std::int64_t{_gridY1} - _gridY0 + 1;
    _dense = entries > 0 &&
             width * height <= std::max<std::int64_t>(1024, 4 * static_cast<std::int64_t>(entries));
    std::uint32_t buckets;
    if (_dense) {
        _gridWidth = static_cast<std::uint32_t>(width);
        buckets = static_cast<std::uint32_t>(width * height);
    } else {
        buckets = NextPowerOfTwo(entries * 2);
        _bucketMask = buckets - 1;
    }
    _bucketCount = buckets;
    _bucketStart.assign(buckets + 1, 0);
    _items.resize(entries);
    auto eachCell = [&](auto&& fn) {
        for (const HashBox& b : _sortedBoxes) {
            for (std::int32_t cy = b.cy0; cy <= b.cy1; ++cy) {
                for (std::int32_t cx = b.cx0; cx <= b.cx1; ++cx) fn(b, cx, cy);
            }
        }
    };
    eachCell(
        [&](const HashBox&, std::int32_t cx, std::int32_t cy) { ++_bucketStart[Bucket(cx, cy)]; });
    std::uint32_t sum = 0;
    for (std::uint32_t b = 0; b < buckets; ++b) {
        const std::uint32_t count = _bucketStart[b];
        _bucketStart[b] = sum;
        sum += count;
    }
    _itemInfo.resize(entries);
    eachCell([&](const HashBox& b, std::int32_t cx, std::int32_t cy) {
        const std::uint32_t at = _bucketStart[Bucket(cx, cy)]++;
        const std::uint32_t flags = (cx == b.cx0 ? CellItem::FirstColumn : 0u) |
                                    (cy == b.cy0 ? CellItem::FirstRow : 0u) |
                                    (b.circle ? CellItem::Circle : 0u);
        _items[at] = {b.loX, b.loY, b.hiX, b.hiY, cx, cy, b.slot, flags};
        _itemInfo[at] = b.info;
    });
    // Each start was advanced to its bucket's end, which is the next bucket's start.
    for (std::uint32_t b = buckets; b > 0; --b) _bucketStart[b] = _bucketStart[b - 1];
    _bucketStart[0] = 0;
}

bool Physics2D::Meets(std::uint32_t ia, std::uint32_t ib) const {
    const Proxy& a = _proxies[ia];
    const Proxy& b = _proxies[ib];
    if (a.owner == b.owner || (a.category & b.mask) == 0 || (b.category & a.mask) == 0)
        return false;
    // Two boxes touch when their bounds do, which the caller has already seen.
    return (a.shape.kind == Shape2D::Kind::Box && b.shape.kind == Shape2D::Kind::Box) ||
           a.shape.Overlaps(b.shape);
}

// Every bucket is swept left to right; two entries meet only in the same cell, and
// a pair sharing several cells is taken only in the first of them (the cell of the
// low corner of the two bounds' intersection, where one of the two starts in x and
// one starts in y). The sweep only collects bounds that meet, without branching on
// them; the rest of the tests and the sort into report order come after.
template <bool Dense>
std::size_t Physics2D::Sweep() {
    constexpr std::uint32_t FirstBoth = CellItem::FirstColumn | CellItem::FirstRow;
    std::size_t found = 0;
    for (std::uint32_t bucket = 0; bucket < _bucketCount; ++bucket) {
        const std::uint32_t end = _bucketStart[bucket + 1];
        for (std::uint32_t i = _bucketStart[bucket]; i + 1 < end; ++i) {
            if (_hits.size() < found + (end - i)) _hits.resize(2 * (found + (end - i)));
            std::uint64_t* out = _hits.data();
            const CellItem a = _items[i];
            const std::uint64_t first = std::uint64_t{i} << 32;
            for (std::uint32_t j = i + 1; j < end; ++j) {
                const CellItem& b = _items[j];
                if (b.loX > a.hiX) break;
                bool hit = (b.loY <= a.hiY) & (a.loY <= b.hiY) &
                           (((a.flags | b.flags) & FirstBoth) == FirstBoth);
                if constexpr (!Dense) hit &= (b.cx == a.cx) & (b.cy == a.cy);
                out[found] = first | j;
                found += hit;
            }
        }
    }
    return found;
}

// The sweep's hits still need the category and mask test, and circles (and shapes
// that might share an object) the exact one. Then the pairs are sorted into the
// order they are reported in.
void Physics2D::FindPairs() {
    const std::size_t hits = _dense ? Sweep<true>() : Sweep<false>();
    auto pack = [](std::uint32_t a, std::uint32_t b) {
        return Key(std::min(a, b), std::max(a, b));
    };
    std::size_t found = 0, closer = 0;
    _pairs.resize(hits);
    if (_closer.size() < hits) _closer.resize(hits);
    for (std::size_t k = 0; k < hits; ++k) {
        const auto i = static_cast<std::uint32_t>(_hits[k] >> 32),
                   j = static_cast<std::uint32_t>(_hits[k]);
        const CellItem& a = _items[i];
        const CellItem& b = _items[j];
        const PairInfo& ai = _itemInfo[i];
        const PairInfo& bi = _itemInfo[j];
        const bool accepted = ((ai.category & bi.mask) != 0) & ((bi.category & ai.mask) != 0);
        const bool check =
            (((a.flags | b.flags) & CellItem::Circle) != 0) | (ai.ownerTag == bi.ownerTag);
        _pairs[found] = _closer[closer] = pack(a.slot, b.slot);
        found += accepted & !check;
        closer += accepted & check;
    }
    _pairs.resize(found);
    for (std::size_t k = 0; k < closer; ++k) {
        if (Meets(First(_closer[k]), Second(_closer[k]))) _pairs.push_back(_closer[k]);
    }
    const auto n = static_cast<std::uint32_t>(_proxies.size());
    for (std::uint32_t il : _large) {
        const Proxy& l = _proxies[il];
        for (std::uint32_t ib = 0; ib < n; ++ib) {
            const Proxy& b = _proxies[ib];
            if (ib == il || !b.live || (b.large && ib < il) || !BoundsMeet(l.lo, l.hi, b.lo, b.hi))
                continue;
            if (Meets(il, ib)) _pairs.push_back(pack(il, ib));
        }
    }

    // Into report order: a radix sort with digits as wide as a slot number, so up
    // to 65536 colliders take two passes.
    unsigned bits = 1;
    while (bits < 32 && (std::uint64_t{1} << bits) < n) ++bits;
    Digit digits[6];
    unsigned count = SplitDigits(0, bits, 16, digits);
    count += SplitDigits(32, bits, 16, digits + count);
    RadixSort(_pairs, _sortScratch, _sortCounts, digits, count);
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

// Sending touches two colliders and two objects scattered over the heap per pair;
// asking for them a few pairs ahead keeps the memory busy while callbacks run.
void Physics2D::Dispatch() {
    constexpr std::size_t Ahead = 6;
    auto warm = [&](std::uint32_t slot) {
        Prefetch(_colliders[slot]);
        Prefetch(_proxies[slot].owner);
    };
    auto run = [&](const std::vector<std::uint64_t>& keys, bool enter) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (k + Ahead < keys.size()) {
                warm(First(keys[k + Ahead]));
                warm(Second(keys[k + Ahead]));
            }
            Send(First(keys[k]), Second(keys[k]), enter);
        }
    };
    run(_ends, false);
    run(_begins, true);
}

bool Physics2D::Participating(std::uint32_t slot) const {
    return slot < _colliders.size() && _colliders[slot] && _colliders[slot]->TakesPart();
}

void Physics2D::Send(std::uint32_t a, std::uint32_t b, bool enter) {
    if (!Participating(a) || !Participating(b)) return;
    if (SendTo(a, b, enter)) SendTo(b, a, enter);
}

// Callbacks may disable, deactivate or destroy anything, this object included, so
// after every call both colliders are looked up again through their slots: a slot
// is cleared the moment its collider stops taking part. False once the pair broke.
bool Physics2D::SendTo(std::uint32_t self, std::uint32_t other, bool enter) {
    GameObject& go = _colliders[self]->gameObject();
    const std::size_t count = go.Components().size();  // components added now missed this contact
    const Collider2D* messenger = _colliders[self];
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = go.Components()[i].get();
        if (c == messenger || !c->isActiveAndEnabled()) continue;
        Collider2D& o = *_colliders[other];
        if (enter) {
            c->OnTriggerEnter2D(o);
        } else {
            c->OnTriggerExit2D(o);
        }
        if (!Participating(self) || !Participating(other)) return false;
    }
    return true;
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

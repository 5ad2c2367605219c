/*
 * Plays tweens, sequences and plain walks from pools of reusable slots. A handle holds an index
 * and a generation, and reaches a node only while that tween is active. Update advances the
 * playheads of top-level tweens and passes them to Run, which renders a value or sweeps a
 * sequence's parts, calls the callbacks and retires what has ended. Retired nodes are freed by
 * Prune at the end of Update, so references to them hold while callbacks run. Delay and loops must
 * be set before a tween first advances or joins a sequence.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/IAlpha.h"
#include "engine/LogSink.h"
#include "engine/Prefetch.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// Stands for no index: the end of a chain, the parent of a top-level tween, or a sequence part
// that is a callback.
constexpr std::uint32_t NONE = 0xFFFFFFFFu;
constexpr std::uint32_t CHUNK_BITS = 8;
constexpr std::uint32_t CHUNK = 1u << CHUNK_BITS;
constexpr double INF = std::numeric_limits<double>::infinity();

// A slot becomes Active in Allocate, Dead in Retire and Free again in Free. A Dead node keeps its
// contents until it is freed, so code that is still rendering it can finish reading.
enum class State : std::uint8_t { Free, Active, Dead };

using Value4 = TweenManager::Value4;

Value4 V(float f) {
    return {{f, 0, 0, 0}};
}
Value4 V(Vec3 p) {
    return {{p.x, p.y, p.z, 0}};
}
Value4 V(Color c) {
    return {{c.r, c.g, c.b, c.a}};
}
Vec3 AsVec3(const Value4& v) {
    return {v.v[0], v.v[1], v.v[2]};
}
Color AsColor(const Value4& v) {
    return {v.v[0], v.v[1], v.v[2], v.v[3]};
}

double SafeSeconds(float s) {
    // Negative, infinite and NaN durations all count as 0; the comparison with 0 already rejects
    // NaN.
    return (s > 0 && std::isfinite(s)) ? static_cast<double>(s) : 0.0;
}

bool IsOdd(std::int64_t k) {
    return (k & 1) != 0;
}

// Uniform in [0, 1), a pure function of its inputs so that a shake can be
// evaluated at any time, forwards or backwards, without keeping a path.
float Hash01(std::uint64_t seed, std::uint64_t k) {
    std::uint64_t z = seed + (k + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits are kept because a float has 24 significant bits: the largest result,
    // 16777215 / 16777216, is held exactly and stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

TweenManager* Manager() {
    Engine* e = Engine::TryGet();
    return e ? &e->tweens() : nullptr;
}

}  // namespace

// Begin reads the start value by kind and Apply writes the blended one by kind, so a new kind
// needs a case in both.
enum class TweenManager::Kind : std::uint8_t {
    Move,
    MoveLocal,
    Scale,
    Alpha,
    Value,
    Shake,
    Sequence
};

// One part of a sequence: a nested tween or a callback.
struct TweenManager::Item {
    double start = 0;            // seconds into the sequence
    double pos = -1;             // the part's playhead as last rendered; -1 until reached
    std::uint32_t child = NONE;  // NONE for a callback
    bool fired = false;
    TweenCallback callback;
};

// Fields a running tween reads every frame come first and fill the first two cache
// lines: with thousands of troops walking, a node is seldom in cache.
struct alignas(64) TweenManager::Node {
    // Raised each time the slot is freed, so that a handle to an earlier tween stops matching. It
    // skips 0, which FindActive refuses outright.
    std::uint32_t generation = 1;
    std::uint32_t parent = NONE;
    State state = State::Free;
    Kind kind = Kind::Value;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    std::uint8_t channels = 0;  // of the value; 0 where From makes no sense
    bool paused = false;
    bool touched = false;  // advanced by the manager at least once
    bool started = false;  // start value read; for a sequence, its parts are fixed
    bool complete = false;
    bool pendingComplete = false;  // asked to complete while it was being rendered
    // True while Run renders this tween. A Kill(true) that arrives before the tween is complete is
    // then put off through pendingComplete instead of rendering it again inside itself.
    bool busy = false;
    bool fromSet = false;
    bool relative = false;
    bool unscaled = false;
    bool clampAlpha = false;
    bool hasOnUpdate =
        false;      // set by OnUpdate, so that tweens without one skip the callback's cache line
    int loops = 1;  // -1: endless
    float delay = 0;
    double duration = 0;  // one loop
    double position = 0;  // playhead, delay included
    // Update skips a tween in the frame it was made in, so its first step comes with a later
    // frame.
    std::int64_t createdFrame = 0;
    Transform* transform = nullptr;
    std::shared_ptr<const Life> life;        // the tweened object's own
    std::shared_ptr<const Life> targetLife;  // set through SetTarget
    Value4 from, to;
    TweenCallback onUpdate;
    TweenCallback onComplete;
    int shakePoints = 2;
    // Key of the chain this node is linked into. It is compared and hashed as an address and not
    // dereferenced, so it may outlast the object.
    const Object* targetKey = nullptr;
    // Tweens of the same targetKey are chained in the order they were made.
    std::uint32_t prevSame = NONE, nextSame = NONE;
    std::uint64_t serial = 0;  // order of making
    IAlpha* alpha = nullptr;
    ValueGet get;
    ValueSet set;
    ShakeDef shake;
    std::uint64_t shakeSeed = 0;
    // Sequences only. Parts are sorted by start, ties in the order added.
    std::vector<Item> items;
    // Start of the tween added last, where Join places the next one. Callbacks and intervals leave
    // it alone.
    double lastStart = 0;
    double cursor = 0;  // playhead within the current loop
    std::int64_t cursorLoop = 0;

    // The delay counts once and not per loop: a delay of 0.5, a duration of 2 and 3 loops make 6.5
    // seconds.
    double Total() const { return delay + (loops < 0 ? INF : duration * loops); }
};

// ---- TweenHandle ------------------------------------------------------------

template <class F>
TweenHandle TweenHandle::Edit(F&& edit) const {
    // A handle whose tween has ended, or whose slot was reused, finds no node, and the edit is
    // dropped without a warning. The same handle is returned so that settings can be chained.
    if (TweenManager* m = Manager()) {
        if (TweenManager::Node* n = m->FindActive(*this)) edit(*m, *n);
    }
    return *this;
}

bool TweenHandle::IsActive() const {
    TweenManager* m = Manager();
    return m && m->FindActive(*this);
}

bool TweenHandle::IsPlaying() const {
    TweenManager* m = Manager();
    const TweenManager::Node* n = m ? m->FindActive(*this) : nullptr;
    // A completed tween is still Active while its OnComplete runs, hence the extra test. The loop
    // then climbs the parents, since a part stands still when a sequence around it is paused.
    if (!n || n->complete) return false;
    for (const TweenManager::Node* p = n;; p = &m->At(p->parent)) {
        if (p->paused || p->state != State::Active) return false;
        if (p->parent == NONE) return true;
    }
}

float TweenHandle::Elapsed() const {
    TweenManager* m = Manager();
    const TweenManager::Node* n = m ? m->FindActive(*this) : nullptr;
    return n ? static_cast<float>(n->position) : 0.f;
}

float TweenHandle::Duration() const {
    TweenManager* m = Manager();
    const TweenManager::Node* n = m ? m->FindActive(*this) : nullptr;
    return n ? static_cast<float>(n->Total()) : 0.f;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    return Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (m.Editable(n, "SetDelay", true)) n.delay = static_cast<float>(SafeSeconds(seconds));
    });
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    return Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (!m.Editable(n, "SetLoops", true)) return;
        n.loops = loops < 0 ? -1 : std::max(loops, 1);
        n.loopType = type;
    });
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    return Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (n.kind == TweenManager::Kind::Sequence || n.kind == TweenManager::Kind::Shake) {
            m.Warn("Tween SetRelative ignored: sequences and shakes have no end value");
            return;
        }
        if (m.Editable(n, "SetRelative", false)) n.relative = relative;
    });
}

TweenHandle TweenHandle::From(float value) const {
    return Edit([&](TweenManager& m, TweenManager::Node& n) {
        // The channel count tells the value types apart. Shakes and sequences have 0 and so fail
        // all three From overloads.
        if (n.channels != 1) {
            m.Warn("Tween From ignored: the tween does not change a single number");
            return;
        }
        if (!m.Editable(n, "From", false)) return;
        n.from = V(value);
        n.fromSet = true;
    });
}

TweenHandle TweenHandle::From(Vec3 value) const {
    return Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (n.channels != 3) {
            m.Warn("Tween From ignored: the tween does not change a vector");
            return;
        }
        if (!m.Editable(n, "From", false)) return;
        n.from = V(value);
        n.fromSet = true;
    });
}

TweenHandle TweenHandle::From(Color value) const {
    return Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (n.channels != 4) {
            m.Warn("Tween From ignored: the tween does not change a colour");
            return;
        }
        if (!m.Editable(n, "From", false)) return;
        n.from = V(value);
        n.fromSet = true;
    });
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    // Allowed in mid-play too: the next render evaluates the new curve at the current progress, so
    // the value may jump.
    return Edit([&](TweenManager&, TweenManager::Node& n) { n.ease = ease; });
}

TweenHandle TweenHandle::SetUpdate(bool unscaled) const {
    return Edit([&](TweenManager&, TweenManager::Node& n) { n.unscaled = unscaled; });
}

TweenHandle TweenHandle::SetTarget(const Object* target) const {
    return Edit([&](TweenManager& m, TweenManager::Node& n) {
        // Changes the chain and targetLife but not `life`, so the death of the tweened object
        // still ends the tween. For a value tween, which starts with neither flag, this is what
        // ties it to an object.
        m.Bind(_index, target);
        n.targetLife = target ? target->LifeFlag() : nullptr;
    });
}

TweenHandle TweenHandle::OnComplete(TweenCallback callback) const {
    return Edit([&](TweenManager&, TweenManager::Node& n) { n.onComplete = std::move(callback); });
}

TweenHandle TweenHandle::OnUpdate(TweenCallback callback) const {
    return Edit([&](TweenManager&, TweenManager::Node& n) {
        n.onUpdate = std::move(callback);
        n.hasOnUpdate = true;
    });
}

void TweenHandle::Pause() const {
    Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (m.Controllable(n, "Pause")) n.paused = true;
    });
}

void TweenHandle::Play() const {
    Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (m.Controllable(n, "Play")) n.paused = false;
    });
}

void TweenHandle::Kill(bool complete) const {
    Edit([&](TweenManager& m, TweenManager::Node& n) {
        if (m.Controllable(n, "Kill")) m.Kill(_index, complete);
    });
}

TweenHandle TweenHandle::Append(TweenHandle tween) const {
    if (TweenManager* m = Manager()) {
        // Starts the part at the present end of the sequence: after tweens of 1 and 2 seconds have
        // been appended, the next begins at 3.
        if (TweenManager::Node* s = m->SequenceToFill(*this, "Append"))
            m->AddPart(*s, _index, tween, s->duration, "Append");
    }
    return *this;
}

TweenHandle TweenHandle::Join(TweenHandle tween) const {
    if (TweenManager* m = Manager()) {
        // Starts the part together with the tween added last, so joining after an appended
        // interval still goes back to that tween's start.
        if (TweenManager::Node* s = m->SequenceToFill(*this, "Join"))
            m->AddPart(*s, _index, tween, s->lastStart, "Join");
    }
    return *this;
}

TweenHandle TweenHandle::Insert(float atSeconds, TweenHandle tween) const {
    if (TweenManager* m = Manager()) {
        if (TweenManager::Node* s = m->SequenceToFill(*this, "Insert")) {
            m->AddPart(*s, _index, tween, SafeSeconds(atSeconds), "Insert");
        }
    }
    return *this;
}

TweenHandle TweenHandle::AppendInterval(float seconds) const {
    if (TweenManager* m = Manager()) {
        // No part stands for the gap; the sequence just gets longer, so a trailing interval also
        // puts off its completion.
        if (TweenManager::Node* s = m->SequenceToFill(*this, "AppendInterval"))
            s->duration += SafeSeconds(seconds);
    }
    return *this;
}

TweenHandle TweenHandle::AppendCallback(TweenCallback callback) const {
    if (TweenManager* m = Manager()) {
        if (TweenManager::Node* s = m->SequenceToFill(*this, "AppendCallback")) {
            m->AddCallback(*s, s->duration, std::move(callback));
        }
    }
    return *this;
}

TweenHandle TweenHandle::InsertCallback(float atSeconds, TweenCallback callback) const {
    if (TweenManager* m = Manager()) {
        if (TweenManager::Node* s = m->SequenceToFill(*this, "InsertCallback")) {
            m->AddCallback(*s, SafeSeconds(atSeconds), std::move(callback));
        }
    }
    return *this;
}

// ---- WalkHandle --------------------------------------------------------------

bool WalkHandle::IsActive() const {
    TweenManager* m = Manager();
    return m && m->FindWalk(*this);
}

bool WalkHandle::IsPlaying() const {
    TweenManager* m = Manager();
    const TweenManager::WalkSlot* w = m ? m->FindWalk(*this) : nullptr;
    return w && !w->paused;
}

void WalkHandle::Pause() const {
    TweenManager* m = Manager();
    if (TweenManager::WalkSlot* w = m ? m->FindWalk(*this) : nullptr) w->paused = true;
}

void WalkHandle::Play() const {
    TweenManager* m = Manager();
    if (TweenManager::WalkSlot* w = m ? m->FindWalk(*this) : nullptr) w->paused = false;
}

void WalkHandle::Kill() const {
    TweenManager* m = Manager();
    if (m && m->FindWalk(*this)) m->FreeWalk(_index);
}

// ---- TweenManager: pool ------------------------------------------------------

TweenManager::TweenManager(Time& time, Random& random, LogSink& log)
    : _time(time), _random(random), _log(log) {
    _active.reserve(CHUNK);
}

TweenManager::~TweenManager() = default;

TweenManager::Node& TweenManager::At(std::uint32_t index) const {
    // Chunks are added but not moved, so a Node reference survives a callback that makes more
    // tweens. Index 300 is slot 44 of chunk 1: 300 >> 8 is 1 and 300 & 255 is 44.
    return _chunks[index >> CHUNK_BITS][index & (CHUNK - 1)];
}

TweenManager::Node* TweenManager::FindActive(const TweenHandle& handle) const {
    // Generation 0 names no tween. A Dead node is refused below as well, so a handle goes stale as
    // soon as its tween is retired, before the slot is freed.
    if (handle._generation == 0 || handle._index >= _count) return nullptr;
    Node& n = At(handle._index);
    return (n.generation == handle._generation && n.state == State::Active) ? &n : nullptr;
}

TweenHandle TweenManager::HandleOf(std::uint32_t index) const {
    return {index, At(index).generation};
}

std::uint32_t TweenManager::Allocate(Kind kind, float duration) {
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        // Reserve may have made chunks ahead of need, hence the test against their room. The side
        // lists grow along with the chunks, so that Free and Leave can add a slot to them without
        // allocating.
        if (_count == _chunks.size() * CHUNK) {
            _chunks.push_back(std::make_unique<Node[]>(CHUNK));
            _free.reserve(_chunks.size() * CHUNK);
            _retired.reserve(_chunks.size() * CHUNK);
            _leaving.resize(_chunks.size() * CHUNK, 0);
        }
        index = _count++;
    }
    Node& n = At(index);
    // The slot holds a default Node here, whether new or reset by Free, so only what differs is
    // set.
    n.state = State::Active;
    n.kind = kind;
    n.ease = kind == Kind::Shake ? Ease::Linear : Ease::OutQuad;
    n.duration = SafeSeconds(duration);
    n.createdFrame = _time.frameCount();
    n.serial = ++_serial;
    if (kind == Kind::Sequence && !_spareItems.empty()) {
        n.items = std::move(_spareItems.back());
        _spareItems.pop_back();
    }
    _active.push_back(index);
    return index;
}

void TweenManager::Free(std::uint32_t index) {
    Node& n = At(index);
    // Parts are freed through their sequence; Prune drops them from the active list without
    // freeing them, so each is freed once.
    for (Item& it : n.items) {
        if (it.child != NONE) Free(it.child);
    }
    Bind(index, nullptr);
    if (n.items.capacity() > 0) {
        // Kept for the next sequence, whichever slot it takes.
        n.items.clear();
        _spareItems.push_back(std::move(n.items));
    }
    // Worked out before the reset below, which puts the generation back to 1 and would let old
    // handles match again.
    const std::uint32_t next = n.generation + 1 == 0 ? 1 : n.generation + 1;
    n = Node{};
    n.generation = next;
    _free.push_back(index);
}

// ---- TweenManager: tweens by target ------------------------------------------

namespace {
std::size_t Home(const Object* key, std::size_t mask) {
    const auto p = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((p * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
}  // namespace

TweenManager::Chain* TweenManager::FindChain(const Object* key) {
    if (_chains.empty()) return nullptr;
    const std::size_t mask = _chains.size() - 1;
    // The search ends at an empty place, and there is one because the table is kept at most half
    // full. The pointer returned holds until the table grows or DropChain shifts its entries.
    for (std::size_t i = Home(key, mask);; i = (i + 1) & mask) {
        if (_chains[i].key == key) return &_chains[i];
        if (!_chains[i].key) return nullptr;
    }
}

TweenManager::Chain& TweenManager::ChainOf(const Object* key) {
    if (Chain* c = FindChain(key)) return *c;
    // Grows only with the number of objects that have tweens at once.
    if ((_chainCount + 1) * 2 > _chains.size())
        GrowChains(std::max<std::size_t>(64, _chains.size() * 2));
    const std::size_t mask = _chains.size() - 1;
    std::size_t i = Home(key, mask);
    while (_chains[i].key) i = (i + 1) & mask;
    ++_chainCount;
    _chains[i].key = key;
    return _chains[i];
}

void TweenManager::GrowChains(std::size_t size) {
    std::vector<Chain> old = std::move(_chains);
    // The size must be a power of two, since size - 1 serves as the mask. ChainOf counts the keys
    // again as they are put back, and copying a Chain whole keeps its head and tail, so no node
    // needs relinking.
    _chains.assign(size, Chain{});
    _chainCount = 0;
    for (const Chain& c : old) {
        if (c.key) ChainOf(c.key) = c;
    }
}

// Adds room and takes none away. Starting from nothing, 1000 tweens get 4 chunks, which is 1024
// nodes, and a chain table of 2048 places, the first power of two that is not below 2002.
void TweenManager::Reserve(std::size_t tweens) {
    while (_chunks.size() * CHUNK < tweens) _chunks.push_back(std::make_unique<Node[]>(CHUNK));
    const std::size_t slots = _chunks.size() * CHUNK;
    _free.reserve(slots);
    _retired.reserve(slots);
    if (_leaving.size() < slots) _leaving.resize(slots, 0);
    _active.reserve(tweens);
    // Troops walk rather than tween, so the same room for walks.
    _walks.reserve(tweens);
    _walkLives.reserve(tweens);
    _freeWalks.reserve(tweens);
    std::size_t size = std::max<std::size_t>(64, _chains.size());
    while ((tweens + 1) * 2 > size) size *= 2;
    if (size > _chains.size()) GrowChains(size);
    // Sequences are few (a hop, a dialog's show); room for their parts too.
    const std::size_t sequences = std::max<std::size_t>(16, tweens / 64);
    _spareItems.reserve(sequences + 64);
    while (_spareItems.size() < sequences) {
        _spareItems.emplace_back();
        _spareItems.back().reserve(SequenceParts);
    }
}

void TweenManager::DropChain(Chain& chain) {
    // Linear probing: later entries that could sit in the freed place move back.
    const std::size_t mask = _chains.size() - 1;
    std::size_t hole = static_cast<std::size_t>(&chain - _chains.data());
    for (std::size_t j = (hole + 1) & mask; _chains[j].key; j = (j + 1) & mask) {
        const std::size_t home = Home(_chains[j].key, mask);
        // An entry stays when its home lies after the hole and no later than its own place, going
        // round the table's end if need be. With the hole at 3, an entry at 5 whose home is 4
        // stays; one whose home is 3 must move into the hole, since a search from 3 would stop at
        // the gap.
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays) continue;
        _chains[hole] = _chains[j];
        hole = j;
    }
    _chains[hole] = Chain{};
    --_chainCount;
}

void TweenManager::Bind(std::uint32_t index, const Object* key) {
    Node& n = At(index);
    if (n.targetKey == key) return;
    if (n.targetKey) {
        Chain& old = *FindChain(n.targetKey);
        if (n.prevSame == NONE) {
            old.head = n.nextSame;
        } else {
            At(n.prevSame).nextSame = n.nextSame;
        }
        if (n.nextSame == NONE) {
            old.tail = n.prevSame;
        } else {
            At(n.nextSame).prevSame = n.prevSame;
        }
        // The last tween to leave takes the chain with it. DropChain may move other entries into
        // this place, so `old` must not be used afterwards.
        if (old.head == NONE) DropChain(old);
        n.prevSame = n.nextSame = NONE;
    }
    n.targetKey = key;
    if (!key) return;
    // Looked up only after the unlinking, because dropping the old chain may have shifted this
    // one.
    Chain& c = ChainOf(key);
    // Mostly the newest tween of its target; one bound later goes back to its place.
    std::uint32_t after = c.tail;
    while (after != NONE && At(after).serial > n.serial) after = At(after).prevSame;
    n.prevSame = after;
    n.nextSame = after == NONE ? c.head : At(after).nextSame;
    if (after == NONE) {
        c.head = index;
    } else {
        At(after).nextSame = index;
    }
    if (n.nextSame == NONE) {
        c.tail = index;
    } else {
        At(n.nextSame).prevSame = index;
    }
}

std::uint32_t TweenManager::NextOfTarget(std::uint32_t index, const Object* target,
                                         std::uint64_t serial) {
    if (At(index).targetKey == target) return At(index).nextSame;
    // A callback bound it elsewhere: the chain still holds the tweens made after it.
    const Chain* c = FindChain(target);
    std::uint32_t i = c ? c->head : NONE;
    while (i != NONE && At(i).serial <= serial) i = At(i).nextSame;
    return i;
}

void TweenManager::Retire(std::uint32_t index) {
    // Ends the tween without freeing it: a Run further up the stack may still hold a reference to
    // the node.
    At(index).state = State::Dead;
    Leave(index);
}

void TweenManager::Leave(std::uint32_t index) {
    if (_leaving[index]) return;
    _leaving[index] = 1;
    _retired.push_back(index);
}

void TweenManager::Prune() {
    // Only the marked slots can have ended or joined a sequence; the rest of the
    // list stays as it is without a look at their nodes.
    if (_retired.empty()) return;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < _active.size(); ++k) {
        const std::uint32_t i = _active[k];
        if (_leaving[i]) {
            Node& n = At(i);
            // A part leaves the list without being freed, as its sequence does that. The Free test
            // catches a part whose sequence came earlier in this same pass.
            if (n.state == State::Free || n.parent != NONE) continue;
            if (n.state == State::Dead) {
                Free(i);
                continue;
            }
        }
        // Compacts in place and keeps the order, so older tweens go on being updated before newer
        // ones.
        _active[kept++] = i;
    }
    _active.resize(kept);
    // The marks are needed for the whole pass, so they are cleared only now. One left behind would
    // make Leave ignore the next tween in that slot.
    for (const std::uint32_t i : _retired) _leaving[i] = 0;
    _retired.clear();
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t c = 0;
    for (std::uint32_t i : _active) {
        const Node& n = At(i);
        c += n.state == State::Active && n.parent == NONE;
    }
    return c;
}

void TweenManager::Warn(const std::string& text) const {
    _log.Write(LogType::Warning, text);
}

bool TweenManager::TargetDead(const Node& n) const {
    // Either death ends the tween: that of the object it changes, or that of the one given by
    // SetTarget.
    return (n.life && !n.life->alive) || (n.targetLife && !n.targetLife->alive);
}

bool TweenManager::Editable(const Node& n, const char* what, bool timing) const {
    // A `timing` setting is refused earlier than the others: from the first step, even within the
    // delay, or once the tween is in a sequence. The others stay open until the start value is
    // read.
    if (n.started || (timing && (n.touched || n.parent != NONE))) {
        Warn(std::string("Tween ") + what + " ignored: the tween has already started" +
             (timing ? " or is part of a sequence" : ""));
        return false;
    }
    return true;
}

bool TweenManager::Controllable(const Node& n, const char* what) const {
    // Parts take their playhead from the sequence, which does not look at their own paused flag.
    if (n.parent == NONE) return true;
    Warn(std::string("Tween ") + what +
         " ignored: the tween is part of a sequence; control the sequence");
    return false;
}

// ---- TweenManager: creation ----------------------------------------------------

TweenHandle TweenManager::MakeTransformTween(Kind kind, Transform& target, Vec3 to,
                                             float duration) {
    const std::uint32_t i = Allocate(kind, duration);
    Node& n = At(i);
    GameObject& go = target.gameObject();
    n.transform = &target;
    n.life = go.LifeFlag();
    Bind(i, &go);
    n.to = V(to);
    n.channels = 3;
    return HandleOf(i);
}

TweenHandle TweenManager::Move(Transform& target, Vec3 to, float duration) {
    return MakeTransformTween(Kind::Move, target, to, duration);
}

TweenHandle TweenManager::MoveLocal(Transform& target, Vec3 to, float duration) {
    return MakeTransformTween(Kind::MoveLocal, target, to, duration);
}

TweenHandle TweenManager::Scale(Transform& target, Vec3 to, float duration) {
    return MakeTransformTween(Kind::Scale, target, to, duration);
}

TweenHandle TweenManager::Shake(Transform& target, float duration, const ShakeDef& def) {
    TweenHandle h = MakeTransformTween(Kind::Shake, target, {}, duration);
    Node& n = At(h._index);
    n.channels = 0;
    n.shake = def;
    n.shake.randomness = std::clamp(def.randomness, 0.f, 180.f);
    const double turns = std::max(0.0, static_cast<double>(def.vibrato)) * n.duration;
    // At least 2 points, so that one waypoint lies between the two fixed ends. A vibrato of 10
    // over 0.5 seconds gives 5.
    n.shakePoints = static_cast<int>(std::clamp(std::lround(turns), 2L, 100000L));
    n.shakeSeed = (static_cast<std::uint64_t>(_random.NextU32()) << 32) | _random.NextU32();
    return h;
}

TweenHandle TweenManager::Fade(IAlpha& target, float to, float duration) {
    const std::uint32_t i = Allocate(Kind::Alpha, duration);
    Node& n = At(i);
    n.alpha = &target;
    // A target that is also an Object lends its life flag and can be found by KillTarget. Any
    // other must outlive the tween, unless SetTarget ties the tween to an object that dies no
    // later.
    if (const auto* obj = dynamic_cast<const Object*>(&target)) {
        n.life = obj->LifeFlag();
        Bind(i, obj);
    }
    n.to = V(to);
    n.channels = 1;
    return HandleOf(i);
}

TweenHandle TweenManager::MakeValueTween(ValueGet get, ValueSet set, Value4 to,
                                         std::uint8_t channels, float duration, bool clampAlpha) {
    // Has no life flag and no chain at first: unless SetTarget is called, the getter and setter
    // must stay callable until the tween ends or is killed.
    const std::uint32_t i = Allocate(Kind::Value, duration);
    Node& n = At(i);
    n.get = std::move(get);
    n.set = std::move(set);
    n.to = to;
    n.channels = channels;
    n.clampAlpha = clampAlpha;
    return HandleOf(i);
}

TweenHandle TweenManager::Fade(TweenGetter<float> getter, TweenSetter<float> setter, float to,
                               float duration) {
    if (!getter || !setter) {
        Warn("Tween Fade ignored: it needs a getter and a setter");
        return {};
    }
    return MakeValueTween([g = std::move(getter)] { return V(g()); },
                          [s = std::move(setter)](const Value4& v) { s(v.v[0]); }, V(to), 1,
                          duration, true);
}

TweenHandle TweenManager::To(TweenGetter<float> getter, TweenSetter<float> setter, float to,
                             float duration) {
    if (!getter || !setter) {
        Warn("Tween To ignored: it needs a getter and a setter");
        return {};
    }
    return MakeValueTween([g = std::move(getter)] { return V(g()); },
                          [s = std::move(setter)](const Value4& v) { s(v.v[0]); }, V(to), 1,
                          duration, false);
}

TweenHandle TweenManager::To(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 to,
                             float duration) {
    if (!getter || !setter) {
        Warn("Tween To ignored: it needs a getter and a setter");
        return {};
    }
    return MakeValueTween([g = std::move(getter)] { return V(g()); },
                          [s = std::move(setter)](const Value4& v) { s(AsVec3(v)); }, V(to), 3,
                          duration, false);
}

TweenHandle TweenManager::To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color to,
                             float duration) {
    if (!getter || !setter) {
        Warn("Tween To ignored: it needs a getter and a setter");
        return {};
    }
    return MakeValueTween([g = std::move(getter)] { return V(g()); },
                          [s = std::move(setter)](const Value4& v) { s(AsColor(v)); }, V(to), 4,
                          duration, false);
}

TweenHandle TweenManager::Sequence() {
    return HandleOf(Allocate(Kind::Sequence, 0));
}

// ---- TweenManager: walks ---------------------------------------------------------

WalkHandle TweenManager::Walk(Transform& target, Vec3 to, float duration) {
    std::uint32_t index;
    if (!_freeWalks.empty()) {
        index = _freeWalks.back();
        _freeWalks.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_walks.size());
        _walks.emplace_back();
        _walkLives.emplace_back();
        _freeWalks.reserve(_walks.capacity());
    }
    // Growing the vector moves the slots, so the reference is taken after it, and a pointer from
    // FindWalk must not be kept across a call to Walk.
    WalkSlot& w = _walks[index];
    std::shared_ptr<const Life> life = target.gameObject().LifeFlag();
    w.transform = &target;
    // A raw pointer keeps the slot small to read each frame; the shared_ptr at the same index of
    // _walkLives is what keeps the flag in existence.
    w.life = life.get();
    // A position of 0 also says that the start has not been read yet; UpdateWalks reads it on the
    // first step.
    w.position = 0;
    w.duration = SafeSeconds(duration);
    w.createdFrame = _time.frameCount();
    w.from = {};
    w.to = to;
    w.paused = false;
    _walkLives[index] = std::move(life);
    return {index, w.generation};
}

TweenManager::WalkSlot* TweenManager::FindWalk(const WalkHandle& handle) {
    if (handle._generation == 0 || handle._index >= _walks.size()) return nullptr;
    WalkSlot& w = _walks[handle._index];
    return (w.generation == handle._generation && w.transform) ? &w : nullptr;
}

void TweenManager::FreeWalk(std::uint32_t index) {
    WalkSlot& w = _walks[index];
    w.transform = nullptr;
    w.life = nullptr;
    w.generation = w.generation + 1 == 0 ? 1 : w.generation + 1;
    _walkLives[index].reset();
    _freeWalks.push_back(index);
}

void TweenManager::UpdateWalks(std::int64_t frame, double dt) {
    // The steps of a Linear Move in Update, RenderValue and Apply, one for one.
    const std::size_t count = _walks.size();
    for (std::size_t k = 0; k < count; ++k) {
        // The objects live apart in the heap; their addresses are at hand a few slots on.
        if (k + 16 < count) {
            const WalkSlot& ahead = _walks[k + 16];
            if (ahead.transform) {
                // The transform and, just after it in its game object, the parent link.
                Prefetch(ahead.transform);
                Prefetch(reinterpret_cast<const char*>(ahead.transform) + sizeof(Transform));
                Prefetch(ahead.life);
            }
        }
        WalkSlot& w = _walks[k];
        if (!w.transform || w.paused || w.createdFrame == frame) continue;
        if (!w.life->alive) {
            FreeWalk(static_cast<std::uint32_t>(k));
            continue;
        }
        // Comes after the life check, so that walks of dead objects are freed even while time
        // stands still.
        if (dt <= 0) continue;
        if (w.position == 0) w.from = w.transform->Position();
        w.position += dt;
        const double local = std::max(0.0, w.position);
        // A duration of 0 is done on the first step, which also keeps it out of the division.
        const bool done = local >= w.duration;
        const double t = done ? 1.0 : local / w.duration;
        const float e = Clamp01(static_cast<float>(t));
        w.transform->SetPosition({w.from.x + (w.to.x - w.from.x) * e,
                                  w.from.y + (w.to.y - w.from.y) * e,
                                  w.from.z + (w.to.z - w.from.z) * e});
        if (done) FreeWalk(static_cast<std::uint32_t>(k));
    }
}

TweenManager::Node* TweenManager::SequenceToFill(const TweenHandle& handle,
                                                 const char* what) const {
    Node* s = FindActive(handle);
    if (!s || s->kind != Kind::Sequence) {
        Warn(std::string("Tween ") + what + " ignored: the handle names no active sequence");
        return nullptr;
    }
    // A sequence is closed once it plays or is nested: its parent has taken over its length by
    // then, and SweepSegment relies on a fixed list of parts.
    if (s->started || s->touched || s->parent != NONE) {
        Warn(std::string("Tween ") + what +
             " ignored: the sequence has already started or is part of another");
        return nullptr;
    }
    return s;
}

namespace {
template <class ItemT>
void InsertSorted(std::vector<ItemT>& items, ItemT item) {
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](double start, const ItemT& it) { return start < it.start; });
    items.insert(at, std::move(item));
}
}  // namespace

void TweenManager::AddPart(Node& s, std::uint32_t sequenceIndex, const TweenHandle& part,
                           double start, const char* what) {
    Node* c = FindActive(part);
    if (!c) {
        Warn(std::string("Tween ") + what + " ignored: the part is not an active tween");
        return;
    }
    // Refusing a part that is already nested, as SequenceToFill refuses a nested sequence, is also
    // what rules out a cycle of sequences.
    if (part._index == sequenceIndex || c->parent != NONE || c->touched || c->started) {
        Warn(std::string("Tween ") + what +
             " ignored: the part has already played or belongs to a sequence");
        return;
    }
    if (c->loops < 0) {
        Warn(std::string("Tween ") + what + ": endless loops inside a sequence play once");
        // An endless part would make the sequence's duration infinite, and the end of a loop could
        // then not be reached.
        c->loops = 1;
    }
    c->parent = sequenceIndex;
    // Play is refused for parts, so IsPlaying would go on answering false for one that was paused
    // earlier.
    c->paused = false;
    Leave(part._index);  // the sequence drives it from now on
    Item it;
    it.start = start;
    it.child = part._index;
    InsertSorted(s.items, std::move(it));
    s.lastStart = start;
    // Takes the part's whole length, which is why its delay and loops are fixed from here on.
    // Appending a 1-second tween with a delay of 0.5 to a 2-second sequence makes it 3.5 long,
    // with lastStart at 2.
    s.duration = std::max(s.duration, start + c->Total());
}

void TweenManager::AddCallback(Node& s, double start, TweenCallback callback) {
    if (!callback) return;
    Item it;
    it.start = start;
    it.callback = std::move(callback);
    InsertSorted(s.items, std::move(it));
    s.duration = std::max(s.duration, start);
}

// ---- TweenManager: controls ------------------------------------------------------

void TweenManager::Kill(std::uint32_t index, bool complete) {
    Node& n = At(index);
    if (n.state != State::Active) return;
    if (!complete) {
        n.pendingComplete = false;
        // Stops the tween where it is: no value is set and OnComplete is not called.
        Retire(index);
        return;
    }
    CompleteNow(index);
}

void TweenManager::CompleteNow(std::uint32_t index) {
    Node& n = At(index);
    if (n.state != State::Active || n.complete) return;
    if (n.busy) {
        n.pendingComplete = true;  // Run finishes it once the render under way returns
        return;
    }
    if (TargetDead(n)) {
        Retire(index);
        return;
    }
    if (n.loops < 0) {
        // An endless tween finishes at the end of the loop it is in. With a duration of 1, no
        // delay and 2.5 seconds played, floor gives 2, loops becomes 3 and the playhead jumps to
        // 3.
        const double played = std::max(0.0, n.position - n.delay);
        const double loop = n.duration > 0 ? std::floor(played / n.duration) : 0.0;
        n.loops = static_cast<int>(std::min(loop + 1.0, static_cast<double>(INT_MAX)));
    }
    n.touched = true;
    n.position = n.Total();
    // Rendering at the full length sets the end value, runs the callbacks still due and retires
    // the tween in the usual way.
    Run(index, n.position);
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    const Chain* c = target ? FindChain(target) : nullptr;
    if (!c) return 0;
    int count = 0;
    const std::uint64_t last = _serial;  // callbacks may add tweens; those are spared
    std::uint32_t i = c->head;
    while (i != NONE) {
        const Node& node = At(i);
        const std::uint64_t serial = node.serial;
        // The chain is in order of serial, so whatever follows is newer still.
        if (serial > last) break;
        if (node.state == State::Active && node.parent == NONE) {
            Kill(i, complete);
            ++count;
        }
        // Callbacks may have shifted the chain table and left `c` out of date, so the search goes
        // on from the node itself.
        i = NextOfTarget(i, target, serial);
    }
    return count;
}

int TweenManager::PauseTarget(const Object* target) {
    const Chain* c = target ? FindChain(target) : nullptr;
    int count = 0;
    for (std::uint32_t i = c ? c->head : NONE; i != NONE; i = At(i).nextSame) {
        Node& node = At(i);
        if (node.state != State::Active || node.parent != NONE) continue;
        node.paused = true;
        ++count;
    }
    return count;
}

int TweenManager::PlayTarget(const Object* target) {
    const Chain* c = target ? FindChain(target) : nullptr;
    int count = 0;
    for (std::uint32_t i = c ? c->head : NONE; i != NONE; i = At(i).nextSame) {
        Node& node = At(i);
        if (node.state != State::Active || node.parent != NONE) continue;
        node.paused = false;
        ++count;
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    int count = 0;
    // A walk has no end to jump to that anything waits on: it stops where it is.
    for (std::size_t i = 0; i < _walks.size(); ++i) {
        if (!_walks[i].transform) continue;
        FreeWalk(static_cast<std::uint32_t>(i));
        ++count;
    }
    // The size is fixed before the loop so that tweens made by callbacks are spared, and access is
    // by index because the list may grow meanwhile.
    const std::size_t n = _active.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t i = _active[k];
        const Node& node = At(i);
        if (node.state != State::Active || node.parent != NONE) continue;
        Kill(i, complete);
        ++count;
    }
    return count;
}

// ---- TweenManager: playing ---------------------------------------------------------

void TweenManager::Update() {
    // Not re-entered from a callback: the pool is pruned only between renders.
    if (_updating || _running > 0) return;
    _updating = true;
    const std::int64_t frame = _time.frameCount();
    const double dt = _time.deltaTime();
    const double unscaledDt = _time.unscaledDeltaTime();
    const std::size_t count = _active.size();  // tweens made during this pass start next frame
    for (std::size_t k = 0; k < count; ++k) {
        // A node and what it moves are seldom in cache with thousands running: ask
        // for the nodes a few steps ahead, and for the objects of the nearer ones.
        if (k + 32 < count) {
            const char* ahead = reinterpret_cast<const char*>(&At(_active[k + 32]));
            Prefetch(ahead);
            Prefetch(ahead + 64);
        }
        if (k + 16 < count) {
            const Node& near = At(_active[k + 16]);
            if (near.transform) Prefetch(near.transform);
            if (near.life) Prefetch(near.life.get());
        }
        const std::uint32_t i = _active[k];
        Node& n = At(i);
        if (n.state != State::Active || n.parent != NONE || n.paused || n.createdFrame == frame)
            continue;
        // Checked before the step, during the delay too, so that a tween whose object is gone is
        // dropped without touching it.
        if (TargetDead(n)) {
            Retire(i);
            continue;
        }
        const double step = n.unscaled ? unscaledDt : dt;
        // With a time scale of 0, scaled tweens wait here while those set to unscaled time go on.
        if (step <= 0) continue;
        n.touched = true;
        n.position += step;
        Run(i, n.position);
    }
    // Walks take the scaled step only. They come after the tweens, so where both move one object
    // the walk has the last word.
    UpdateWalks(frame, dt);
    Prune();
    _updating = false;
}

// Renders a top-level tween and then decides what becomes of it. Parts are rendered by
// SweepSegment without a Run of their own, so a getter or setter that throws in a part stops the
// whole sequence. Callbacks that throw are caught in Call and stop nothing.
void TweenManager::Run(std::uint32_t index, double playhead) {
    Node& n = At(index);
    n.busy = true;
    ++_running;
    try {
        Render(index, playhead);
    } catch (const std::exception& e) {
        _log.Write(LogType::Exception, std::string("Tween stopped: its value threw: ") + e.what());
        Retire(index);
    } catch (...) {
        _log.Write(LogType::Exception, "Tween stopped: its value threw an unknown exception");
        Retire(index);
    }
    --_running;
    // Must be cleared before CompleteNow below, which would otherwise only set pendingComplete
    // again.
    n.busy = false;
    if (n.state != State::Active) return;
    if (n.pendingComplete && !n.complete) {
        n.pendingComplete = false;
        CompleteNow(index);
        return;
    }
    // OnComplete has returned by now, so inside it the handle was still active.
    if (n.complete) Retire(index);
}

void TweenManager::Render(std::uint32_t index, double playhead) {
    Node& n = At(index);
    n.position = playhead;
    if (n.kind == Kind::Sequence) {
        RenderSequence(index, playhead);
    } else {
        RenderValue(index, playhead);
    }
}

void TweenManager::RenderValue(std::uint32_t index, double playhead) {
    Node& n = At(index);
    // The start value is not read before the delay is over. Once started, a playhead within the
    // delay, as in a backward sweep, goes on and renders progress 0.
    if (playhead < n.delay && !n.started) return;
    if (TargetDead(n)) {
        Retire(index);
        return;
    }
    if (!n.started) {
        n.started = true;
        // An endless tween of no length would divide by zero below; as a single loop it is done at
        // once.
        if (n.loops < 0 && n.duration <= 0) n.loops = 1;
        Begin(n);
    }
    const double local = std::max(0.0, playhead - n.delay);
    const bool yoyo = n.loopType == LoopType::Yoyo;
    bool done = false;
    double t;
    if (n.loops >= 0 && local >= n.duration * n.loops) {
        done = true;
        // Yoyo ends where its last loop leads: with 2 loops the second runs back, so the final
        // progress is 0.
        t = (yoyo && IsOdd(n.loops - 1)) ? 0.0 : 1.0;
    } else if (local < n.duration) {
        // Within the first loop, as nearly every tween is: the same value as below
        // (the loop is 0 there), for one division instead of two.
        t = local / n.duration;
    } else {
        const double loop = std::floor(local / n.duration);
        const double frac = (local - loop * n.duration) / n.duration;
        // With a duration of 2, a local time of 5 gives loop 2 and progress 0.5. At 3.5, yoyo
        // turns the 0.75 of loop 1 into 0.25.
        t = (yoyo && IsOdd(static_cast<std::int64_t>(loop))) ? 1.0 - frac : frac;
    }
    // Troops walk linearly; their ease needs no call.
    const float ft = static_cast<float>(t);
    Apply(n, n.ease == Ease::Linear ? Clamp01(ft) : Evaluate(n.ease, ft));
    Finish(n, done);
}

void TweenManager::RenderSequence(std::uint32_t index, double playhead) {
    Node& s = At(index);
    if (playhead < s.delay && !s.started) return;
    if (TargetDead(s)) {
        Retire(index);
        return;
    }
    if (!s.started) {
        s.started = true;
        if (s.loops < 0 && s.duration <= 0) s.loops = 1;
    }
    const double d = s.duration;
    const bool yoyo = s.loopType == LoopType::Yoyo;
    const double local = std::max(0.0, playhead - s.delay);
    std::int64_t loop;
    double head;
    bool done = false;
    if (s.loops >= 0 && local >= d * s.loops) {
        done = true;
        // At the very end the last loop is still the current one, where the division would give
        // the loop after it. A sequence of no length also ends up here and so is not divided by 0.
        loop = s.loops - 1;
        head = (yoyo && IsOdd(loop)) ? 0.0 : d;
    } else {
        loop = static_cast<std::int64_t>(std::floor(local / d));
        const double within = local - static_cast<double>(loop) * d;
        head = (yoyo && IsOdd(loop)) ? d - within : within;
    }
    auto loopEnd = [&](std::int64_t k) { return (yoyo && IsOdd(k)) ? 0.0 : d; };

    if (loop > s.cursorLoop) {
        // The loop being left is played to its end first, so that its remaining parts and
        // callbacks are not lost when a long frame passes it.
        SweepTo(index, loopEnd(s.cursorLoop), true);
        // Loops crossed in one frame are played in full, one by one. With Restart loops of 2
        // seconds, going from 1.5 to 5 sweeps to 2, rewinds, sweeps to 2 again and rewinds; the
        // sweep after this block then goes to 1.
        while (s.cursorLoop < loop) {
            if (s.state != State::Active) return;
            ++s.cursorLoop;
            // Yoyo needs no rewind: the cursor already stands at the end from which the next loop
            // sets out.
            if (!yoyo) {
                Rewind(index);
                s.cursor = 0;
            }
            if (s.cursorLoop < loop) SweepTo(index, loopEnd(s.cursorLoop), true);
        }
    } else if (loop < s.cursorLoop) {
        // An outer sequence plays this one backwards across its loops: rebuild the
        // loop quietly up to the playhead rather than replaying the loops between.
        Rewind(index);
        s.cursor = 0;
        s.cursorLoop = loop;
        // With `fire` false the sequence's own callbacks are marked as passed but not called.
        SweepTo(index, head, false);
    }
    if (s.state != State::Active) return;
    SweepTo(index, head, true);
    if (s.state != State::Active) return;
    Finish(s, done);
}

void TweenManager::SweepTo(std::uint32_t index, double to, bool fire) {
    // Stops at every start and end on the way, so that parts and callbacks meet in
    // time order even when one frame crosses several of them.
    Node& s = At(index);
    while (s.state == State::Active) {
        const double from = s.cursor;
        const bool forward = to >= from;
        double next = to;
        for (const Item& it : s.items) {
            const double end = it.child == NONE ? it.start : it.start + At(it.child).Total();
            for (const double b : {it.start, end}) {
                // Picks the nearest edge strictly between the cursor and the goal. Say a tween
                // fills 0 to 1, then a callback and a second tween are added at 1. A sweep from
                // 0.5 to 1.75 first stops at 1: the first tween ends, the callback runs and the
                // second tween reads its start value. Only then does it go on to 1.75.
                if (forward ? (b > from && b < next) : (b < from && b > next)) next = b;
            }
        }
        SweepSegment(index, next, fire);
        if (next == to) return;
    }
}

void TweenManager::SweepSegment(std::uint32_t index, double to, bool fire) {
    Node& s = At(index);
    const bool forward = to >= s.cursor;
    s.cursor = to;
    // The parts are fixed once a sequence plays, so indices stay valid across callbacks.
    const std::size_t count = s.items.size();
    for (std::size_t step = 0; step < count; ++step) {
        // Backwards, the parts are taken last to first, so where two of them change the same value
        // the earlier one sets it last.
        Item& it = s.items[forward ? step : count - 1 - step];
        if (it.child == NONE) {
            // Callbacks run on forward sweeps only, and once until Rewind clears the mark, so
            // further yoyo loops of this sequence do not repeat them.
            if (!forward || it.fired || to < it.start) continue;
            it.fired = true;
            if (fire) {
                Call(it.callback);
                if (s.state != State::Active) return;
            }
            continue;
        }
        Node& c = At(it.child);
        if (c.state != State::Active) continue;
        if (TargetDead(c)) {
            // Only this part ends when its object dies; the rest of the sequence plays on.
            Retire(it.child);
            continue;
        }
        // A part not yet reached is left alone. One already begun goes on to the clamp, so a
        // backward sweep past its start brings it back to playhead 0.
        if (it.pos < 0 && to < it.start) continue;
        const double target = std::clamp(to - it.start, 0.0, c.Total());
        // A finished part is not written again, so it does not fight with whatever changes its
        // object afterwards. The -1 of an unreached part equals no target, so its first render
        // happens even at 0.
        if (target == it.pos) continue;
        it.pos = target;
        Render(it.child, target);
        if (s.state != State::Active) return;
    }
}

// Makes the parts ready to play again without moving their objects. `started` stays set, so a part
// keeps the start value it read the first time and repeats the same movement in the next loop.
void TweenManager::Rewind(std::uint32_t index) {
    Node& s = At(index);
    for (Item& it : s.items) {
        it.pos = -1;
        it.fired = false;
        if (it.child == NONE) continue;
        Node& c = At(it.child);
        // Lets the part's OnComplete run again in the new loop.
        c.complete = false;
        if (c.kind == Kind::Sequence) {
            Rewind(it.child);
            c.cursor = 0;
            c.cursorLoop = 0;
        }
    }
}

void TweenManager::Begin(Node& n) {
    // The start value is read when play begins and not when the tween is made, so an appended
    // tween sets out from where the one before it left the object. A value given through From is
    // kept.
    if (!n.fromSet) {
        switch (n.kind) {
            case Kind::Move:
                n.from = V(n.transform->Position());
                break;
            case Kind::MoveLocal:
            case Kind::Shake:
                n.from = V(n.transform->LocalPosition());
                break;
            case Kind::Scale:
                n.from = V(n.transform->LocalScale());
                break;
            case Kind::Alpha:
                n.from = V(n.alpha->Alpha());
                break;
            case Kind::Value:
                n.from = n.get();
                break;
            case Kind::Sequence:
                break;
        }
    }
    if (n.relative) {
        // Runs once per tween, so the offset is not added again in later loops; after From it
        // counts from the given value.
        for (int c = 0; c < 4; ++c) n.to.v[c] += n.from.v[c];
    }
}

void TweenManager::Apply(Node& n, float e) {
    Value4 v;
    for (int c = 0; c < 4; ++c) v.v[c] = n.from.v[c] + (n.to.v[c] - n.from.v[c]) * e;
    switch (n.kind) {
        case Kind::Move:
            n.transform->SetPosition(AsVec3(v));
            break;
        case Kind::MoveLocal:
            n.transform->SetLocalPosition(AsVec3(v));
            break;
        case Kind::Scale:
            n.transform->SetLocalScale(AsVec3(v));
            break;
        case Kind::Alpha:
            n.alpha->SetAlpha(Clamp01(v.v[0]));
            break;
        case Kind::Value:
            if (n.clampAlpha) v.v[0] = Clamp01(v.v[0]);
            n.set(v);
            break;
        case Kind::Shake:
            // The offset is added to the position read at the start, not to the current one, so a
            // shake does not drift. Other changes to the local position made meanwhile are
            // overwritten.
            n.transform->SetLocalPosition(AsVec3(n.from) + ShakeOffset(n, e));
            break;
        case Kind::Sequence:
            break;
    }
}

Vec3 TweenManager::ShakeOffset(const Node& n, float progress) {
    const int points = n.shakePoints;
    const float x = Clamp01(progress) * static_cast<float>(points);
    // With 5 points, progress 0.5 gives x = 2.5, halfway between waypoints 2 and 3. At progress 1,
    // x is 5; the clamp then picks stretch 4 with u = 1, which lands on the last waypoint, a zero
    // offset.
    const int k = std::clamp(static_cast<int>(std::floor(x)), 0, points - 1);
    const float u = x - static_cast<float>(k);
    auto waypoint = [&](int i) -> Vec3 {
        if (i <= 0 || i >= points) return {};  // starts and ends where it was
        // Key 0 gives the direction common to all waypoints; waypoint i uses 2i + 1 and 2i + 2, so
        // no two draws share a key.
        const float base = Hash01(n.shakeSeed, 0) * 360.f;
        const float stray =
            (Hash01(n.shakeSeed, 2 * static_cast<std::uint64_t>(i) + 1) * 2.f - 1.f) *
            n.shake.randomness;
        const float depth = Hash01(n.shakeSeed, 2 * static_cast<std::uint64_t>(i) + 2) * 2.f - 1.f;
        // Half a turn per waypoint throws the object from side to side, and the stray bends each
        // throw by up to `randomness` degrees.
        const float angle = (base + 180.f * static_cast<float>(i) + stray) * Deg2Rad;
        // With 5 points, waypoint 1 keeps 0.8 of the strength and waypoint 4 keeps 0.2.
        const float fade =
            n.shake.fadeOut ? 1.f - static_cast<float>(i) / static_cast<float>(points) : 1.f;
        Vec3 o{std::cos(angle) * n.shake.strength.x * fade,
               std::sin(angle) * n.shake.strength.y * fade, depth * n.shake.strength.z * fade};
        if (n.shake.snapping) o = {std::round(o.x), std::round(o.y), std::round(o.z)};
        return o;
    };
    return Vec3::Lerp(waypoint(k), waypoint(k + 1), u);
}

void TweenManager::Finish(Node& n, bool done) {
    if (n.hasOnUpdate && n.onUpdate) {
        Call(n.onUpdate);
        // If OnUpdate killed the tween, it must not be reported complete as well.
        if (n.state != State::Active) return;
    }
    if (done && !n.complete) {
        // Set before the call, so that a Kill(true) from within OnComplete returns at once and
        // later renders at the end do not report it again.
        n.complete = true;
        Call(n.onComplete);
    }
}

void TweenManager::Call(TweenCallback& slot) {
    if (!slot) return;
    // Called from a local so that the callback may replace itself while it runs.
    TweenCallback fn;
    // The slot is empty during the call, which shows afterwards whether the callback put a new one
    // there, and the running function is not destroyed by that.
    fn.swap(slot);
    try {
        fn();
    } catch (const std::exception& e) {
        _log.Write(LogType::Exception, std::string("Tween callback threw: ") + e.what());
    } catch (...) {
        _log.Write(LogType::Exception, "Tween callback threw an unknown exception");
    }
    // An untouched slot gets its callback back for the next call; one filled meanwhile keeps the
    // new callback.
    if (!slot) slot.swap(fn);
}

}  // namespace engine

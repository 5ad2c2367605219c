#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ease.h"
#include "engine/InlineFunction.h"
#include "engine/Math.h"

namespace engine {

class IAlpha;
struct Life;
class LogSink;
class Object;
class Random;
class Time;
class Transform;
class TweenManager;

enum class LoopType : std::uint8_t { Restart = 0, Yoyo = 1 };

// Callbacks, getters and setters of tweens are kept in the tween's slot: tweens are
// started mid-battle (a hop, the chest's flight), and a std::function would put most
// of their captures on the heap.
using TweenCallback = InlineFunction<void(), 48>;
template <class T>
using TweenGetter = InlineFunction<T(), 48>;
template <class T>
using TweenSetter = InlineFunction<void(T), 48>;

// How a positional shake moves. The path turns `vibrato` times a second, each
// turn heading roughly back the way it came, strayed by up to `randomness` degrees.
struct ShakeDef {
    Vec3 strength{1, 1, 0};  // largest offset along each axis
    float vibrato = 10;      // turns per second
    float randomness = 90;   // 0..180 degrees
    bool fadeOut = true;     // the offsets shrink to nothing by the end
    bool snapping = false;   // offsets are rounded to whole units
};

// Names one tween without owning it. A handle whose tween has finished, was killed
// or lost its target reads as inactive, and controls through it do nothing, even
// after the manager has reused the tween's slot. Setters return the handle so that
// calls chain: tweens.Move(t, to, 1).SetEase(Ease::Linear).OnComplete(done).
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;
    // Active, not paused, and not inside a paused sequence.
    bool IsPlaying() const;
    // Seconds played, delay included.
    float Elapsed() const;
    // Delay plus every loop; infinite with endless loops.
    float Duration() const;

    // Timing and start values can change only until the tween first plays.
    TweenHandle SetDelay(float seconds) const;
    // loops: how many times to play, -1 for ever. Yoyo plays every other loop backwards.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The end value counts from the start value instead of being absolute.
    TweenHandle SetRelative(bool relative = true) const;
    TweenHandle From(float value) const;
    TweenHandle From(Vec3 value) const;
    TweenHandle From(Color value) const;

    // The default is OutQuad (Linear for shakes). A sequence has no ease of its own:
    // its parts keep theirs.
    TweenHandle SetEase(Ease ease) const;
    // Plays on unscaled time: runs on while the game is slowed or stopped.
    TweenHandle SetUpdate(bool unscaled) const;
    // Binds the tween to an engine object: it ends quietly when the object dies,
    // and KillTarget and its kin find it by that object.
    TweenHandle SetTarget(const Object* target) const;
    TweenHandle OnComplete(TweenCallback callback) const;
    // Called after every frame that changed the value.
    TweenHandle OnUpdate(TweenCallback callback) const;

    // Controls. A tween inside a sequence is driven by its sequence and refuses them.
    void Pause() const;
    void Play() const;
    // Ends the tween; with `complete` it first jumps to its end (the end of the
    // current loop for endless loops) and calls OnComplete.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }

    // Sequences only, and only until the sequence first plays. A part must be a
    // fresh tween that has not played and is in no other sequence.
    TweenHandle Append(TweenHandle tween) const;
    // Starts with the tween added before it.
    TweenHandle Join(TweenHandle tween) const;
    TweenHandle Insert(float atSeconds, TweenHandle tween) const;
    TweenHandle AppendInterval(float seconds) const;
    // Callbacks fire when the sequence passes them playing forwards.
    TweenHandle AppendCallback(TweenCallback callback) const;
    TweenHandle InsertCallback(float atSeconds, TweenCallback callback) const;

    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenManager;
    template <class F>
    TweenHandle Edit(F&& edit) const;
    TweenHandle(std::uint32_t index, std::uint32_t generation)
        : _index(index), _generation(generation) {}
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;  // 0 never names a tween
};

// Names one walk (TweenManager::Walk) without owning it. A walk that has arrived,
// was killed or lost its object reads as inactive, even after its slot is reused.
class WalkHandle {
public:
    WalkHandle() = default;

    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    void Pause() const;
    void Play() const;
    // Ends the walk where it is.
    void Kill() const;

    bool operator==(const WalkHandle&) const = default;

private:
    friend class TweenManager;
    WalkHandle(std::uint32_t index, std::uint32_t generation)
        : _index(index), _generation(generation) {}
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;  // 0 never names a walk
};

// Runs every tween of the game: moves, scales, fades, value changes, shakes and
// sequences of them. Owned by the engine and advanced once per frame after the
// update-phase routines; a tween is first advanced in the frame after it was made
// and reads its start value then. Tween slots are pooled and reused, so a running
// tween costs no allocation per frame. Main thread only.
class TweenManager {
public:
    TweenManager(Time& time, Random& random, LogSink& log);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Transform tweens are bound to the transform's game object.
    TweenHandle Move(Transform& target, Vec3 to, float duration);
    TweenHandle MoveLocal(Transform& target, Vec3 to, float duration);
    TweenHandle Scale(Transform& target, Vec3 to, float duration);
    TweenHandle Scale(Transform& target, float to, float duration) {
        return Scale(target, Vec3{to, to, to}, duration);
    }
    // Alpha stays within [0, 1] whatever the ease does.
    TweenHandle Fade(IAlpha& target, float to, float duration);
    TweenHandle Fade(TweenGetter<float> getter, TweenSetter<float> setter, float to,
                     float duration);
    // Value changes through a getter and a setter; bind them with SetTarget when
    // they reach into an object that may die first.
    TweenHandle To(TweenGetter<float> getter, TweenSetter<float> setter, float to, float duration);
    TweenHandle To(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 to, float duration);
    TweenHandle To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color to, float duration);
    // Shakes the local position around where it is when the shake starts and puts
    // it back there at the end. Linear unless eased otherwise.
    TweenHandle Shake(Transform& target, float duration, const ShakeDef& def = {});
    // An empty sequence, to be filled before it first plays.
    TweenHandle Sequence();
    // The world position to `to` in `duration` seconds of game time at constant speed:
    // what Move(target, to, duration).SetEase(Ease::Linear) does, to the bit, from the
    // same start and on the same frames, but kept in a compact list of its own that
    // each Update walks after the tweens, since thousands of troops walk at once. It
    // has no ease, loops, callbacks or sequence, and no *Target call finds it.
    WalkHandle Walk(Transform& target, Vec3 to, float duration);

    // Controls of the tweens bound to `target` (not those inside sequences).
    // Each returns how many tweens it touched.
    int KillTarget(const Object* target, bool complete = false);
    int PauseTarget(const Object* target);
    int PlayTarget(const Object* target);
    int KillAll(bool complete = false);

    // Running tweens that are not inside a sequence, walks left out.
    std::size_t ActiveCount() const;
    std::size_t ActiveWalkCount() const { return _walks.size() - _freeWalks.size(); }
    // Slots made so far, in use or free.
    std::size_t PoolSize() const { return _count; }
    // Room for this many tweens at once, made now so that starting them later allocates
    // nothing (a level does this at load for its troops' walks).
    void Reserve(std::size_t tweens);

    // One frame; the engine calls it.
    void Update();

private:
    friend class TweenHandle;
    friend class WalkHandle;
    enum class Kind : std::uint8_t;
    struct Node;
    struct Item;

public:
    // Up to four channels of a tweened value (float, Vec3 or Color).
    struct Value4 {
        float v[4] = {0, 0, 0, 0};
    };

private:
    Node& At(std::uint32_t index) const;
    Node* FindActive(const TweenHandle& handle) const;
    TweenHandle HandleOf(std::uint32_t index) const;
    std::uint32_t Allocate(Kind kind, float duration);
    TweenHandle MakeTransformTween(Kind kind, Transform& target, Vec3 to, float duration);
    // A getter or setter of Value4 holds the caller's own, so it has room for one.
    using ValueGet = InlineFunction<Value4(), sizeof(TweenGetter<float>) + 16>;
    using ValueSet = InlineFunction<void(const Value4&), sizeof(TweenSetter<float>) + 16>;
    TweenHandle MakeValueTween(ValueGet get, ValueSet set, Value4 to, std::uint8_t channels,
                               float duration, bool clampAlpha);
    void Free(std::uint32_t index);
    // The tweens bound to one object, by the object, in a table with open addressing.
    struct Chain {
        const Object* key = nullptr;
        std::uint32_t head = 0xFFFFFFFFu, tail = 0xFFFFFFFFu;
    };
    Chain* FindChain(const Object* key);
    Chain& ChainOf(const Object* key);
    void DropChain(Chain& chain);
    // Sets the tween's target key and moves it to that key's chain.
    void Bind(std::uint32_t index, const Object* key);
    // The tween after `index` in the chain of `target`, made after `serial`.
    std::uint32_t NextOfTarget(std::uint32_t index, const Object* target, std::uint64_t serial);
    // Ends a tween: its slot is freed at the next prune.
    void Retire(std::uint32_t index);
    // Marks the slot for the next prune to look at.
    void Leave(std::uint32_t index);
    void Prune();

    void Run(std::uint32_t index, double playhead);
    void Render(std::uint32_t index, double playhead);
    void RenderValue(std::uint32_t index, double playhead);
    void RenderSequence(std::uint32_t index, double playhead);
    void SweepTo(std::uint32_t index, double to, bool fire);
    void SweepSegment(std::uint32_t index, double to, bool fire);
    void Rewind(std::uint32_t index);
    void Begin(Node& node);
    void Apply(Node& node, float eased);
    void Finish(Node& node, bool done);
    void CompleteNow(std::uint32_t index);
    void Kill(std::uint32_t index, bool complete);
    void Call(TweenCallback& callback);
    bool TargetDead(const Node& node) const;
    bool Editable(const Node& node, const char* what, bool timing) const;
    bool Controllable(const Node& node, const char* what) const;
    Node* SequenceToFill(const TweenHandle& handle, const char* what) const;
    void AddPart(Node& sequence, std::uint32_t sequenceIndex, const TweenHandle& part, double start,
                 const char* what);
    void AddCallback(Node& sequence, double start, TweenCallback callback);
    void Warn(const std::string& text) const;
    static Vec3 ShakeOffset(const Node& node, float progress);
    void GrowChains(std::size_t size);

    // One walk; `transform` is null while the slot is free. The fields each frame
    // reads sit together, so that the list is read straight through.
    struct WalkSlot {
        Transform* transform = nullptr;
        const Life* life = nullptr;  // the walking object's, held in _walkLives
        double position = 0;         // seconds played; the start is read when it leaves 0
        double duration = 0;
        std::int64_t createdFrame = 0;
        Vec3 from, to;
        std::uint32_t generation = 1;
        bool paused = false;
    };
    WalkSlot* FindWalk(const WalkHandle& handle);
    void FreeWalk(std::uint32_t index);
    void UpdateWalks(std::int64_t frame, double dt);

    Time& _time;
    Random& _random;
    LogSink& _log;
    std::vector<WalkSlot> _walks;
    std::vector<std::shared_ptr<const Life>> _walkLives;  // by slot; empty while free
    std::vector<std::uint32_t> _freeWalks;
    // Fixed-size chunks keep a node where it is while callbacks create more.
    std::vector<std::unique_ptr<Node[]>> _chunks;
    std::uint32_t _count = 0;
    std::vector<std::uint32_t> _free;    // capacity kept at the pool size
    std::vector<std::uint32_t> _active;  // outermost tweens in creation order
    // Slots that ended or joined a sequence since the last prune, each once, and a
    // flag for each slot of the pool telling whether it is among them.
    std::vector<std::uint32_t> _retired;
    std::vector<std::uint8_t> _leaving;
    std::vector<Chain> _chains;  // a power of two long, at most half full
    // Emptied part lists of sequences that ended, with their room, for the next ones.
    std::vector<std::vector<Item>> _spareItems;
    static constexpr std::size_t SequenceParts = 8;
    std::size_t _chainCount = 0;
    std::uint64_t _serial = 0;  // of the tween made last
    int _running = 0;           // tweens being rendered right now
    bool _updating = false;
};

}  // namespace engine

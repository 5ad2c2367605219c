/*
 * Keeps one line's ends, its drawn segment and its broken state, and supplies the memory such
 * lines live in. LineSystem calls Create when it lists a line and Delete when it breaks one, and
 * these tell the begin building. Each refresh goes through ShowFullLine or ShowHalfLine to
 * SetDrawn, whose stored segment is also what a swipe is tested against. The pool's allocator puts
 * a line and its reference counts in one block and takes that block back when both are done with.
 */
#include "battle/LineModel.h"

#include "battle/GameFightActor.h"
#include "battle/LineRender.h"
#include "engine/GameObject.h"

struct LineModelPool::Blocks {
    std::size_t size = 0;  // of a line with its counts, known at the first line
    std::size_t made = 0;
    std::vector<void*> free;
    ~Blocks() {
        for (void* p : free) ::operator delete(p);
    }
};

template <class T>
struct LineModelPool::Allocator {
    using value_type = T;
    // Each allocator copy shares ownership, and a line's counts hold one, so Blocks outlives the
    // pool object while any line remains.
    std::shared_ptr<Blocks> blocks;
    explicit Allocator(std::shared_ptr<Blocks> b) : blocks(std::move(b)) {}
    template <class U>
    Allocator(const Allocator<U>& other) : blocks(other.blocks) {}
    T* allocate(std::size_t n) {
        if (n != 1 || alignof(T) > alignof(std::max_align_t))
            return static_cast<T*>(::operator new(n * sizeof(T)));
        if (blocks->size == 0) blocks->size = sizeof(T);
        // Only blocks of the first size seen are pooled; other sizes go straight to the heap. The
        // test in deallocate must match this, or a block of the wrong size would enter the free
        // list.
        if (blocks->size != sizeof(T)) return static_cast<T*>(::operator new(sizeof(T)));
        if (!blocks->free.empty()) {
            void* p = blocks->free.back();
            blocks->free.pop_back();
            return static_cast<T*>(p);
        }
        ++blocks->made;
        blocks->free.reserve(blocks->made);  // so that giving it back never allocates
        return static_cast<T*>(::operator new(sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1 && blocks->size == sizeof(T) && alignof(T) <= alignof(std::max_align_t)) {
            blocks->free.push_back(p);
        } else {
            ::operator delete(p);
        }
    }
    template <class U>
    bool operator==(const Allocator<U>& other) const {
        return blocks == other.blocks;
    }
};

LineModelPool::LineModelPool() : _blocks(std::make_shared<Blocks>()) {}

LineModelPtr LineModelPool::Make(GameFightActor* begin, GameActor* end) {
    return std::allocate_shared<LineModel>(Allocator<LineModel>(_blocks), begin, end);
}

void LineModelPool::Reserve(std::size_t lines) {
    if (_blocks->free.size() >= lines) return;
    // Holding the lines together forces distinct blocks. With 3 free and 5 wanted, Make uses up
    // the 3 and allocates 2; when warm goes, all 5 are free.
    std::vector<LineModelPtr> warm;
    warm.reserve(lines);
    while (_blocks->free.size() + warm.size() < lines) warm.push_back(Make(nullptr, nullptr));
}

std::size_t LineModelPool::Kept() const {
    return _blocks->free.size();
}

void LineModel::Create() {
    // shared_from_this needs the line to be held by a shared_ptr already, as those from Make are.
    if (beginGameActor) beginGameActor->AddLine(shared_from_this());
}

void LineModel::Delete() {
    // Set first, so whatever RemoveLine runs already sees the line as broken.
    _broken = true;
    if (beginGameActor) beginGameActor->RemoveLine(this);
    if (auto* r = lineRender.Get()) r->Delete();
    // The drawing may soon serve another line, so this model must let go of it.
    lineRender.Reset();
}

void LineModel::RefreshLine() {
    LineRender* r = lineRender.Get();
    if (!r || !beginGameActor) return;
    switch (beginGameActor->Owner()) {
        case ActorGroupType::Player:
            r->SetMaterial(LineMaterialType::Player);
            break;
        case ActorGroupType::AI_A:
            r->SetMaterial(LineMaterialType::AI_A);
            break;
        case ActorGroupType::AI_B:
            r->SetMaterial(LineMaterialType::AI_B);
            break;
        case ActorGroupType::AI_C:
            r->SetMaterial(LineMaterialType::AI_C);
            break;
        // An unowned begin building leaves the material as it was.
        case ActorGroupType::None:
            break;
    }
}

void LineModel::SetDrawn(engine::Vec3 b, engine::Vec3 e, bool half) {
    // Lines are refreshed every frame but seldom change.
    if (_drawnOnce && b == _drawnBegin && e == _drawnEnd && half == _half) return;
    _drawnOnce = true;
    _drawnBegin = b;
    _drawnEnd = e;
    _half = half;
    // The segment is stored above even when there is no drawing, so such a line can still be cut.
    if (auto* r = lineRender.Get()) r->SetPositions(b, e);
}

void LineModel::ShowFullLine() {
    if (!beginGameActor || !endGameActor) return;
    engine::Vec3 b = beginGameActor->transform().Position(),
                 e = endGameActor->transform().Position();
    b.z = e.z = 0;
    SetDrawn(b, e, false);
}

// From (0,0) to (4,2) this draws up to (2,1), where the opposite line's half ends too.
void LineModel::ShowHalfLine() {
    if (!beginGameActor || !endGameActor) return;
    engine::Vec3 b = beginGameActor->transform().Position(),
                 e = endGameActor->transform().Position();
    b.z = e.z = 0;
    SetDrawn(b, (b + e) * 0.5f, true);
}

// Direction counts: A to B and B to A are different lines.
bool LineModel::IsSameLine(const LineModel& other) const {
    return beginGameActor == other.beginGameActor && endGameActor == other.endGameActor;
}

bool LineModel::IsOppositeLine(const LineModel& other) const {
    return static_cast<const GameActor*>(other.beginGameActor) == endGameActor &&
           other.endGameActor == static_cast<const GameActor*>(beginGameActor);
}

bool LineModel::IsPointSameGroup() const {
    return beginGameActor && endGameActor && beginGameActor->Owner() == endGameActor->Owner();
}

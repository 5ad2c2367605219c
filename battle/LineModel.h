#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

class GameActor;
class GameFightActor;
class LineRender;

// A standing order from one building to another. Shared: the line system and the
// begin building hold it while it stands; troops on it keep it after it is broken.
class LineModel : public std::enable_shared_from_this<LineModel> {
public:
    LineModel(GameFightActor* begin, GameActor* end) : beginGameActor(begin), endGameActor(end) {}

    GameFightActor* beginGameActor;
    GameActor* endGameActor;
    engine::Weak<LineRender>
        lineRender;  // none for lines laid without the drawing; drawn only by this model

    void Create();
    void Delete();
    void RefreshLine();
    void ShowFullLine();
    void ShowHalfLine();
    bool IsSameLine(const LineModel& other) const;
    bool IsOppositeLine(const LineModel& other) const;
    bool IsPointSameGroup() const;
    bool IsBroken() const { return _broken; }

    // The drawn segment: the whole line, or its first half while drawn as a half line.
    engine::Vec3 DrawnBegin() const { return _drawnBegin; }
    engine::Vec3 DrawnEnd() const { return _drawnEnd; }
    bool IsHalf() const { return _half; }

private:
    void SetDrawn(engine::Vec3 b, engine::Vec3 e, bool half);
    engine::Vec3 _drawnBegin, _drawnEnd;
    bool _half = false;
    bool _drawnOnce = false;
    bool _broken = false;
};

using LineModelPtr = std::shared_ptr<LineModel>;

// Makes lines in memory kept for them: a line's place is reused once nothing holds or
// watches it any more (its last shared and weak reference gone), so a reused line is
// never taken for an old one. The kept memory lives until the last line made here.
class LineModelPool {
public:
    LineModelPool();
    LineModelPtr Make(GameFightActor* begin, GameActor* end);
    // Keeps room for this many lines alive at once.
    void Reserve(std::size_t lines);
    std::size_t Kept() const;

private:
    struct Blocks;
    template <class T>
    struct Allocator;
    std::shared_ptr<Blocks> _blocks;
};

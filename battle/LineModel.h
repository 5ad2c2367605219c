#pragma once
#include <memory>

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

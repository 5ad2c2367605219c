#include "battle/LineModel.h"

#include "battle/GameFightActor.h"
#include "battle/LineRender.h"
#include "engine/GameObject.h"

void LineModel::Create() {
    if (beginGameActor) beginGameActor->AddLine(shared_from_this());
}

void LineModel::Delete() {
    _broken = true;
    if (beginGameActor) beginGameActor->RemoveLine(this);
    if (auto* r = lineRender.Get()) r->Delete();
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
    if (auto* r = lineRender.Get()) r->SetPositions(b, e);
}

void LineModel::ShowFullLine() {
    if (!beginGameActor || !endGameActor) return;
    engine::Vec3 b = beginGameActor->transform().Position(),
                 e = endGameActor->transform().Position();
    b.z = e.z = 0;
    SetDrawn(b, e, false);
}

void LineModel::ShowHalfLine() {
    if (!beginGameActor || !endGameActor) return;
    engine::Vec3 b = beginGameActor->transform().Position(),
                 e = endGameActor->transform().Position();
    b.z = e.z = 0;
    SetDrawn(b, (b + e) * 0.5f, true);
}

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

#include "engine/GameObject.h"
#include "battle/LineSystem.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/LineHelper.h"

int LineSystem::PlayerLineCount() const {
    int n = 0;
    for (auto& l : _allLines) n += l->beginGameActor && l->beginGameActor->Owner() == ActorGroupType::Player;
    return n;
}

bool LineSystem::HasSameLine(const LineModel& newLineModel) const {
    return std::any_of(_allLines.begin(), _allLines.end(), [&](const LineModelPtr& l) { return l->IsSameLine(newLineModel); });
}

void LineSystem::AddLine(const LineModelPtr& newLineModel) {
    if (!newLineModel || HasSameLine(*newLineModel)) return;
    std::vector<LineModelPtr> opposite;
    for (auto& l : _allLines) {
        if (l->IsOppositeLine(*newLineModel) && l->IsPointSameGroup()) opposite.push_back(l);
    }
    for (auto& l : opposite) BreakLine(l);
    _allLines.push_back(newLineModel);
    newLineModel->RefreshLine();
    newLineModel->Create();
    OnLineAdded.Invoke(newLineModel);
    if (newLineModel->beginGameActor && newLineModel->beginGameActor->Owner() == ActorGroupType::Player) {
        OnPlayerLineChanged.Invoke(PlayerLineCount());
    }
    CheckPlayerLineCount();
}

void LineSystem::BreakLine(const LineModelPtr& lineModel) {
    if (!lineModel) return;
    auto keep = lineModel;  // the caller's reference may live in the list we edit
    const bool listed = std::find(_allLines.begin(), _allLines.end(), keep) != _allLines.end();
    keep->Delete();
    std::erase(_allLines, keep);
    if (listed) OnLineBroken.Invoke(keep);
    CheckPlayerLineCount();
}

void LineSystem::BreakLines(std::vector<LineModelPtr> lineModels) {
    for (auto& l : lineModels) BreakLine(l);
}

void LineSystem::BreakAllLines() {
    auto snapshot = _allLines;
    for (auto& l : snapshot) BreakLine(l);
    _allLines.clear();
}

void LineSystem::CheckPlayerLineCount() { OnPlayerLineChanged.Invoke(PlayerLineCount()); }

bool LineSystem::CheckLineViable(engine::Vec3 beginPos, engine::Vec3 endPos) const {
    beginPos.z = 0;
    endPos.z = 0;
    engine::Vec3 hit;
    const float loX = std::min(beginPos.x, endPos.x), hiX = std::max(beginPos.x, endPos.x);
    const float loY = std::min(beginPos.y, endPos.y), hiY = std::max(beginPos.y, endPos.y);
    for (GameActor* actor : App::Instance().GetSystem<ActorSystem>().NowLevelActors()) {
        if (!actor->gameObject().activeInHierarchy()) continue;
        auto pts = actor->GetRadiusPoints();
        // The crossing test fails for bars whose box misses the segment's box; most
        // actors of a level are rejected here before any vector arithmetic.
        const float crossLoX = std::min({pts[0].x, pts[1].x, pts[2].x}), crossHiX = std::max({pts[0].x, pts[1].x, pts[2].x});
        const float crossLoY = std::min({pts[0].y, pts[2].y, pts[3].y}), crossHiY = std::max({pts[0].y, pts[2].y, pts[3].y});
        if (hiX < crossLoX || crossHiX < loX || hiY < crossLoY || crossHiY < loY) continue;
        for (auto& p : pts) p.z = 0;
        if (LineHelper::TryGetIntersectPoint(beginPos, endPos, pts[0], pts[1], hit)) return false;
        if (LineHelper::TryGetIntersectPoint(beginPos, endPos, pts[2], pts[3], hit)) return false;
    }
    return true;
}

void LineSystem::CheckLineCrossAndBreak(engine::Vec3 beginPos, engine::Vec3 endPos) {
    std::vector<LineModelPtr> cut;
    engine::Vec3 hit;
    for (auto& l : _allLines) {
        if (!l->beginGameActor || l->beginGameActor->Owner() != ActorGroupType::Player) continue;
        if (LineHelper::TryGetIntersectPoint(beginPos, endPos, l->DrawnBegin(), l->DrawnEnd(), hit)) cut.push_back(l);
    }
    BreakLines(std::move(cut));
}

void LineSystem::CheckAndRefreshLine() {
    // Runs every frame: a sorted list of ends finds each line's opposite in log time.
    _ends.clear();
    for (auto& l : _allLines) _ends.emplace_back(l->beginGameActor, l->endGameActor);
    std::sort(_ends.begin(), _ends.end());
    for (auto& l : _allLines) {
        const std::pair<const GameActor*, const GameActor*> opposite{l->endGameActor, l->beginGameActor};
        if (std::binary_search(_ends.begin(), _ends.end(), opposite)) {
            l->ShowHalfLine();
        } else {
            l->ShowFullLine();
        }
    }
}

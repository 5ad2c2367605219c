#include "battle/LineSystem.h"
#include "engine/GameObject.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/LineHelper.h"

int LineSystem::PlayerLineCount() const {
    int n = 0;
    for (auto& l : _allLines)
        n += l->beginGameActor && l->beginGameActor->Owner() == ActorGroupType::Player;
    return n;
}

bool LineSystem::HasSameLine(const LineModel& newLineModel) const {
    return std::any_of(_allLines.begin(), _allLines.end(),
                       [&](const LineModelPtr& l) { return l->IsSameLine(newLineModel); });
}

std::vector<LineModelPtr>& LineSystem::TakeBatch() {
    if (_batchDepth == _batches.size()) _batches.emplace_back();
    std::vector<LineModelPtr>& batch = _batches[_batchDepth++];
    batch.clear();
    return batch;
}

void LineSystem::BreakBatch() {
    // Indexed: a nested break may add a batch and move the others.
    const std::size_t depth = _batchDepth - 1;
    for (std::size_t i = 0; i < _batches[depth].size(); ++i) BreakLine(_batches[depth][i]);
    _batches[depth].clear();
    --_batchDepth;
}

void LineSystem::Reserve(std::size_t lines) {
    _allLines.reserve(lines);
    _ends.reserve(lines);
    _halves.reserve(lines);
    while (_batches.size() < 4) _batches.emplace_back();
    for (auto& b : _batches) b.reserve(lines);
}

void LineSystem::AddLine(const LineModelPtr& newLineModel) {
    if (!newLineModel || HasSameLine(*newLineModel)) return;
    std::vector<LineModelPtr>& opposite = TakeBatch();
    for (auto& l : _allLines) {
        if (l->IsOppositeLine(*newLineModel) && l->IsPointSameGroup()) opposite.push_back(l);
    }
    BreakBatch();
    _allLines.push_back(newLineModel);
    ++_linesChanged;
    newLineModel->RefreshLine();
    newLineModel->Create();
    OnLineAdded.Invoke(newLineModel);
    CheckPlayerLineCount();
}

void LineSystem::BreakLine(const LineModelPtr& lineModel) {
    if (!lineModel) return;
    auto keep = lineModel;  // the caller's reference may live in the list we edit
    const bool listed = std::find(_allLines.begin(), _allLines.end(), keep) != _allLines.end();
    keep->Delete();
    std::erase(_allLines, keep);
    ++_linesChanged;
    if (listed) OnLineBroken.Invoke(keep);
    CheckPlayerLineCount();
}

void LineSystem::BreakLines(const std::vector<LineModelPtr>& lineModels) {
    std::vector<LineModelPtr>& batch = TakeBatch();
    batch.assign(lineModels.begin(), lineModels.end());
    BreakBatch();
}

void LineSystem::BreakAllLines() {
    auto snapshot = _allLines;
    for (auto& l : snapshot) BreakLine(l);
    _allLines.clear();
    ++_linesChanged;
}

void LineSystem::CheckPlayerLineCount() {
    OnPlayerLineChanged.Invoke(PlayerLineCount());
}

LineBlockers::Cross LineBlockers::CrossOf(const GameActor& actor) {
    auto pts = actor.GetRadiusPoints();
    for (auto& p : pts) p.z = 0;
    Cross c{pts[0], pts[1], pts[2], pts[3], 0, 0, 0, 0, 0};
    c.loX = std::min({pts[0].x, pts[1].x, pts[2].x});
    c.hiX = std::max({pts[0].x, pts[1].x, pts[2].x});
    c.loY = std::min({pts[0].y, pts[2].y, pts[3].y});
    c.hiY = std::max({pts[0].y, pts[2].y, pts[3].y});
    return c;
}

namespace {
// Which side of the line through a and b the point p lies on, computed exactly as
// the crossing test does (the z of (b - a) x (p - a) for points at z = 0).
float Side(engine::Vec3 a, engine::Vec3 ab, engine::Vec3 p) {
    const engine::Vec3 ap = p - a;
    return ab.x * ap.y - ab.y * ap.x;
}
}  // namespace

// beginPos and endPos at z = 0.
bool LineBlockers::Blocks(const Cross& c, engine::Vec3 beginPos, engine::Vec3 endPos) {
    // The crossing test fails for bars whose box misses the segment's box; most
    // actors of a level are rejected here before any vector arithmetic.
    if (std::max(beginPos.x, endPos.x) < c.loX || c.hiX < std::min(beginPos.x, endPos.x) ||
        std::max(beginPos.y, endPos.y) < c.loY || c.hiY < std::min(beginPos.y, endPos.y))
        return false;
    // It also fails for a bar whose ends are not strictly on opposite sides of the
    // segment's line; that much is cheap to ask first.
    const engine::Vec3 ab = endPos - beginPos;
    engine::Vec3 hit;
    if (Side(beginPos, ab, c.h0) * Side(beginPos, ab, c.h1) < 0 &&
        LineHelper::TryGetIntersectPoint(beginPos, endPos, c.h0, c.h1, hit))
        return true;
    return Side(beginPos, ab, c.v0) * Side(beginPos, ab, c.v1) < 0 &&
           LineHelper::TryGetIntersectPoint(beginPos, endPos, c.v0, c.v1, hit);
}

void LineBlockers::Take(const std::vector<GameActor*>& actors, engine::Vec3 origin) {
    _crosses.clear();
    for (GameActor* actor : actors) {
        if (!actor->gameObject().activeInHierarchy()) continue;
        Cross c = CrossOf(*actor);
        const float dx = c.h0.x + (c.h1.x - c.h0.x) * 0.5f - origin.x, dy = c.h0.y - origin.y;
        c.order = dx * dx + dy * dy;
        _crosses.push_back(c);
    }
    std::sort(_crosses.begin(), _crosses.end(),
              [](const Cross& a, const Cross& b) { return a.order < b.order; });
    _lastBlocker = 0;
}

bool LineBlockers::Viable(engine::Vec3 beginPos, engine::Vec3 endPos) const {
    beginPos.z = 0;
    endPos.z = 0;
    const std::size_t last = _lastBlocker;
    if (last < _crosses.size() && Blocks(_crosses[last], beginPos, endPos)) return false;
    for (std::size_t i = 0; i < _crosses.size(); ++i) {
        if (i == last || !Blocks(_crosses[i], beginPos, endPos)) continue;
        _lastBlocker = i;
        return false;
    }
    return true;
}

bool LineSystem::CheckLineViable(engine::Vec3 beginPos, engine::Vec3 endPos) const {
    beginPos.z = 0;
    endPos.z = 0;
    for (GameActor* actor : App::Instance().GetSystem<ActorSystem>().NowLevelActors()) {
        if (actor->gameObject().activeInHierarchy() &&
            LineBlockers::Blocks(LineBlockers::CrossOf(*actor), beginPos, endPos))
            return false;
    }
    return true;
}

void LineSystem::CheckLineCrossAndBreak(engine::Vec3 beginPos, engine::Vec3 endPos) {
    std::vector<LineModelPtr>& cut = TakeBatch();
    engine::Vec3 hit;
    for (auto& l : _allLines) {
        if (!l->beginGameActor || l->beginGameActor->Owner() != ActorGroupType::Player) continue;
        if (LineHelper::TryGetIntersectPoint(beginPos, endPos, l->DrawnBegin(), l->DrawnEnd(), hit))
            cut.push_back(l);
    }
    BreakBatch();
}

void LineSystem::CheckAndRefreshLine() {
    // Runs every frame, while lines are laid or broken a few times a second: a sorted
    // list of ends finds each line's opposite in log time after each change.
    if (_halvesAt != _linesChanged || _halves.size() != _allLines.size()) {
        _halvesAt = _linesChanged;
        _ends.clear();
        for (auto& l : _allLines) _ends.emplace_back(l->beginGameActor, l->endGameActor);
        std::sort(_ends.begin(), _ends.end());
        _halves.clear();
        for (auto& l : _allLines) {
            const std::pair<const GameActor*, const GameActor*> opposite{l->endGameActor,
                                                                         l->beginGameActor};
            _halves.push_back(std::binary_search(_ends.begin(), _ends.end(), opposite));
        }
    }
    // Buildings may move (the editor drags them): the drawn ends are refreshed each time.
    for (std::size_t i = 0; i < _allLines.size(); ++i) {
        if (_halves[i]) {
            _allLines[i]->ShowHalfLine();
        } else {
            _allLines[i]->ShowFullLine();
        }
    }
}

void LineSystem::ForgetActor(const GameActor* actor) {
    std::vector<LineModelPtr>& gone = TakeBatch();
    for (auto& l : _allLines) {
        if (static_cast<const GameActor*>(l->beginGameActor) == actor || l->endGameActor == actor)
            gone.push_back(l);
    }
    BreakBatch();
}

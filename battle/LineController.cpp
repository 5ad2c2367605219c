/*
 * Turns two gestures, seen through pointer callbacks and the per-frame Update, into requests to
 * LineSystem, which decides what may be laid or cut. A drag lives in tempLineGameActors and a
 * swipe in mouseBeginPoint; Update cuts only while the drag list is empty, so one frame never
 * serves both. A laid line pairs a model from _models with a drawing from _spareLines, and the
 * drawing returns through RecycleLine when the line breaks. Init comes before play, since it hooks
 * the actors' pointer events and fills both stores.
 */
#include "battle/LineController.h"

#include <algorithm>

#include "app/App.h"
#include "battle/ActorLevelPoint.h"
#include "battle/GameFightActor.h"
#include "battle/LevelPlane.h"
#include "battle/LineRender.h"
#include "battle/LineSystem.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "framework/GameFeedback.h"
#include "framework/Log.h"

namespace {
engine::Vec3 Flat(const GameActor* a) {
    engine::Vec3 p = a->transform().Position();
    p.z = 0;
    return p;
}
}  // namespace

// Barriers and actors without data get no pointer actions here, so a drag can neither begin nor
// end on them.
void LineController::Init(const std::vector<GameActor*>& allGameActors) {
    Reset();
    for (GameActor* a : allGameActors) {
        if (!a->ownActorData || a->ownActorData->IsBarrier()) continue;
        a->AddPointerAction([this](GameActor* g) { OnGameActorPointerDown(g); },
                            [this](GameActor* g) { OnGameActorPointerUp(g); },
                            [this](GameActor* g) { OnGameActorPointerEnter(g); },
                            [this](GameActor* g) { OnGameActorPointerExit(g); });
    }
    if (levelPlane) levelPlane->OnPointerDownAction = [this] { OnLevelPanelPointerDown(); };
    // A drawing for every line the fighting buildings may lay at once, made before the
    // battle runs.
    std::size_t most = 0;
    for (GameActor* a : allGameActors) {
        if (a->ownActorData && a->ownActorData->HasPoint()) most += ActorData::MaxPointCount;
    }
    App::Instance().GetSystem<LineSystem>().Reserve(most);
    // Broken lines stay with the troops still walking them for a while.
    _models.Reserve(2 * most);
    if (!lineRender) return;
    std::size_t spare = 0;
    // Counts only handles whose drawing still exists; dead ones stay in the list until
    // CreateLineObj pops them. With 2 live spares and a need of 6, four more are made.
    for (const auto& s : _spareLines) spare += s.Get() != nullptr;
    _spareLines.reserve(std::max(_spareLines.size(), most));
    for (; spare < most; ++spare) _spareLines.push_back(engine::MakeWeak(MakeLineObj()));
}

LineRender* LineController::MakeLineObj() {
    auto& world = engine::Engine::Get().world();
    engine::GameObject* obj = world.CreateGameObject("Line", lineRoot, false);
    auto* lr = obj->AddComponent<engine::LineRenderer>();
    if (const engine::LineRenderer* proto = lineRender->lineRenderer) {
        lr->SetSortingOrder(proto->SortingOrder());
        lr->SetWidths(proto->StartWidth(), proto->EndWidth());
    }
    auto* render = obj->AddComponent<LineRender>();
    render->lineRenderer = lr;
    lr->SetPositions({}, {});  // its two ends' room, before the battle needs it
    lr->Clear();
    render->lineMaterialDatas = lineRender->lineMaterialDatas;
    // Lets LineRender::Delete hand this drawing to RecycleLine instead of destroying its object.
    render->recycled = true;
    return render;
}

void LineController::Reset() {
    RefreshMouseTrailRenderer(false, {});
    tempLineGameActors.clear();
    // A drag holds its begin building and the one under the finger; room before play.
    tempLineGameActors.reserve(2);
    if (lineRender) lineRender->Clear();
}

// With neither an own nor a main camera, the screen position is returned unconverted. The z is 0,
// as in Flat, so that both can be ends of one segment.
engine::Vec3 LineController::GetNowMousePos() const {
    auto& eng = engine::Engine::Get();
    const engine::Vec2 screen = eng.input().mousePosition();
    const engine::Camera* cam = camera ? camera : engine::Camera::Main();
    const engine::Vec2 world = cam ? cam->ScreenToWorld(screen, eng.screen()) : screen;
    return {world.x, world.y, 0};
}

// The first press keeps the drag until release; later presses are ignored. The building's owner is
// not tested here but in HandleMouseButtonUp, because it can change during the drag.
void LineController::OnGameActorPointerDown(GameActor* actor) {
    if (!tempLineGameActors.empty()) return;
    auto* fight = dynamic_cast<GameFightActor*>(actor);
    if (!fight) return;
    if (fight->GetRemainCreateLineCount() <= 0) {
        // The player's own building says why nothing follows the finger.
        if (fight->Owner() == ActorGroupType::Player && fight->actorLevelPoint)
            fight->actorLevelPoint->CueNoFreeLine();
        return;
    }
    tempLineGameActors.push_back(actor);
    GameFeedback::Raise(FeedbackCue::LineTake);
}

// With A held and B under the finger, entering C turns [A, B] into [A, C]. Entering A again
// changes nothing, so a drag never pairs a building with itself.
void LineController::OnGameActorPointerEnter(GameActor* actor) {
    if (tempLineGameActors.size() == 2) {
        if (actor != tempLineGameActors[0] && actor != tempLineGameActors[1])
            tempLineGameActors[1] = actor;
    } else if (tempLineGameActors.size() == 1) {
        if (actor != tempLineGameActors[0]) tempLineGameActors.push_back(actor);
    }
}

void LineController::OnGameActorPointerExit(GameActor* actor) {
    // The target is compared because C may be entered before B is left: the list is then [A, C],
    // and B's exit must not drop C.
    if (tempLineGameActors.size() == 2 && tempLineGameActors[1] == actor)
        tempLineGameActors.pop_back();
}

void LineController::OnGameActorPointerUp(GameActor*) {
    HandleMouseButtonUp();
}

void LineController::OnLevelPanelPointerDown() {
    Tessel::Log::Info("OnLevelPanelPointerDown......");
    mouseBeginPoint = GetNowMousePos();
}

void LineController::HandleMouseButtonUp() {
    // The begin building may have been captured while the finger was down: only a
    // building the player still owns lays the player's line.
    if (tempLineGameActors.size() == 2 &&
        tempLineGameActors[0]->Owner() == ActorGroupType::Player &&
        App::Instance().GetSystem<LineSystem>().CheckLineViable(Flat(tempLineGameActors[0]),
                                                                Flat(tempLineGameActors[1]))) {
        CreateLineObj(tempLineGameActors);
        GameFeedback::Raise(FeedbackCue::LineCreate);
    }
    // Cleared whether or not a line was laid, since OnGameActorPointerDown refuses a new drag
    // while the list holds anything.
    tempLineGameActors.clear();
    if (lineRender) lineRender->Clear();
}

void LineController::CreateLineObj(const std::vector<GameActor*>& actorsInLine) {
    if (actorsInLine.size() != 2) return;
    CreateLineObj(actorsInLine[0], actorsInLine[1]);
}

void LineController::CreateLineObj(GameActor* from, GameActor* to) {
    auto* begin = dynamic_cast<GameFightActor*>(from);
    if (!begin) return;
    auto& lines = App::Instance().GetSystem<LineSystem>();
    // Asked before a drawing is taken: AddLine ignores a duplicate, which would leave the drawing
    // switched on with no listed line to put it away.
    if (lines.HasSameLine(LineModel(begin, to))) return;
    auto model = _models.Make(begin, to);
    if (lineRender) {
        LineRender* render = nullptr;
        // Handles whose drawing has been destroyed are dropped on the way; when none is left
        // alive, a new drawing is made.
        while (!render && !_spareLines.empty()) {
            render = _spareLines.back().Get();
            _spareLines.pop_back();
        }
        if (!render) render = MakeLineObj();
        render->SetPositions(Flat(from), Flat(to));
        render->gameObject().SetActive(true);
        model->lineRender = engine::MakeWeak(render);
    }
    // Comes after the drawing is attached, because AddLine calls RefreshLine, which gives the
    // drawing its owner's material.
    lines.AddLine(model);
}

void LineController::RecycleLine(LineRender& render) {
    render.Clear();
    render.gameObject().SetActive(false);
    _spareLines.push_back(engine::MakeWeak(&render));
}

// Takes plain points rather than actors, so the colour also answers for a drag whose far end is
// still the bare pointer position.
void LineController::RefreshTempLineColor(engine::Vec3 beginPoint, engine::Vec3 endPoint) {
    if (!lineRender) return;
    const bool ok = App::Instance().GetSystem<LineSystem>().CheckLineViable(beginPoint, endPoint);
    lineRender->SetMaterial(ok ? LineMaterialType::Player : LineMaterialType::Invalid);
}

void LineController::RefreshMouseTrailRenderer(bool show, engine::Vec3 pos) {
    if (!mouseTrailRendererObj) return;
    // Switches the object only on a real change, as Update calls this every frame while the button
    // is held.
    if (mouseTrailRendererObj->activeSelf() != show) mouseTrailRendererObj->SetActive(show);
    mouseTrailRendererObj->transform().SetPosition(pos);
}

void LineController::Update() {
    auto& input = engine::Engine::Get().input();
    auto& lines = App::Instance().GetSystem<LineSystem>();
    if (input.GetMouseButtonUp(0)) {
        // The zero vector means that no swipe has begun; without this, the next hold could cut
        // from the old starting point.
        mouseBeginPoint = {0, 0, 0};
        RefreshMouseTrailRenderer(false, {});
    }
    if (input.GetMouseButton(0)) {
        if (tempLineGameActors.empty()) {
            const engine::Vec3 pos = GetNowMousePos();
            const bool started = (mouseBeginPoint - engine::Vec3{}).Length() > 0;
            const engine::Vec3 d = pos - mouseBeginPoint;
            // The squared length is compared, so the least swipe is 1e-5 map units; a finger
            // resting where it went down cuts nothing. The cut runs straight from the swipe's
            // start to the present position, not from last frame's position.
            if (started && d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f) {
                RefreshMouseTrailRenderer(true, pos);
                lines.CheckLineCrossAndBreak(mouseBeginPoint, pos);
            }
        } else {
            RefreshMouseTrailRenderer(false, {});
            const engine::Vec3 begin = Flat(tempLineGameActors[0]);
            const engine::Vec3 end =
                tempLineGameActors.size() == 2 ? Flat(tempLineGameActors[1]) : GetNowMousePos();
            if (tempLineGameActors[0]->Owner() == ActorGroupType::Player) {
                RefreshTempLineColor(begin, end);
            } else if (lineRender) {
                lineRender->SetMaterial(
                    LineMaterialType::Invalid);  // taken under the finger: release lays nothing
            }
            if (lineRender) lineRender->SetPositions(begin, end);
        }
    }
    // Outside the button tests, so laid lines follow their buildings and switch between full and
    // half in frames without input too.
    lines.CheckAndRefreshLine();
}

/*
 * Shows the battle's passing effects on objects borrowed from the pools and hands them back when
 * their time is up. Hits, level-ups and explosions enter one list of returns, which Update sweeps
 * by game time. The two props send their pieces flying for a second, then a delayed job frees
 * them, shakes the camera and calls back. Beside the manager stand the shake itself, the frost
 * look of a building and the pulse an effect plays when it is switched on.
 */
#include "battle/GameEffectManager.h"

#include <algorithm>

#include "battle/ActorData.h"
#include "battle/GameActor.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "framework/GameFeedback.h"
#include "framework/JobUtils.h"
#include "framework/PoolManager.h"

// ---- CameraShake -------------------------------------------------------------------

void CameraShake::Awake() {
    // Read once, so the rig must already stand at its resting place; each shake ends by returning
    // it here.
    if (cameraTran) basicPos = cameraTran->transform().Position();
}

void CameraShake::Shake() {
    if (!cameraTran) return;
    engine::ShakeDef def;
    def.strength = {0.1f, 0.1f, 0};
    def.vibrato = 40;  // turns per second: 20 over the half second
    def.randomness = 40;
    def.snapping = false;
    def.fadeOut = true;
    // The end callback puts the rig exactly on its rest point, whatever offset the last turn left.
    engine::Engine::Get().tweens().Shake(cameraTran->transform(), 0.5f, def).OnComplete([this] {
        ResetCamera();
    });
}

void CameraShake::ResetCamera() {
    if (cameraTran) cameraTran->transform().SetPosition(basicPos);
}

// ---- GameEffectManager -------------------------------------------------------------

void GameEffectManager::OnEnable() {
    if (winEffect) winEffect->SetActive(false);
    // Hits pile up a few a frame for as long as an effect shows; room made before play.
    _pendingFrees.reserve(256);
}

// Returns null if the pools are not up or give no object. Callers cope with that: FreeLater
// ignores null and the prop loops skip the piece.
engine::GameObject* GameEffectManager::CreateEffect(const std::string& effectName,
                                                    engine::Vec3 pos) {
    PoolManager* pools = PoolManager::IsInited() ? PoolManager::Instance() : nullptr;
    engine::GameObject* obj = pools ? pools->CreateObject(effectName) : nullptr;
    if (!obj) return nullptr;
    obj->SetParent(&gameObject());
    obj->transform().SetPosition(pos);
    // Switched on last, so that an OnEnable such as EffectPulse's finds parent and position in
    // place.
    obj->SetActive(true);
    return obj;
}

void GameEffectManager::FreeEffect(engine::GameObject* obj, const std::string& effectName) {
    if (engine::IsNull(obj) || !PoolManager::IsInited()) return;
    PoolManager* pools = PoolManager::Instance();
    // Moved back under its pool's root first, or the idle copy would stay among this manager's
    // children. Without a root it is still returned.
    if (engine::Transform* root = pools->GetRootTransform(effectName))
        obj->SetParent(&root->gameObject());
    pools->FreeObject(effectName, obj);
}

// The name is kept as a bare pointer until the effect is freed, so pass a string that outlives it,
// such as the class constants.
void GameEffectManager::FreeLater(engine::GameObject* obj, const char* effectName, float seconds) {
    if (!obj) return;
    _pendingFrees.push_back(
        {engine::MakeWeak(obj), effectName, engine::Engine::Get().time().time() + seconds});
}

void GameEffectManager::Update() {
    const double now = engine::Engine::Get().time().time();
    if (_winHideAt >= 0 && _winHideAt <= now) {
        _winHideAt = -1;
        if (winEffect) winEffect->SetActive(false);
    }
    // Compacts the list in place: entries not yet due slide to the front in their old order. With
    // three entries and the middle one due, the third moves to slot 1 and the size becomes 2. An
    // entry whose object is gone is simply dropped.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _pendingFrees.size(); ++i) {
        PendingFree& p = _pendingFrees[i];
        if (p.at > now) {
            _pendingFrees[kept++] = p;
        } else if (p.obj) {
            FreeEffect(p.obj.Get(), p.effectName);
        }
    }
    _pendingFrees.resize(kept);
}

void GameEffectManager::ShowWinEffect() {
    if (!winEffect) return;
    winEffect->SetActive(true);
    // A second call while the look is showing extends it: shown at 10 and again at 11, it goes at
    // 13.
    _winHideAt = engine::Engine::Get().time().time() + WinEffectSeconds;
}

void GameEffectManager::ShowLevelUpEffect(engine::Vec3 pos) {
    FreeLater(CreateEffect(LevelUpEffectName, pos), LevelUpEffectName, LevelUpSeconds);
}

void GameEffectManager::ShowChildHitEffect(engine::Vec3 pos) {
    FreeLater(CreateEffect(ChildHitEffectName, pos), ChildHitEffectName, ChildHitSeconds);
}

void GameEffectManager::ReserveTroopEffects(std::size_t hits, std::size_t levelUps) {
    if (!PoolManager::IsInited()) return;
    PoolManager* pools = PoolManager::Instance();
    // The pools are sized before the count below, which reads their object lists and would
    // otherwise miss the new copies.
    pools->ReservePool(ChildHitEffectName, hits, EffectGrowBlock);
    pools->ReservePool(LevelUpEffectName, levelUps, EffectGrowBlock);
    // Every copy of every effect pool may show here at once.
    std::size_t copies = 0;
    for (const char* name : {PropBombFireBallName, PropBombExplosionName, PropFrozenEffectName,
                             ChildHitEffectName, LevelUpEffectName}) {
        if (ObjectRecycler* pool = pools->GetRecycler(name)) copies += pool->GetObjectList().size();
    }
    gameObject().ReserveChildren(gameObject().Children().size() + copies);
    // Never less than the room it already has: after OnEnable's 256, 100 copies change nothing and
    // 300 enlarge it.
    _pendingFrees.reserve(std::max(_pendingFrees.capacity(), copies));
}

void GameEffectManager::ShowPropBombExplosion(engine::Vec3 pos) {
    FreeLater(CreateEffect(PropBombExplosionName, pos), PropBombExplosionName, 1.f);
}

void GameEffectManager::ShowPropBombFireEffect(engine::Vec3 targetPos,
                                               std::function<void()> callBack) {
    auto& tweens = engine::Engine::Get().tweens();
    for (engine::GameObject* node : propBombEffectBeginPoints) {
        if (!node) continue;
        engine::GameObject* ball = CreateEffect(PropBombFireBallName, node->transform().Position());
        if (!ball) continue;
        // The flight lasts as long as the delay below. Change both together, or the explosion will
        // not meet the balls' arrival.
        tweens.Move(ball->transform(), targetPos, 1.f);
        showingPropBombFireEffects.push_back(ball);
    }
    // The job may come due after the manager is gone. The weak handle then ends it quietly, and
    // the callback is not called either.
    engine::Weak<GameEffectManager> self = engine::MakeWeak(this);
    JobUtils::Delay(1.f, [self, targetPos, callBack] {
        GameEffectManager* m = self.Get();
        if (!m) return;
        m->ShowPropBombExplosion(targetPos);
        GameFeedback::Raise(FeedbackCue::BombHit);
        if (m->cameraShake) m->cameraShake->Shake();
        for (engine::GameObject* ball : m->showingPropBombFireEffects)
            m->FreeEffect(ball, PropBombFireBallName);
        m->showingPropBombFireEffects.clear();
        // Called after the list is emptied, so a callback that launches another bomb starts with a
        // clean list.
        if (callBack) callBack();
    });
}

void GameEffectManager::ShowPropFrozenEffect(const std::vector<GameActor*>* targetActors,
                                             std::function<void()> callBack) {
    // A null list returns at once and never calls back, while an empty one still waits the second
    // and does. The list is read only during this call, so the caller need not keep it.
    if (!targetActors) return;
    auto& tweens = engine::Engine::Get().tweens();
    const engine::Vec3 from = propFrozenEffectBeginPoint
                                  ? propFrozenEffectBeginPoint->transform().Position()
                                  : engine::Vec3{};
    for (GameActor* target : *targetActors) {
        engine::GameObject* shard = CreateEffect(PropFrozenEffectName, from);
        if (!shard) continue;
        // Aims at where the target stands now; the shard does not follow it.
        tweens.Move(shard->transform(), target->transform().Position(), 1.f);
        showingPropFrozenEffects.push_back(shard);
    }
    engine::Weak<GameEffectManager> self = engine::MakeWeak(this);
    JobUtils::Delay(1.f, [self, callBack] {
        GameEffectManager* m = self.Get();
        if (!m) return;
        GameFeedback::Raise(FeedbackCue::FrozenHit);
        if (m->cameraShake) m->cameraShake->Shake();
        for (engine::GameObject* shard : m->showingPropFrozenEffects)
            m->FreeEffect(shard, PropFrozenEffectName);
        m->showingPropFrozenEffects.clear();
        if (callBack) callBack();
    });
}

// ---- ActorFrozenEffectManager ------------------------------------------------------

void ActorFrozenEffectManager::ShowEffect(const ActorData& actorData) {
    const int points = actorData.GetPointCount();
    // Two points are enough for a camp to get the large frost, while other types need exactly
    // three: a tower with two gets the small one.
    const bool high =
        (actorData.actorType == ActorType::Building_Camp && points >= 2) || points == 3;
    if (frozenHighObj) frozenHighObj->SetActive(high);
    if (frozenLowObj) frozenLowObj->SetActive(!high);
    gameObject().SetActive(true);
}

void ActorFrozenEffectManager::HideEffect() {
    gameObject().SetActive(false);
}

void EffectPulse::OnEnable() {
    auto& tweens = engine::Engine::Get().tweens();
    tweens.KillTarget(&gameObject());
    // Pooled copies come back at the size their last showing ended with, so the start is set each
    // time.
    transform().SetLocalScale({fromScale, fromScale, 1});
    tweens.Scale(transform(), toScale, seconds).SetEase(engine::Ease::OutQuad);
    std::vector<engine::SpriteRenderer*> sprites;
    gameObject().GetComponentsInChildren(sprites);
    for (engine::SpriteRenderer* r : sprites) {
        engine::Color c = r->color();
        // The previous fade ended at zero alpha; without this a reused copy would be invisible.
        c.a = 1;
        r->SetColor(c);
        // The fade starts late and outlasts the growth: with 0.8 seconds, growth ends at 0.8 while
        // the fade runs from 0.32 to 1.12.
        tweens
            .To([r] { return r->color().a; },
                [r](float a) {
                    // The colour is read again at each step and only its alpha changed, so a tint
                    // set during the fade survives.
                    engine::Color k = r->color();
                    k.a = a;
                    r->SetColor(k);
                },
                0.f, seconds)
            .SetDelay(seconds * 0.4f)
            .SetTarget(r);
    }
}

/*
 * Plays two tweened motions, a one-shot scale pop and a looping hop, in answer to named triggers
 * and bools. SetTrigger and SetBool look the parameter up with Find and pass its motion to Play,
 * which notes the resting scale or height before the tween moves the object. Stop kills the tween
 * and writes that resting value back. The handles _pop and _hop tell whether a motion is running,
 * and so whether the noted value may be used.
 */
#include "engine/Animator.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace engine {

void Animator::AddTrigger(const std::string& name, AnimatorMotion motion) {
    _parameters.push_back({name, true, motion});
}

void Animator::AddBool(const std::string& name, AnimatorMotion motion) {
    _parameters.push_back({name, false, motion});
}

bool Animator::HasParameter(const std::string& name) const {
    return std::any_of(_parameters.begin(), _parameters.end(),
                       [&](const Parameter& p) { return p.name == name; });
}

// The kind must match as well as the name: SetTrigger on a name added with AddBool finds nothing
// and logs the warning.
Animator::Parameter* Animator::Find(const std::string& name, bool trigger) {
    for (Parameter& p : _parameters) {
        if (p.name == name && p.trigger == trigger) return &p;
    }
    world().log().Write(LogType::Warning, "Animator on '" + gameObject().Name() + "': no " +
                                              (trigger ? "trigger" : "bool") + " parameter '" +
                                              name + "'");
    return nullptr;
}

void Animator::SetTrigger(const std::string& name) {
    if (!isActiveAndEnabled()) return;
    if (Parameter* p = Find(name, true)) Play(p->motion);
}

void Animator::SetBool(const std::string& name, bool value) {
    if (!isActiveAndEnabled()) return;
    Parameter* p = Find(name, false);
    // Only a change acts, so setting true twice does not start the motion again.
    if (!p || p->value == value) return;
    p->value = value;
    if (value) {
        Play(p->motion);
    } else {
        Stop(p->motion);
    }
}

bool Animator::GetBool(const std::string& name) const {
    for (const Parameter& p : _parameters) {
        if (p.name == name && !p.trigger) return p.value;
    }
    return false;
}

bool Animator::IsPlaying(AnimatorMotion motion) const {
    switch (motion) {
        case AnimatorMotion::Pop:
            return _pop.IsActive();
        case AnimatorMotion::Hop:
            return _hop.IsActive();
        case AnimatorMotion::None:
            break;
    }
    return false;
}

// A UI element hops within its parent's rectangle; anything else on the map.
float Animator::Height() const {
    if (auto* rt = gameObject().GetComponent<RectTransform>()) return rt->anchoredPosition.y;
    return transform().LocalPosition().y;
}

void Animator::SetHeight(float y) {
    if (auto* rt = gameObject().GetComponent<RectTransform>()) {
        rt->anchoredPosition.y = y;
        return;
    }
    Vec3 p = transform().LocalPosition();
    p.y = y;
    transform().SetLocalPosition(p);
}

void Animator::Play(AnimatorMotion motion) {
    auto& tweens = Engine::Get().tweens();
    if (motion == AnimatorMotion::Pop) {
        // A pop over a pop starts again from the resting size, not from where it got to.
        if (_pop.IsActive()) {
            _pop.Kill();
        } else {
            _restScale = transform().LocalScale();
        }
        // With a resting scale of 1 and popFrom at 0.6, the object jumps to 0.6 and grows back to
        // 1 over popSeconds.
        transform().SetLocalScale(_restScale * popFrom);
        _pop = tweens.Scale(transform(), _restScale, popSeconds)
                   .SetEase(Ease::OutBack)
                   .SetUpdate(true);
    } else if (motion == AnimatorMotion::Hop) {
        // A hop under way is left to run; starting over would take a height in mid-air as the
        // resting one.
        if (_hop.IsActive()) return;
        _restHeight = Height();
        const float rest = _restHeight, top = _restHeight + hopHeight, half = hopSeconds / 2;
        auto get = [this] { return Height(); };
        auto set = [this](float y) { SetHeight(y); };
        // With the default times one cycle is 0.25 s up, 0.25 s down and 0.7 s of rest, 1.2 s in
        // all, repeated until the handle is killed.
        _hop = tweens.Sequence()
                   .Append(tweens.To(get, set, top, half).SetEase(Ease::OutQuad))
                   .Append(tweens.To(get, set, rest, half).SetEase(Ease::InQuad))
                   .AppendInterval(hopRest)
                   .SetLoops(-1)
                   .SetUpdate(true)
                   .SetTarget(this);
    }
}

void Animator::Stop(AnimatorMotion motion) {
    // Without an active tween the noted scale may be out of date, so the object is left as it is.
    if (motion == AnimatorMotion::Pop && _pop.IsActive()) {
        _pop.Kill();
        transform().SetLocalScale(_restScale);
    } else if (motion == AnimatorMotion::Hop && _hop.IsActive()) {
        _hop.Kill();
        SetHeight(_restHeight);
    }
}

void Animator::OnDisable() {
    Stop(AnimatorMotion::Pop);
    Stop(AnimatorMotion::Hop);
    // With the values back at false, a SetBool to true after enabling counts as a change and plays
    // the motion again.
    for (Parameter& p : _parameters) p.value = false;
}

void Animator::OnDestroy() {
    // The hop's getter and setter capture this component, so the tweens must not outlive it.
    _pop.Kill();
    _hop.Kill();
}

}  // namespace engine

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {

// What a parameter of an Animator plays on its object.
enum class AnimatorMotion : std::uint8_t {
    None = 0,
    Pop = 1,  // grows from popFrom of its size to its size, with a slight overshoot
    Hop = 2,  // hops up and back down, then rests, over and over
};

// A small animation controller: named triggers and bools, each bound to a tweened
// motion of its object. A trigger plays its motion once; a bool plays its motion
// while it is true. Like an engine's animator it plays only while enabled on an
// active object; when disabled its motions stop, the object is put back at rest and
// its bools go back to false. Motions run on unscaled time (they are looks, not play).
class Animator : public Component {
public:
    float popFrom = 0.6f;  // Pop: the scale it starts from, of the resting scale
    float popSeconds = 0.3f;
    float hopHeight = 24;     // Hop: canvas units on a UI element, map units elsewhere
    float hopSeconds = 0.5f;  // one hop, up and down
    float hopRest = 0.7f;     // between hops

    void AddTrigger(const std::string& name, AnimatorMotion motion);
    void AddBool(const std::string& name, AnimatorMotion motion);
    bool HasParameter(const std::string& name) const;

    // Unknown names log a warning and do nothing; so does everything while the
    // animator is not active and enabled.
    void SetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    // False for an unknown name.
    bool GetBool(const std::string& name) const;
    bool IsPlaying(AnimatorMotion motion) const;

    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Parameter {
        std::string name;
        bool trigger = false;
        AnimatorMotion motion = AnimatorMotion::None;
        bool value = false;
    };
    Parameter* Find(const std::string& name, bool trigger);
    void Play(AnimatorMotion motion);
    void Stop(AnimatorMotion motion);
    float Height() const;
    void SetHeight(float y);

    std::vector<Parameter> _parameters;
    TweenHandle _pop, _hop;
    Vec3 _restScale{1, 1, 1};  // kept while a pop plays
    float _restHeight = 0;     // kept while hopping
};

}  // namespace engine

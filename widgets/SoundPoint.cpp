#include "widgets/SoundPoint.h"

#include "engine/GameObject.h"

namespace {
// Effects sit a little under the music's full level so a burst of them does not clip.
constexpr float kEffectVolume = 0.8f;
}  // namespace

void SoundPoint::Awake() {
    _source = gameObject().GetComponent<engine::AudioSource>();
    if (!_source) _source = gameObject().AddComponent<engine::AudioSource>();
    _source->volume = kEffectVolume;
}

void SoundPoint::Play(std::shared_ptr<const engine::AudioClip> clip) {
    if (!_source) Awake();
    _source->clip = std::move(clip);
    _source->Play();
}

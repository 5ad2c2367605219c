#pragma once
#include <memory>

#include "engine/Audio.h"
#include "framework/PoolAbstractObject.h"

// A pooled one-shot effect player: taken for a fixed time, however short its clip.
class SoundPoint : public PoolAbstractObject {
public:
    static constexpr const char* PoolID = "SoundPoint";
    static constexpr const char* TemplatePath = "Audio/SoundPoint";

    void Play(std::shared_ptr<const engine::AudioClip> clip);
    void Awake() override;
    // Back in the pool it must be silent.
    void OnDisable() override {
        if (_source) _source->Stop();
    }

private:
    engine::AudioSource* _source = nullptr;
};

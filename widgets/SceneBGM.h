#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Component.h"

// A scene's music, started when the scene's object becomes active.
class SceneBGM : public engine::Component {
public:
    std::shared_ptr<const engine::AudioClip> _bgmClip;

    void OnEnable() override;
};

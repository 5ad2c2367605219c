#pragma once
#include "engine/Component.h"

namespace engine {
class SpriteRenderer;
}  // namespace engine

// What a building shows when troops strike it and when it changes hands: a short
// flash and a widening burst. Looks only: nothing of the battle reads them.
class ActorFeedback : public engine::Component {
public:
    engine::SpriteRenderer* hitFlash = nullptr;
    engine::SpriteRenderer* captureBurst = nullptr;
    static constexpr float FlashSeconds = 0.12f;
    static constexpr float BurstSeconds = 0.5f;

    void Hit();
    void Captured();
    bool Flashing() const { return _flashLeft > 0; }
    bool Bursting() const { return _burstLeft > 0; }

    void Update() override;
    void OnDisable() override;

private:
    float _flashLeft = 0, _burstLeft = 0;
};

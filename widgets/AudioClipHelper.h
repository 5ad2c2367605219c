#pragma once
#include <memory>

#include "engine/Audio.h"
#include "framework/ComponentSingleton.h"

// The game's effect clips, one operation per game event.
class AudioClipHelper : public Tessel::ComponentSingleton<AudioClipHelper> {
public:
    // Each effect holds a pooled player this long, however short its clip.
    static constexpr float EffectDuration = 2.5f;

    std::shared_ptr<const engine::AudioClip> _clipShowDialog;
    std::shared_ptr<const engine::AudioClip> _clipButtonTap;
    std::shared_ptr<const engine::AudioClip> _clipClickUI;
    std::shared_ptr<const engine::AudioClip> _clipVictory;
    std::shared_ptr<const engine::AudioClip> _clipFail;
    std::shared_ptr<const engine::AudioClip> _clipCoin;
    std::shared_ptr<const engine::AudioClip> _clipFrozenFire;
    std::shared_ptr<const engine::AudioClip> _clipFrozenHit;
    std::shared_ptr<const engine::AudioClip> _clipBombFire;
    std::shared_ptr<const engine::AudioClip> _clipBombHit;
    std::shared_ptr<const engine::AudioClip> _clipIntensify;
    std::shared_ptr<const engine::AudioClip> _clipLightning;
    std::shared_ptr<const engine::AudioClip> _clipPlayerLevelUp;

    // Takes every clip from the engine's clips by the names the game gives them.
    void LoadClips(const engine::Audio& audio);

    void PlayShowDialogClip();
    void PlayButtonTap();
    void PlayClickUI();
    void PlayLineCreate();
    void PlayVictory();
    void PlayFail();
    void PlayLightning();
    void PlayFrozenFire();
    void PlayFrozenHit();
    void PlayBombFire();
    void PlayBombHit();
    void PlayIntensify();
    void PlayPlayerLevelUp();
    void PlayCoin();

private:
    static void Play(const std::shared_ptr<const engine::AudioClip>& clip);
};

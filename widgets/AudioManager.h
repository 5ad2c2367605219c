#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Event.h"
#include "framework/ComponentSingleton.h"

// The player's music and sound switches, kept in the stored settings.
class AudioManagerModel {
public:
    AudioManagerModel();

    // Raised with the new music state.
    engine::Event<bool> OnBGMSwtich;

    bool IsBgmOpen() const { return _isBGMOpen; }
    void IsBgmOpen(bool open);
    bool IsSoundOpen() const { return _isSoundOpen; }
    // Effects already playing go on to their end.
    void IsSoundOpen(bool open);

private:
    bool _isSoundOpen = true;
    bool _isBGMOpen = true;
};

// The music and loop players and the switches. Effects go to pooled SoundPoints.
class AudioManager : public Tessel::ComponentSingleton<AudioManager> {
public:
    AudioManager() : Model(std::make_unique<AudioManagerModel>()) {}

    std::unique_ptr<AudioManagerModel> Model;

    // Ignored for no clip or the clip already playing; muted while music is off.
    void PlayBGM(std::shared_ptr<const engine::AudioClip> clip, float volume);
    void StopBGM();
    // Plays the music clip again unless it is playing.
    void ContinueBGM();
    void CloseBGM();
    void PlaySoundEffect(std::shared_ptr<const engine::AudioClip> clip, float duration);
    void PlayLoopSound(std::shared_ptr<const engine::AudioClip> clip);
    void StopLoopSound();

    const engine::AudioSource* BgmSource() const { return _bgmSource; }
    const engine::AudioSource* LoopSoundSource() const { return _loopSoundSource; }

    void HandleAwake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::AudioSource* _bgmSource = nullptr;
    engine::AudioSource* _loopSoundSource = nullptr;
    engine::EventId _bgmSwitch = 0;
};

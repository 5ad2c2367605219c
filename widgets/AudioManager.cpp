/*
 * Plays music and looping sounds on two sources of its own and takes a pooled SoundPoint for each
 * one-shot effect. The model keeps the two switches, writes changes to PlayerDataStorage and
 * raises an event for music, which the manager answers by enabling or disabling the music source.
 * Sound has no event: its switch is read when an effect or loop is requested. HandleAwake must
 * create the sources first; until then music and loop calls do nothing.
 */
#include "widgets/AudioManager.h"

#include "engine/GameObject.h"
#include "framework/PlayerDataStorage.h"
#include "framework/PoolAbstractObject.h"
#include "services/StaticModule.h"
#include "widgets/SoundPoint.h"

AudioManagerModel::AudioManagerModel()
    : _isSoundOpen(PlayerDataStorage::GetSoundOpen()), _isBGMOpen(PlayerDataStorage::GetBGMOpen()) {
    OnBGMSwtich.Add([](bool) {});
}

void AudioManagerModel::IsBgmOpen(bool open) {
    if (open == _isBGMOpen) return;
    _isBGMOpen = open;
    PlayerDataStorage::SetBGMOpen(open);
    if (!open) StaticModule::SwitchMusicOff();
    // Raised last, so a listener that reads IsBgmOpen() already sees the new state.
    OnBGMSwtich.Invoke(open);
}

void AudioManagerModel::IsSoundOpen(bool open) {
    if (open == _isSoundOpen) return;
    _isSoundOpen = open;
    PlayerDataStorage::SetSoundOpen(open);
    if (!open) StaticModule::SwitchSoundOff();
}

void AudioManager::HandleAwake() {
    if (_bgmSource) return;
    _bgmSource = gameObject().AddComponent<engine::AudioSource>();
    _bgmSource->channel = engine::AudioChannel::Music;
    _bgmSource->loop = true;
    _bgmSource->SetEnabled(Model->IsBgmOpen());
    _loopSoundSource = gameObject().AddComponent<engine::AudioSource>();
    _loopSoundSource->loop = true;
}

void AudioManager::OnEnable() {
    // A nonzero id means the handler is already added; adding a second would overwrite the first
    // id, and OnDisable could no longer remove that handler.
    if (_bgmSwitch) return;
    _bgmSwitch = Model->OnBGMSwtich.Add([this](bool open) {
        if (_bgmSource) _bgmSource->SetEnabled(open);
    });
}

void AudioManager::OnDisable() {
    Model->OnBGMSwtich.Remove(_bgmSwitch);
    _bgmSwitch = 0;
}

void AudioManager::PlayBGM(std::shared_ptr<const engine::AudioClip> clip, float volume) {
    // Compares with the assigned clip, playing or not. StopBGM keeps it, so the same clip is
    // ignored here until CloseBGM clears it; ContinueBGM starts it again.
    if (!clip || !_bgmSource || _bgmSource->clip == clip) return;
    _bgmSource->clip = std::move(clip);
    _bgmSource->loop = true;
    _bgmSource->volume = volume;
    _bgmSource->SetEnabled(Model->IsBgmOpen());
    _bgmSource->Play();
}

void AudioManager::StopBGM() {
    if (_bgmSource) _bgmSource->Stop();
}

void AudioManager::ContinueBGM() {
    if (_bgmSource && !_bgmSource->isPlaying()) _bgmSource->Play();
}

void AudioManager::CloseBGM() {
    if (!_bgmSource) return;
    _bgmSource->Stop();
    _bgmSource->clip = nullptr;
}

void AudioManager::PlaySoundEffect(std::shared_ptr<const engine::AudioClip> clip, float duration) {
    if (!clip || !Model->IsSoundOpen()) return;
    // Before the battle's pools exist there is nowhere to take a player from.
    if (!PoolManager::IsInited() || !PoolManager::Instance()->GetRecycler(SoundPoint::PoolID))
        return;
    if (SoundPoint* point = PoolAbstractObject::Create<SoundPoint>(duration))
        point->Play(std::move(clip));
}

void AudioManager::PlayLoopSound(std::shared_ptr<const engine::AudioClip> clip) {
    if (!clip || !Model->IsSoundOpen() || !_loopSoundSource) return;
    _loopSoundSource->clip = std::move(clip);
    _loopSoundSource->Play();
}

void AudioManager::StopLoopSound() {
    if (_loopSoundSource) _loopSoundSource->Stop();
}

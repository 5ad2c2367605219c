/*
 * Fetches the effect clips and plays one on each call. LoadClips fills the shared clip pointers
 * from the audio engine; every public Play method then passes its pointer to the private Play,
 * which forwards it to AudioManager. Until LoadClips has run the pointers are null, so those calls
 * are silent. The sound switch is not checked here but in AudioManager::PlaySoundEffect, on each
 * request.
 */
#include "widgets/AudioClipHelper.h"

#include "widgets/AudioManager.h"
#include "widgets/GameClips.h"

void AudioClipHelper::LoadClips(const engine::Audio& audio) {
    _clipShowDialog = audio.Clip(GameClips::ShowDialog);
    _clipButtonTap = audio.Clip(GameClips::ButtonTap);
    _clipClickUI = audio.Clip(GameClips::ClickUI);
    _clipVictory = audio.Clip(GameClips::Victory);
    _clipFail = audio.Clip(GameClips::Fail);
    _clipCoin = audio.Clip(GameClips::Coin);
    _clipFrozenFire = audio.Clip(GameClips::FrozenFire);
    _clipFrozenHit = audio.Clip(GameClips::FrozenHit);
    _clipBombFire = audio.Clip(GameClips::BombFire);
    _clipBombHit = audio.Clip(GameClips::BombHit);
    _clipIntensify = audio.Clip(GameClips::Intensify);
    _clipLightning = audio.Clip(GameClips::Lightning);
    _clipPlayerLevelUp = audio.Clip(GameClips::PlayerLevelUp);
}

// Drops the request without a clip or while AudioManager is not inited, so the methods below need
// no check of their own. EffectDuration goes along as the time to hold the pooled player.
void AudioClipHelper::Play(const std::shared_ptr<const engine::AudioClip>& clip) {
    if (!clip || !AudioManager::IsInited()) return;
    AudioManager::Instance()->PlaySoundEffect(clip, EffectDuration);
}

void AudioClipHelper::PlayShowDialogClip() {
    Play(_clipShowDialog);
}
void AudioClipHelper::PlayButtonTap() {
    Play(_clipButtonTap);
}
void AudioClipHelper::PlayClickUI() {
    Play(_clipClickUI);
}
// A laid line answers with the UI click.
void AudioClipHelper::PlayLineCreate() {
    Play(_clipClickUI);
}
void AudioClipHelper::PlayVictory() {
    Play(_clipVictory);
}
void AudioClipHelper::PlayFail() {
    Play(_clipFail);
}
void AudioClipHelper::PlayLightning() {
    Play(_clipLightning);
}
void AudioClipHelper::PlayFrozenFire() {
    Play(_clipFrozenFire);
}
void AudioClipHelper::PlayFrozenHit() {
    Play(_clipFrozenHit);
}
void AudioClipHelper::PlayBombFire() {
    Play(_clipBombFire);
}
void AudioClipHelper::PlayBombHit() {
    Play(_clipBombHit);
}
void AudioClipHelper::PlayIntensify() {
    Play(_clipIntensify);
}
void AudioClipHelper::PlayPlayerLevelUp() {
    Play(_clipPlayerLevelUp);
}
void AudioClipHelper::PlayCoin() {
    Play(_clipCoin);
}

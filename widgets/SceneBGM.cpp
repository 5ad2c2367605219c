/*
 * Plays its clip on enabling, but only if the audio manager is already initialised.
 */
#include "widgets/SceneBGM.h"

#include "widgets/AudioManager.h"

void SceneBGM::OnEnable() {
    if (AudioManager::IsInited()) AudioManager::Instance()->PlayBGM(_bgmClip, 1.f);
}

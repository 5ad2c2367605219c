/*
 * Settings code reads and changes the music, sound and vibration switches through one interface,
 * and screens ask here for the tap and coin sounds. What answers is chosen anew on each call: an
 * installed override first, then the audio manager if it is up, then the stored settings for
 * switches or silence for sounds. Overrides may therefore be installed or removed at any time, but
 * the objects must outlive their use here.
 */
#include "widgets/FeelHooks.h"

#include "framework/PlayerDataStorage.h"
#include "services/StaticModule.h"
#include "widgets/AudioClipHelper.h"
#include "widgets/AudioManager.h"
#include "widgets/VibrationManager.h"

namespace {
struct Installed {
    ISettingSwitches* switches = nullptr;
    ISoundPlayer* sound = nullptr;
};
Installed& Hooks() {
    static Installed hooks;
    return hooks;
}
}  // namespace

bool StoredSettingSwitches::IsBgmOpen() const {
    return PlayerDataStorage::GetBGMOpen();
}
void StoredSettingSwitches::SetBgmOpen(bool open) {
    // An unchanged value returns early, so turning music off twice stores and reports it once.
    if (open == IsBgmOpen()) return;
    PlayerDataStorage::SetBGMOpen(open);
    if (!open) StaticModule::SwitchMusicOff();
}
bool StoredSettingSwitches::IsSoundOpen() const {
    return PlayerDataStorage::GetSoundOpen();
}
void StoredSettingSwitches::SetSoundOpen(bool open) {
    if (open == IsSoundOpen()) return;
    PlayerDataStorage::SetSoundOpen(open);
    if (!open) StaticModule::SwitchSoundOff();
}
bool StoredSettingSwitches::IsVibrationOpen() const {
    return PlayerDataStorage::GetVibrationOpen();
}
void StoredSettingSwitches::SetVibrationOpen(bool open) {
    PlayerDataStorage::SetVibrationOpen(open);
    if (!open) StaticModule::SwitchVibrateOff();
}

namespace {
// The audio model and the vibration manager, where the scene has them: they store the
// same keys and report each switch turned off themselves.
class AudioSettingSwitches final : public ISettingSwitches {
public:
    bool IsBgmOpen() const override { return AudioManager::Instance()->Model->IsBgmOpen(); }
    void SetBgmOpen(bool open) override { AudioManager::Instance()->Model->IsBgmOpen(open); }
    bool IsSoundOpen() const override { return AudioManager::Instance()->Model->IsSoundOpen(); }
    void SetSoundOpen(bool open) override { AudioManager::Instance()->Model->IsSoundOpen(open); }
    bool IsVibrationOpen() const override {
        // The two managers come up independently: audio may be ready while vibration is not, and
        // then the stored value answers.
        return VibrationManager::IsInited() ? VibrationManager::Instance()->IsOpen()
                                            : stored.IsVibrationOpen();
    }
    void SetVibrationOpen(bool open) override {
        if (VibrationManager::IsInited()) {
            VibrationManager::Instance()->SetIsOpen(open);
        } else {
            stored.SetVibrationOpen(open);
        }
    }

private:
    StoredSettingSwitches stored;
};
}  // namespace

ISettingSwitches& FeelHooks::Switches() {
    // Both defaults are static, so the returned reference stays valid; the pick itself is not
    // kept, since the audio manager may start later.
    static StoredSettingSwitches stored;
    static AudioSettingSwitches audio;
    if (Hooks().switches) return *Hooks().switches;
    if (AudioManager::IsInited()) return audio;
    return stored;
}

void FeelHooks::PlayButtonTap() {
    if (Hooks().sound) {
        Hooks().sound->PlayButtonTap();
    } else if (AudioClipHelper::IsInited()) {
        AudioClipHelper::Instance()->PlayButtonTap();
    }
}

void FeelHooks::PlayCoin() {
    if (Hooks().sound) {
        Hooks().sound->PlayCoin();
    } else if (AudioClipHelper::IsInited()) {
        AudioClipHelper::Instance()->PlayCoin();
    }
}

void FeelHooks::Install(ISettingSwitches* switches, ISoundPlayer* sound) {
    // Both pointers are replaced together, so passing null for one drops the override it had.
    Hooks() = {switches, sound};
}

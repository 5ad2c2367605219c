#include "widgets/FeelHooks.h"

#include "framework/PlayerDataStorage.h"
#include "services/StaticModule.h"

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

ISettingSwitches& FeelHooks::Switches() {
    static StoredSettingSwitches stored;
    return Hooks().switches ? *Hooks().switches : stored;
}

void FeelHooks::PlayButtonTap() {
    if (Hooks().sound) Hooks().sound->PlayButtonTap();
}

void FeelHooks::PlayCoin() {
    if (Hooks().sound) Hooks().sound->PlayCoin();
}

void FeelHooks::Install(ISettingSwitches* switches, ISoundPlayer* sound) {
    Hooks() = {switches, sound};
}

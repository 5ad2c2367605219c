/*
 * Gates haptic pulses behind one flag, loaded from the player's storage on awake and written back
 * whenever it is set. Each impact checks the flag at the moment of the call.
 */
#include "widgets/VibrationManager.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "framework/Log.h"
#include "framework/PlayerDataStorage.h"
#include "services/StaticModule.h"

void VibrationManager::HandleAwake() {
    _isOpen = PlayerDataStorage::GetVibrationOpen();
    Tessel::Log::InfoFormat(Tessel::LogTag::Audio, "VibrationManager is open {0}", _isOpen);
}

// Saves even an unchanged value. Switching off also calls the static module, while switching on
// sends no pulse.
void VibrationManager::SetIsOpen(bool isOpen) {
    _isOpen = isOpen;
    PlayerDataStorage::SetVibrationOpen(isOpen);
    if (!isOpen) StaticModule::SwitchVibrateOff();
}

void VibrationManager::LightImpact() {
    if (_isOpen) engine::Engine::Get().audio().haptics().Pulse(engine::HapticImpact::Light);
}
void VibrationManager::MediumImpact() {
    if (_isOpen) engine::Engine::Get().audio().haptics().Pulse(engine::HapticImpact::Medium);
}
void VibrationManager::HeavyImpact() {
    if (_isOpen) engine::Engine::Get().audio().haptics().Pulse(engine::HapticImpact::Heavy);
}

#pragma once
#include "framework/ComponentSingleton.h"

// Haptic pulses through the platform's haptics, switchable by the player.
class VibrationManager : public Tessel::ComponentSingleton<VibrationManager> {
public:
    bool IsOpen() const { return _isOpen; }
    void SetIsOpen(bool isOpen);

    void LightImpact();
    void MediumImpact();
    void HeavyImpact();

    void HandleAwake() override;

private:
    bool _isOpen = true;
};

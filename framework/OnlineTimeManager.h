#pragma once
#include "framework/ComponentSingleton.h"

// Keeps a one-second beat while the app is in the foreground; nothing hangs on it yet.
class OnlineTimeManager : public Tessel::ComponentSingleton<OnlineTimeManager> {
public:
    void Update() override;
    void SetSpecialOfferTimeout(int /*seconds*/) {}

private:
    float _tick = 0;
};

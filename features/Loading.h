#pragma once
#include "engine/Component.h"
#include "engine/Coroutine.h"

namespace engine {
class RectTransform;
class Slider;
}  // namespace engine

// The "Loading" scene's one component: starts the SDKs, warns once when offline,
// records the day logins, starts the guest login in the background and fades into
// the game scene after a short fixed wait. It never waits for a network answer.
class Loading : public engine::Component {
public:
    static constexpr float ReferenceWidth = 1080, ReferenceHeight = 1920;

    engine::RectTransform* imgBGTran = nullptr;
    engine::Slider* progressSlider = nullptr;
    float _waitDuration = 1;  // seconds counted after the start-up work is launched
    float _timer = 0;         // 0 or less: no wait is being counted

    // Carrier data or a local area network.
    static bool IsNetworkReachability();
    // Headless runs do the same work in no time: no waits, no fades.
    static void SetSkipFixedWait(bool skip);
    static bool SkipFixedWait() { return _skipFixedWait; }

    // The background's uniform scale on a screen of that size; 0 means stretch it to
    // its parent instead.
    static float BackgroundScale(float screenWidth, float screenHeight);

    void Start() override;
    void Update() override;

private:
    void FitBackground();
    void StartProcess();
    engine::Routine ProcessAfterWait();
    void RunLogins();
    void Complete();

    static inline bool _skipFixedWait = false;
};

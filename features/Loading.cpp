/*
 * Runs the start-up sequence from the first frame of the loading scene to the game. Start fits the
 * background, launches the SDKs and the progress bar, then goes on to StartProcess, either
 * directly or from the offline notice. After a first pause the logins are launched and _timer is
 * set; Update counts it down and calls Complete, which enters the game through a fade. With the
 * skip flag set, StartProcess does the same work in one call, without coroutine or timer. The
 * progress bar is decoration: nothing waits for it.
 */
#include "features/Loading.h"

#include "app/App.h"
#include "app/LocalUserSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "framework/DataFormater.h"
#include "framework/Dialog.h"
#include "framework/LDebug.h"
#include "framework/LocalizationManager.h"
#include "framework/StaticReset.h"
#include "platform/Device.h"
#include "services/SDKManager.h"
#include "services/StaticModule.h"

namespace {
constexpr float ProgressSeconds = 1.2f;
constexpr float FirstWaitSeconds = 1.f;
constexpr float FadeSeconds = 0.5f;
}  // namespace

bool Loading::IsNetworkReachability() {
    const auto r = platform::Device::InternetReachability();
    return r == platform::NetworkReachability::ReachableViaCarrierDataNetwork ||
           r == platform::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Loading::SetSkipFixedWait(bool skip) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        // The reset also clears registered, so the next call after it registers the callback
        // again.
        Tessel::StaticReset::Register([] {
            _skipFixedWait = false;
            registered = false;
        });
    }
    _skipFixedWait = skip;
}

float Loading::BackgroundScale(float screenWidth, float screenHeight) {
    const float a = screenWidth / ReferenceWidth, b = screenHeight / ReferenceHeight;
    if (a < 1 && b < 1) return 0;
    // The larger ratio is used unless both exceed 1, when they are averaged; 0.1 is then added as
    // a margin. A screen of 1080x2400 gives ratios 1 and 1.25, so 1.35; 1620x2400 gives 1.5 and
    // 1.25, so 1.475; 720x1280 is below the reference both ways and gives 0.
    const float s = (a > 1 && b > 1) ? (a + b) / 2 : std::max(a, b);
    return s + 0.1f;
}

void Loading::FitBackground() {
    if (!imgBGTran) return;
    const engine::Screen& screen = engine::Engine::Get().screen();
    const float s =
        BackgroundScale(static_cast<float>(screen.width), static_cast<float>(screen.height));
    // An exact comparison is enough, as every scaled result is at least 1.1.
    if (s == 0) {
        imgBGTran->SetStretch();
        return;
    }
    imgBGTran->gameObject().transform().SetLocalScale({s, s, 1});
}

void Loading::Start() {
    FitBackground();
    SDKManager::InitSDK();
    if (progressSlider) {
        engine::Slider* slider = progressSlider;
        engine::Engine::Get()
            .tweens()
            .To([slider] { return slider->value(); }, [slider](float v) { slider->SetValue(v); },
                1.f, _skipFixedWait ? 0.f : ProgressSeconds)
            .SetTarget(slider);
    }
    // Keeps Update idle until ProcessAfterWait sets the real wait, however long the offline notice
    // stays open.
    _timer = -1;
    if (IsNetworkReachability()) {
        StartProcess();
        return;
    }
    using Veyloft::Dialog::DialogManager;
    auto* notice = DialogManager::Instance()->GetDialog<Veyloft::Dialog::YesNoDialog>();
    // Without a dialog to confirm, nothing would ever call StartProcess, so it is called here.
    if (!notice) {
        StartProcess();
        return;
    }
    const LocalizationManager& texts = LocalizationManager::Instance();
    notice->Show(
        "Notice", texts.GetTextByTag("yes_no_lose_data"), [this] { StartProcess(); },
        texts.GetTextByTag("got_it"));
}

void Loading::StartProcess() {
    if (_skipFixedWait) {
        RunLogins();
        Complete();
        return;
    }
    StartCoroutine(ProcessAfterWait());
}

engine::Routine Loading::ProcessAfterWait() {
    co_await engine::Wait::Seconds(FirstWaitSeconds);
    // Must be above 0: Update treats 0 or less as no wait and would never reach Complete.
    _timer = _waitDuration;
    RunLogins();
}

void Loading::RunLogins() {
    GameStatic& stats = App::Instance().GameStatic();
    if (stats.IsFirstLoginTimeUnset()) {
        stats.SetFirstLoginTime(DataFormater::NowTimeStamp());
        LDebug::Log("First login in " + DataFormater::Now().ToString().substr(0, 10));
    }
    // Written only while still unset, so later logins do not store it again.
    if (stats.IsSecondDay() && !stats.HaveSecondDayLogin.Value())
        stats.HaveSecondDayLogin.SetValue(true);
    LocalUserSystem& users = App::Instance().GetSystem<LocalUserSystem>();
    // The two fetches start only once the guest login has called back. That may be after the game
    // scene is entered, so the callback captures the user system and nothing of this component.
    users.GuestLogin([&users] {
        LDebug::Log("GuestLogin completed");
        users.FetchIpInfo([] { LDebug::Log(" Fetch ip completed"); });
        users.FetchGameConfig([] { LDebug::Log("FetchGameConfig  completed"); });
    });
}

void Loading::Update() {
    if (_timer <= 0) return;
    _timer -= engine::Engine::Get().time().deltaTime();
    // The crossing to 0 or below is seen in one frame only, as later frames stop at the first
    // line; Complete therefore runs once per wait.
    if (_timer <= 0) Complete();
}

void Loading::Complete() {
    SetEnabled(false);
    StaticModule::GameFlow_LoadingCompleted();
    if (_skipFixedWait) {
        App::Instance().EnterGame();
        return;
    }
    Veyloft::Dialog::TransitionManager::Instance()->Transition(
        FadeSeconds, [] { App::Instance().EnterGame(); }, FadeSeconds, nullptr, true);
}

// Frame cost of the stand-in mediation SDK with every unit live, and the cost of one
// rewarded request from the ad module to its completion.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/App.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/JobManager.h"
#include "framework/StaticReset.h"
#include "platform/MaxSdk.h"
#include "services/ADMudule.h"
#include "services/MAXSDKManager.h"
#include "services/SDKConst.h"
#include "services/SDKManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct NullRenderer : platform::IMaxAdRenderer {
    std::size_t views = 0;
    void DrawAds(const platform::MaxAdScreen& screen) override { views += screen.views.size(); }
};

// An engine with the SDK up, every load filling at once.
struct AdsEngine {
    engine::FakeClock* clock = nullptr;
    std::unique_ptr<engine::Engine> eng;
    NullRenderer renderer;
    AdsEngine() {
        Tessel::StaticReset::ResetAll();
        auto c = std::make_unique<engine::FakeClock>();
        clock = c.get();
        engine::EngineConfig cfg;
        cfg.clock = std::move(c);
        cfg.echoLog = false;
        eng = std::make_unique<engine::Engine>(std::move(cfg));
        eng->world().CreateGameObject("Jobs")->AddComponent<JobManager>();
        App::Instance();
        // Finished showings are counted in GameStatic, as the game has it.
        ADMudule::SetWatchADPlus([] { App::Instance().GameStatic().WatchADPlus(); });
        auto& sdk = platform::MaxSdk::Instance();
        platform::MaxSdkSettings s;
        s.initSeconds = 0;
        for (auto* unit : {&s.interstitial, &s.rewarded, &s.banner, &s.mrec})
            *unit = {1.f, 0.f, 0.f};
        s.rewardedClosableAfter = 0;
        sdk.SetSettings(s);
        sdk.SetRenderer(&renderer);
        SDKManager::InitSDK();
        for (int i = 0; i < 10; ++i) Frame();
        MAXSDKManager::Instance()->ShowBanner();
        SDKManager::ShowMRec();
        Frame();
        Frame();
    }
    ~AdsEngine() {
        platform::MaxSdk::Instance().SetRenderer(nullptr);
        eng.reset();
        Tessel::StaticReset::ResetAll();
    }
    void Frame() {
        clock->Advance(kFrame);
        eng->Tick();
    }
};

// The same engine frame without the SDK, for comparison.
void BM_FrameWithoutAds(benchmark::State& state) {
    Tessel::StaticReset::ResetAll();
    auto c = std::make_unique<engine::FakeClock>();
    engine::FakeClock* clock = c.get();
    engine::EngineConfig cfg;
    cfg.clock = std::move(c);
    cfg.echoLog = false;
    auto eng = std::make_unique<engine::Engine>(std::move(cfg));
    eng->world().CreateGameObject("Jobs")->AddComponent<JobManager>();
    App::Instance();
    for (auto _ : state) {
        clock->Advance(kFrame);
        eng->Tick();
    }
    eng.reset();
    Tessel::StaticReset::ResetAll();
}
BENCHMARK(BM_FrameWithoutAds);

void BM_FrameWithAdsOnScreen(benchmark::State& state) {
    AdsEngine e;
    for (auto _ : state) e.Frame();
    benchmark::DoNotOptimize(e.renderer.views);
}
BENCHMARK(BM_FrameWithAdsOnScreen);

// Request, one frame to show, close, one frame for the completion, reload.
void BM_RewardedRequestToCompletion(benchmark::State& state) {
    AdsEngine e;
    auto& sdk = platform::MaxSdk::Instance();
    int completed = 0;
    for (auto _ : state) {
        ADMudule::ShowRewardedAd(RewardPos::WinDouble, [&](bool ok) { completed += ok; });
        e.Frame();
        sdk.CloseShownAd();
        e.Frame();
        e.Frame();
    }
    if (completed != static_cast<int>(state.iterations()))
        state.SkipWithError("a request did not complete");
}
BENCHMARK(BM_RewardedRequestToCompletion);

}  // namespace

#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "platform/MaxAdScreen.h"
#include "platform/MaxSdkSettings.h"

namespace platform {

enum class MaxErrorCode : std::int32_t {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    SdkNotInitialized = -5601,
};

const char* MaxErrorCodeName(MaxErrorCode code);

struct MaxAdInfo {
    std::string AdUnitIdentifier;
    MaxAdFormat AdFormat = MaxAdFormat::Interstitial;
    std::string NetworkName = "Simulated";
    std::string Placement;
    double Revenue = 0;
};

struct MaxErrorInfo {
    MaxErrorCode Code = MaxErrorCode::Unspecified;
    std::string Message;
};

struct MaxReward {
    std::string Label = "reward";
    int Amount = 1;
};

struct MaxSdkConfiguration {
    bool IsSuccessfullyInitialized = false;
    std::string CountryCode = "US";
};

// Fixed places of a banner or MREC on the screen.
enum class AdViewPosition : std::int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};
using BannerPosition = AdViewPosition;

// The callbacks of one ad format. Full-screen formats raise the load, display,
// click and hidden events (rewarded also the reward); banners and MRECs raise the
// load events, the click and expanded/collapsed.
struct MaxAdCallbacks {
    engine::Event<const std::string&, const MaxAdInfo&> OnAdLoadedEvent;
    engine::Event<const std::string&, const MaxErrorInfo&> OnAdLoadFailedEvent;
    engine::Event<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> OnAdDisplayFailedEvent;
    engine::Event<const std::string&, const MaxAdInfo&> OnAdDisplayedEvent;
    engine::Event<const std::string&, const MaxAdInfo&> OnAdClickedEvent;
    engine::Event<const std::string&, const MaxAdInfo&> OnAdHiddenEvent;
    engine::Event<const std::string&, const MaxReward&, const MaxAdInfo&> OnAdReceivedRewardEvent;
    engine::Event<const std::string&, const MaxAdInfo&> OnAdExpandedEvent;
    engine::Event<const std::string&, const MaxAdInfo&> OnAdCollapsedEvent;
};

// Our stand-in for the ad mediation SDK. Ad units load after a latency and fill
// with a chance (MaxSdkSettings, randomness from the engine's generator); a shown
// interstitial or rewarded video covers the screen with a countdown until the
// player closes it, and pauses the application meanwhile, as a phone does: the
// engine's pause comes after the displayed callback and ends before the hidden one.
// Every callback is delivered from this component's Update, on the main thread,
// never from inside the call that caused it.
class MaxSdk final : public engine::Component {
public:
    // The SDK of this run, on its own object that survives scene loads; made on
    // first use.
    static MaxSdk& Instance();
    // Null when none was made or it is gone (shutdown).
    static MaxSdk* Existing() { return s_instance.Get(); }

    const MaxSdkSettings& Settings() const { return _settings; }
    void SetSettings(const MaxSdkSettings& settings) { _settings = settings; }
    void SetAutoClose(bool autoClose) { _settings.autoClose = autoClose; }

    // Start-up.
    void SetSdkKey(const std::string& key) { _sdkKey = key; }
    void SetUserId(const std::string& userId) { _userId = userId; }
    const std::string& UserId() const { return _userId; }
    void SetVerboseLogging(bool verbose) { _verbose = verbose; }
    // Needs the SDK key; reports through OnSdkInitializedEvent after initSeconds.
    void InitializeSdk();
    bool IsInitialized() const { return _initialized; }
    engine::Event<const MaxSdkConfiguration&> OnSdkInitializedEvent;

    MaxAdCallbacks Interstitial;
    MaxAdCallbacks Rewarded;
    MaxAdCallbacks Banner;
    MaxAdCallbacks MRec;

    // Full-screen ads. A load while the unit is loading or holds an ad does nothing.
    void LoadInterstitial(const std::string& adUnitIdentifier);
    bool IsInterstitialReady(const std::string& adUnitIdentifier) const;
    void ShowInterstitial(const std::string& adUnitIdentifier, const std::string& placement = {});
    void LoadRewardedAd(const std::string& adUnitIdentifier);
    bool IsRewardedAdReady(const std::string& adUnitIdentifier) const;
    void ShowRewardedAd(const std::string& adUnitIdentifier, const std::string& placement = {});

    // Banners and MRECs load as soon as they are created and are drawn while shown
    // and loaded.
    void CreateBanner(const std::string& adUnitIdentifier, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& adUnitIdentifier, engine::Color color);
    void ShowBanner(const std::string& adUnitIdentifier);
    void HideBanner(const std::string& adUnitIdentifier);
    void CreateMRec(const std::string& adUnitIdentifier, AdViewPosition position);
    void ShowMRec(const std::string& adUnitIdentifier);
    void HideMRec(const std::string& adUnitIdentifier);
    void UpdateMRecPosition(const std::string& adUnitIdentifier, AdViewPosition position);
    // Top-left corner in density-independent pixels from the top-left of the screen.
    void UpdateMRecPosition(const std::string& adUnitIdentifier, float x, float y);
    // In density-independent pixels; empty for an unknown unit.
    engine::Rect GetMRecLayout(const std::string& adUnitIdentifier) const;
    // Pixels per density-independent pixel.
    float GetScreenDensity() const;
    // A banner's height in density-independent pixels, as the phones' SDKs make it.
    static constexpr float BannerHeightDp = 50.f;

    // The shown full-screen ad and the visible placeholders, for drawing.
    MaxAdScreen Screen() const;
    bool IsShowingFullscreenAd() const { return _shown.has_value(); }
    // Someone else's application pause (the minimised window's) that would end while a
    // full-screen ad shows: the ad keeps it and ends it as it closes. False (and the
    // pause is not taken) while no full-screen ad shows.
    bool KeepApplicationPaused();
    // The overlay's close button. False (and nothing happens) while no ad is shown
    // or it may not be closed yet.
    bool CloseShownAd();
    // A press on the screen in pixels. True when an ad took it: the close button,
    // anywhere on a full-screen ad (a click), or a banner or MREC (a click).
    bool HandlePointerDown(engine::Vec2 pixel);
    // Not owned; the renderer outlives its registration or clears it.
    void SetRenderer(IMaxAdRenderer* renderer) { _renderer = renderer; }

    // Loads started for the unit since start-up (tools and tests).
    int LoadCount(const std::string& adUnitIdentifier) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class UnitState { Idle, Loading, Ready };
    struct Unit {
        MaxAdFormat format = MaxAdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        int loads = 0;
        // Banners and MRECs only.
        bool created = false;
        bool wantVisible = false;
        AdViewPosition position = AdViewPosition::BottomCenter;
        std::optional<engine::Vec2> customPosition;  // dp
        engine::Color background{0, 0, 0, 1};
        MaxAdInfo loadInfo;  // what its load callbacks carry, made once
    };
    struct Shown {
        MaxAdFormat format;
        std::string unit;
        std::string placement;
        double shownAt;
        float duration;
        float closableAfter;
        bool rewardEarned = false;
    };
    struct Pending {
        double at;
        std::uint64_t seq;
        std::function<void()> fire;
    };

    double Now() const;
    // The ads' own stream, seeded from the game's seed on first use: when and whether
    // an ad loads never shifts the draws a battle takes.
    engine::Random& Rng();
    void Post(double delay, std::function<void()> fire);
    void DeliverDue();
    void AdvanceShownAd();
    void GrantRewardIfDue();
    Unit* FindUnit(const std::string& id, MaxAdFormat format, const char* call);
    Unit& UnitFor(const std::string& id, MaxAdFormat format);
    const MaxAdUnitSettings& UnitSettings(MaxAdFormat format) const;
    MaxAdCallbacks& CallbacksFor(MaxAdFormat format);
    MaxAdInfo InfoFor(const std::string& id, MaxAdFormat format,
                      const std::string& placement = {}) const;
    void StartLoad(const std::string& id, MaxAdFormat format);
    void Show(const std::string& id, MaxAdFormat format, const std::string& placement);
    void CloseShown();
    void SetApplicationPaused(bool paused);
    void SetViewVisible(const std::string& id, MaxAdFormat format, bool visible);
    bool ShownClosable() const;
    engine::Rect ViewRect(const Unit& unit) const;  // pixels
    engine::Rect CloseButtonRect() const;           // pixels
    // The line is "[MaxSdk] " and the parts, made in a buffer kept for the next line.
    void Verbose(std::string_view part, std::string_view more = {}) const;
    void Error(const std::string& line) const;

    static inline engine::Weak<MaxSdk> s_instance;

    MaxSdkSettings _settings;
    std::string _sdkKey;
    std::string _userId;
    bool _verbose = false;
    mutable std::string _line;
    bool _initializing = false;
    bool _initialized = false;
    std::map<std::string, Unit> _units;
    std::vector<std::string> _viewOrder;  // banners and MRECs in creation order
    std::optional<Shown> _shown;
    bool _pausedApplication = false;  // the engine's pause is ours, for the shown ad
    std::vector<Pending> _pending;
    std::uint64_t _nextSeq = 0;
    IMaxAdRenderer* _renderer = nullptr;
    engine::EventId _renderHook = 0;
    engine::Random _random;
    bool _randomSeeded = false;
};

}  // namespace platform

/*
 * Simulates an ad SDK inside the engine: ad units load with a random delay and fill, full-screen
 * ads count down and pause the application, and banners and MRECs sit over the game. Public calls
 * change unit state at once, while their events go through a queue that Update empties, so
 * listeners do not run inside the call that caused them. A unit goes from Idle to Loading to
 * Ready, or back to Idle when there is no fill. Screen() turns this state into the picture for the
 * renderer, and HandlePointerDown uses the same picture to decide which ad a press hits.
 */
#include "platform/MaxSdk.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace platform {

namespace {
// Sizes in dp, which GetScreenDensity turns into pixels.
constexpr float kBannerHeightDp = MaxSdk::BannerHeightDp;
constexpr float kMRecWidthDp = 300.f;
constexpr float kMRecHeightDp = 250.f;
constexpr float kCloseButtonDp = 40.f;
constexpr float kCloseMarginDp = 12.f;

// One chance in [0, 1]; no draw is taken for the certain cases.
bool Roll(engine::Random& random, float chance) {
    if (chance <= 0.f) return false;
    if (chance >= 1.f) return true;
    return random.Value() < chance;
}

bool IsFullscreen(MaxAdFormat f) {
    return f == MaxAdFormat::Interstitial || f == MaxAdFormat::Rewarded;
}
}  // namespace

const char* MaxAdFormatName(MaxAdFormat format) {
    switch (format) {
        case MaxAdFormat::Banner:
            return "BANNER";
        case MaxAdFormat::MRec:
            return "MREC";
        case MaxAdFormat::Interstitial:
            return "INTER";
        case MaxAdFormat::Rewarded:
            return "REWARDED";
    }
    return "UNKNOWN";
}

const char* MaxErrorCodeName(MaxErrorCode code) {
    switch (code) {
        case MaxErrorCode::Unspecified:
            return "Unspecified";
        case MaxErrorCode::NoFill:
            return "NoFill";
        case MaxErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case MaxErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case MaxErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case MaxErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case MaxErrorCode::SdkNotInitialized:
            return "SdkNotInitialized";
    }
    // A value outside the enum gets the same name as Unspecified.
    return "Unspecified";
}

// Looks for the live instance first, then for one already in the world, and makes one only when
// both fail. The new object is marked to survive scene loads, because unit states and queued
// events live in it.
MaxSdk& MaxSdk::Instance() {
    if (MaxSdk* live = s_instance.Get()) return *live;
    auto& world = engine::Engine::Get().world();
    if (MaxSdk* found = world.FindObjectOfType<MaxSdk>(true)) {
        s_instance = engine::MakeWeak(found);
        return *found;
    }
    engine::GameObject* go = world.CreateGameObject("MaxSdk");
    go->DontDestroyOnLoad();
    MaxSdk* made = go->AddComponent<MaxSdk>();
    s_instance = engine::MakeWeak(made);
    return *made;
}

void MaxSdk::Awake() {
    _settings = MaxSdkSettings::Load();
    // An instance that is already registered keeps its place.
    if (!s_instance) s_instance = engine::MakeWeak(this);
    // Room for the lines and callbacks of a battle's ad loads, made before it starts.
    _line.reserve(256);
    _pending.reserve(32);
}

void MaxSdk::OnEnable() {
    // The hook captures this object, so OnDisable has to remove it before the object can go away.
    // Without a renderer set, nothing is drawn.
    _renderHook = engine::Engine::Get().onRender.Add([this] {
        if (_renderer) _renderer->DrawAds(Screen());
    });
}

void MaxSdk::OnDisable() {
    engine::Engine::Get().onRender.Remove(_renderHook);
    _renderHook = 0;
}

// The ad is advanced first, so a reward or close that falls due now can have its events delivered
// in this same pass.
void MaxSdk::Update() {
    AdvanceShownAd();
    DeliverDue();
}

double MaxSdk::Now() const {
    return engine::Engine::Get().time().realtimeSinceStartup();
}

// Queues a callback for a time on the Now() clock. A negative delay counts as zero, and the
// sequence number keeps callbacks with equal times in posting order.
void MaxSdk::Post(double delay, std::function<void()> fire) {
    _pending.push_back({Now() + std::max(0.0, delay), _nextSeq++, std::move(fire)});
}

// Fires the due callbacks, earliest time first and then lowest sequence number. At now = 1.5,
// entries (1.0, seq 5), (1.0, seq 3) and (2.0, seq 4) fire as 3, then 5, and 4 stays queued.
void MaxSdk::DeliverDue() {
    const double now = Now();
    // Callbacks posted while delivering wait for the next frame, as a real SDK's
    // posts to the main thread do.
    const std::uint64_t limit = _nextSeq;
    // The queue is searched afresh for each callback, because a fired one may post more and so
    // invalidate iterators into the vector.
    for (;;) {
        auto due = _pending.end();
        for (auto it = _pending.begin(); it != _pending.end(); ++it) {
            if (it->at > now || it->seq >= limit) continue;
            if (due == _pending.end() || it->at < due->at ||
                (it->at == due->at && it->seq < due->seq))
                due = it;
        }
        if (due == _pending.end()) return;
        // The callback is moved out and its entry erased before the call, so it can safely change
        // the queue it came from and cannot be picked twice.
        auto fire = std::move(due->fire);
        _pending.erase(due);
        fire();
    }
}

// Builds the line in one reused buffer, which spares an allocation once it has grown. Passing the
// text in two parts also spares the caller a joined string. Neither part may point into that
// buffer, as the first assignment overwrites it.
void MaxSdk::Verbose(std::string_view part, std::string_view more) const {
    if (!_verbose) return;
    _line.assign("[MaxSdk] ");
    _line += part;
    _line += more;
    engine::Engine::Get().log().Write(engine::LogType::Log, _line);
}

// Errors are written whether or not verbose logging is on.
void MaxSdk::Error(const std::string& line) const {
    engine::Engine::Get().log().Write(engine::LogType::Error, "[MaxSdk] " + line);
}

// Starts once; calls made while starting or afterwards only log. Without a key nothing is marked
// as started, so a later call can still succeed once a key is set.
void MaxSdk::InitializeSdk() {
    if (_initialized || _initializing) {
        Verbose("InitializeSdk: already started");
        return;
    }
    if (_sdkKey.empty()) {
        Error("InitializeSdk: no SDK key was set; the SDK stays uninitialized");
        return;
    }
    _initializing = true;
    Verbose("initializing for user " + _userId);
    Post(_settings.initSeconds, [this] {
        // Both flags change before the event, so a listener can load ads or create banners
        // straight from it.
        _initializing = false;
        _initialized = true;
        Verbose("initialized");
        OnSdkInitializedEvent.Invoke(MaxSdkConfiguration{true});
    });
}

// Returns a reference to one of this object's own event sets. Queued callbacks may keep it, since
// the queue belongs to the same object.
MaxAdCallbacks& MaxSdk::CallbacksFor(MaxAdFormat format) {
    switch (format) {
        case MaxAdFormat::Banner:
            return Banner;
        case MaxAdFormat::MRec:
            return MRec;
        case MaxAdFormat::Interstitial:
            return Interstitial;
        case MaxAdFormat::Rewarded:
            return Rewarded;
    }
    return Interstitial;
}

const MaxAdUnitSettings& MaxSdk::UnitSettings(MaxAdFormat format) const {
    switch (format) {
        case MaxAdFormat::Banner:
            return _settings.banner;
        case MaxAdFormat::MRec:
            return _settings.mrec;
        case MaxAdFormat::Interstitial:
            return _settings.interstitial;
        case MaxAdFormat::Rewarded:
            return _settings.rewarded;
    }
    return _settings.interstitial;
}

MaxAdInfo MaxSdk::InfoFor(const std::string& id, MaxAdFormat format,
                          const std::string& placement) const {
    MaxAdInfo info;
    info.AdUnitIdentifier = id;
    info.AdFormat = format;
    info.Placement = placement;
    return info;
}

// Finds a unit that must have the given format. An unknown id gives null silently, while a format
// mismatch is also logged under the name of the call, so callers decide how to report the first
// case.
MaxSdk::Unit* MaxSdk::FindUnit(const std::string& id, MaxAdFormat format, const char* call) {
    auto it = _units.find(id);
    if (it == _units.end()) return nullptr;
    if (it->second.format != format) {
        Error(std::string(call) + ": ad unit " + id + " is a " +
              MaxAdFormatName(it->second.format) + " unit");
        return nullptr;
    }
    return &it->second;
}

// Creates the unit on first use and fixes its format then. For an existing id the format argument
// is ignored, so callers must check the format themselves. The info for load events is built once
// here and has no placement.
MaxSdk::Unit& MaxSdk::UnitFor(const std::string& id, MaxAdFormat format) {
    auto [it, inserted] = _units.try_emplace(id);
    if (inserted) {
        it->second.format = format;
        it->second.loadInfo = InfoFor(id, format);
    }
    return it->second;
}

// Counts the loads that really started, including automatic reloads of banners and MRECs; requests
// refused or ignored by StartLoad do not count.
int MaxSdk::LoadCount(const std::string& adUnitIdentifier) const {
    auto it = _units.find(adUnitIdentifier);
    return it == _units.end() ? 0 : it->second.loads;
}

// Common path of all loads. Refusals for a missing start or a wrong format are reported through
// the load-failed event, but an empty id is only logged. A unit that is already loading or holding
// an ad ignores the request without any event.
void MaxSdk::StartLoad(const std::string& id, MaxAdFormat format) {
    auto& events = CallbacksFor(format);
    auto fail = [this, &events, id](MaxErrorCode code, std::string message) {
        Post(0, [&events, id, code, message] {
            events.OnAdLoadFailedEvent.Invoke(id, MaxErrorInfo{code, message});
        });
    };
    if (id.empty()) {
        Error(std::string("load: empty ad unit id for a ") + MaxAdFormatName(format) + " ad");
        return;
    }
    if (!_initialized) {
        Error("load " + id + ": the SDK is not initialized");
        fail(MaxErrorCode::SdkNotInitialized, "SDK not initialized");
        return;
    }
    // Checked before UnitFor, which would return the existing unit whatever its format.
    if (auto it = _units.find(id); it != _units.end() && it->second.format != format) {
        Error("load " + id + ": the unit is a " + MaxAdFormatName(it->second.format) + " unit");
        fail(MaxErrorCode::AdLoadFailed, "wrong ad format for the unit");
        return;
    }
    Unit& unit = UnitFor(id, format);
    if (unit.state != UnitState::Idle) {
        Verbose("load " + id + ": already loading or loaded");
        return;
    }
    unit.state = UnitState::Loading;
    ++unit.loads;
    const MaxAdUnitSettings& s = UnitSettings(format);
    // Equal or reversed bounds give the minimum and take no random draw.
    const double latency =
        s.minLatency < s.maxLatency ? Rng().Range(s.minLatency, s.maxLatency) : s.minLatency;
    Verbose("loading ", id);
    Post(latency, [this, id, format] {
        // The unit is looked up again by id, and the result is dropped unless it is still waiting
        // for a load.
        Unit* u = FindUnit(id, format, "load");
        if (!u || u->state != UnitState::Loading) return;
        auto& ev = CallbacksFor(format);
        // The fill is decided when the delay has passed, not when the load was requested.
        if (Roll(Rng(), UnitSettings(format).fillRate)) {
            u->state = UnitState::Ready;
            Verbose("loaded ", id);
            ev.OnAdLoadedEvent.Invoke(id, u->loadInfo);
            return;
        }
        // Back to Idle before the event, so a listener can request the next load directly from its
        // failure handler.
        u->state = UnitState::Idle;
        Verbose("no fill for ", id);
        // Banners and MRECs reload on their own after a pause; full-screen ads wait for the game
        // to ask again.
        if (!IsFullscreen(format)) {
            Post(_settings.viewRetrySeconds, [this, id, format] {
                Unit* v = FindUnit(id, format, "reload");
                // If a listener has started a load in the meantime, the unit is no longer Idle and
                // this retry does nothing.
                if (v && v->created && v->state == UnitState::Idle) StartLoad(id, format);
            });
        }
        ev.OnAdLoadFailedEvent.Invoke(id, MaxErrorInfo{MaxErrorCode::NoFill, "No fill"});
    });
}

void MaxSdk::LoadInterstitial(const std::string& adUnitIdentifier) {
    StartLoad(adUnitIdentifier, MaxAdFormat::Interstitial);
}
void MaxSdk::LoadRewardedAd(const std::string& adUnitIdentifier) {
    StartLoad(adUnitIdentifier, MaxAdFormat::Rewarded);
}

bool MaxSdk::IsInterstitialReady(const std::string& adUnitIdentifier) const {
    auto it = _units.find(adUnitIdentifier);
    return it != _units.end() && it->second.format == MaxAdFormat::Interstitial &&
           it->second.state == UnitState::Ready;
}

bool MaxSdk::IsRewardedAdReady(const std::string& adUnitIdentifier) const {
    auto it = _units.find(adUnitIdentifier);
    return it != _units.end() && it->second.format == MaxAdFormat::Rewarded &&
           it->second.state == UnitState::Ready;
}

void MaxSdk::ShowInterstitial(const std::string& adUnitIdentifier, const std::string& placement) {
    Show(adUnitIdentifier, MaxAdFormat::Interstitial, placement);
}

void MaxSdk::ShowRewardedAd(const std::string& adUnitIdentifier, const std::string& placement) {
    Show(adUnitIdentifier, MaxAdFormat::Rewarded, placement);
}

// Shows a loaded full-screen ad, or posts a display-failed event with the reason. The checks run
// in order: started SDK, ready ad, no other ad on screen. An ad refused because another is showing
// stays Ready and can be shown later.
void MaxSdk::Show(const std::string& id, MaxAdFormat format, const std::string& placement) {
    // The queued callback keeps only the message pointer, so messages must be string literals or
    // live as long.
    auto fail = [&](MaxErrorCode code, const char* message) {
        Verbose("show " + id + " failed: " + message);
        const MaxAdInfo info = InfoFor(id, format, placement);
        auto& ev = CallbacksFor(format);
        Post(0, [&ev, id, code, message, info] {
            ev.OnAdDisplayFailedEvent.Invoke(id, MaxErrorInfo{code, message}, info);
        });
    };
    Unit* unit = FindUnit(id, format, "show");
    if (!_initialized) return fail(MaxErrorCode::SdkNotInitialized, "SDK not initialized");
    if (!unit || unit->state != UnitState::Ready)
        return fail(MaxErrorCode::FullscreenAdNotReady, "no ad ready");
    if (_shown) return fail(MaxErrorCode::FullscreenAdAlreadyShowing, "another ad is showing");
    // Cleared before the display roll, so an ad that fails to display is used up as well and has
    // to be loaded again.
    unit->state = UnitState::Idle;  // an ad is shown once
    if (Roll(Rng(), _settings.displayFailRate))
        return fail(MaxErrorCode::AdDisplayFailed, "the ad could not be displayed");
    const bool rewarded = format == MaxAdFormat::Rewarded;
    // The ad counts as showing from this moment, although its displayed event and the pause are
    // still queued.
    _shown =
        Shown{format,
              id,
              placement,
              Now(),
              rewarded ? _settings.rewardedSeconds : _settings.interstitialSeconds,
              rewarded ? _settings.rewardedClosableAfter : _settings.interstitialClosableAfter};
    Verbose("showing " + id);
    const MaxAdInfo info = InfoFor(id, format, placement);
    auto& ev = CallbacksFor(format);
    Post(0, [&ev, id, info] { ev.OnAdDisplayedEvent.Invoke(id, info); });
    // The ad's own screen takes over, and the application is paused as on a phone.
    Post(0, [this] { SetApplicationPaused(true); });
}

// Only a pause this class holds is ended by it. If the engine was already paused when the ad
// appeared, the flag stays false and closing the ad leaves that pause in place.
void MaxSdk::SetApplicationPaused(bool paused) {
    auto& engine = engine::Engine::Get();
    if (paused) {
        if (engine.Paused()) return;  // someone else's pause: not ours to end
        _pausedApplication = true;
        Verbose("application paused");
        engine.SetPaused(true);
    } else if (_pausedApplication) {
        _pausedApplication = false;
        Verbose("application resumed");
        engine.SetPaused(false);
    }
}

// Takes over the application pause while an ad is showing, and returns true to say so. With the
// flag set, closing the ad ends the pause even if something else began it.
bool MaxSdk::KeepApplicationPaused() {
    if (!_shown) return false;
    if (!_pausedApplication) Verbose("application pause kept for the ad");
    _pausedApplication = true;
    return true;
}

// Posts the reward once a rewarded ad has run its full duration. It is reached both every update
// and on closing, so rewardEarned keeps it from being paid twice.
void MaxSdk::GrantRewardIfDue() {
    if (!_shown || _shown->format != MaxAdFormat::Rewarded || _shown->rewardEarned) return;
    if (Now() - _shown->shownAt < _shown->duration) return;
    _shown->rewardEarned = true;
    const MaxAdInfo info = InfoFor(_shown->unit, _shown->format, _shown->placement);
    Post(0, [this, id = _shown->unit, info] {
        Rewarded.OnAdReceivedRewardEvent.Invoke(id, MaxReward{}, info);
    });
}

void MaxSdk::AdvanceShownAd() {
    if (!_shown) return;
    GrantRewardIfDue();
    // The reward check comes first, though CloseShown repeats it for closes that arrive through a
    // press.
    if (_settings.autoClose && Now() - _shown->shownAt >= _shown->duration) CloseShown();
}

bool MaxSdk::ShownClosable() const {
    // The ad can be closed after the shorter of the two times: with closableAfter at 30 and a
    // duration of 15 it can be closed at 15 seconds. Closing a rewarded ad before its duration has
    // passed earns nothing.
    return _shown && Now() - _shown->shownAt >= std::min(_shown->closableAfter, _shown->duration);
}

// Closes the ad as the close button would, and returns false if there is none or it may not be
// closed yet.
bool MaxSdk::CloseShownAd() {
    if (!ShownClosable()) return false;
    CloseShown();
    return true;
}

// Needs an ad on screen, since it reads _shown unchecked. Events are queued as reward, resume,
// hidden, so a listener to the hidden event already knows whether the reward was earned.
void MaxSdk::CloseShown() {
    GrantRewardIfDue();  // a video closed right at its end still earns its reward
    // Copied because the reset destroys the original, and the fields are still needed for the
    // events.
    const Shown shown = *_shown;
    _shown.reset();
    Verbose("hidden " + shown.unit);
    const MaxAdInfo info = InfoFor(shown.unit, shown.format, shown.placement);
    auto& ev = CallbacksFor(shown.format);
    // The application comes back before the SDK tells it the ad was closed.
    Post(0, [this] { SetApplicationPaused(false); });
    Post(0, [&ev, id = shown.unit, info] { ev.OnAdHiddenEvent.Invoke(id, info); });
}

// Registers a banner and starts its first load. It appears only once it is both loaded and wanted
// visible, so ShowBanner may come before the load has finished.
void MaxSdk::CreateBanner(const std::string& adUnitIdentifier, BannerPosition position) {
    if (!_initialized)
        return Error("CreateBanner " + adUnitIdentifier + ": the SDK is not initialized");
    if (auto it = _units.find(adUnitIdentifier); it != _units.end() && it->second.created) {
        return Verbose("CreateBanner " + adUnitIdentifier + ": already created");
    }
    Unit& unit = UnitFor(adUnitIdentifier, MaxAdFormat::Banner);
    // An id first used for another format keeps that format, and is refused here.
    if (unit.format != MaxAdFormat::Banner)
        return Error("CreateBanner " + adUnitIdentifier + ": not a banner unit");
    unit.created = true;
    unit.position = position;
    // The order of creation is the drawing list that Screen() walks. Each id enters once, because
    // a created unit returns early above.
    _viewOrder.push_back(adUnitIdentifier);
    StartLoad(adUnitIdentifier, MaxAdFormat::Banner);
}

// Follows the same steps as CreateBanner, with the MREC format and size.
void MaxSdk::CreateMRec(const std::string& adUnitIdentifier, AdViewPosition position) {
    if (!_initialized)
        return Error("CreateMRec " + adUnitIdentifier + ": the SDK is not initialized");
    if (auto it = _units.find(adUnitIdentifier); it != _units.end() && it->second.created) {
        return Verbose("CreateMRec " + adUnitIdentifier + ": already created");
    }
    Unit& unit = UnitFor(adUnitIdentifier, MaxAdFormat::MRec);
    if (unit.format != MaxAdFormat::MRec)
        return Error("CreateMRec " + adUnitIdentifier + ": not an MREC unit");
    unit.created = true;
    unit.position = position;
    _viewOrder.push_back(adUnitIdentifier);
    StartLoad(adUnitIdentifier, MaxAdFormat::MRec);
}

// Only records the wish; Screen() combines it with the load state each time. Hiding a view
// therefore keeps its loaded ad, and showing it again needs no new load.
void MaxSdk::SetViewVisible(const std::string& id, MaxAdFormat format, bool visible) {
    Unit* unit = FindUnit(id, format, visible ? "show" : "hide");
    if (!unit || !unit->created)
        return Error(std::string(visible ? "show " : "hide ") + id + ": not created");
    unit->wantVisible = visible;
}

void MaxSdk::SetBannerBackgroundColor(const std::string& adUnitIdentifier, engine::Color color) {
    Unit* unit = FindUnit(adUnitIdentifier, MaxAdFormat::Banner, "SetBannerBackgroundColor");
    if (!unit || !unit->created)
        return Error("SetBannerBackgroundColor " + adUnitIdentifier + ": not created");
    unit->background = color;
}

void MaxSdk::ShowBanner(const std::string& adUnitIdentifier) {
    SetViewVisible(adUnitIdentifier, MaxAdFormat::Banner, true);
}
void MaxSdk::HideBanner(const std::string& adUnitIdentifier) {
    SetViewVisible(adUnitIdentifier, MaxAdFormat::Banner, false);
}
void MaxSdk::ShowMRec(const std::string& adUnitIdentifier) {
    SetViewVisible(adUnitIdentifier, MaxAdFormat::MRec, true);
}
void MaxSdk::HideMRec(const std::string& adUnitIdentifier) {
    SetViewVisible(adUnitIdentifier, MaxAdFormat::MRec, false);
}

void MaxSdk::UpdateMRecPosition(const std::string& adUnitIdentifier, AdViewPosition position) {
    Unit* unit = FindUnit(adUnitIdentifier, MaxAdFormat::MRec, "UpdateMRecPosition");
    if (!unit || !unit->created)
        return Error("UpdateMRecPosition " + adUnitIdentifier + ": not created");
    unit->position = position;
    // A custom position takes precedence in ViewRect, so it must be cleared for the named one to
    // apply.
    unit->customPosition.reset();
}

// Places the top-left corner in dp from the top-left of the screen. The named position is kept but
// has no effect until the other overload clears this one.
void MaxSdk::UpdateMRecPosition(const std::string& adUnitIdentifier, float x, float y) {
    Unit* unit = FindUnit(adUnitIdentifier, MaxAdFormat::MRec, "UpdateMRecPosition");
    if (!unit || !unit->created)
        return Error("UpdateMRecPosition " + adUnitIdentifier + ": not created");
    unit->customPosition = engine::Vec2{x, y};
}

// Pixels per dp, with 160 dpi as 1: a 320 dpi screen gives 2. An unknown dpi gives 1, so callers
// can divide by the result.
float MaxSdk::GetScreenDensity() const {
    const float dpi = engine::Engine::Get().screen().dpi;
    return dpi > 0 ? dpi / 160.f : 1.f;
}

// A separate random stream, seeded from the engine's seed on first use. Ad rolls repeat with the
// same seed and do not advance the engine's own sequence.
engine::Random& MaxSdk::Rng() {
    if (!_randomSeeded) {
        _random.InitState(engine::Engine::Get().random().Seed() ^ 0x5eedad5u);
        _randomSeeded = true;
    }
    return _random;
}

// Rectangle in pixels. Banners span the full screen width, while MRECs scale with density. At
// density 2 on a 1080x1920 screen an MREC is 600x500, and BottomCenter puts it at x = 240, y =
// 1420.
engine::Rect MaxSdk::ViewRect(const Unit& unit) const {
    const auto& screen = engine::Engine::Get().screen();
    const float d = GetScreenDensity();
    const float w =
        unit.format == MaxAdFormat::Banner ? static_cast<float>(screen.width) : kMRecWidthDp * d;
    const float h = (unit.format == MaxAdFormat::Banner ? kBannerHeightDp : kMRecHeightDp) * d;
    if (unit.customPosition) return {unit.customPosition->x * d, unit.customPosition->y * d, w, h};
    const float left = 0, centre = (screen.width - w) / 2, right = screen.width - w;
    const float top = 0, middle = (screen.height - h) / 2, bottom = screen.height - h;
    switch (unit.position) {
        case AdViewPosition::TopLeft:
            return {left, top, w, h};
        case AdViewPosition::TopCenter:
            return {centre, top, w, h};
        case AdViewPosition::TopRight:
            return {right, top, w, h};
        case AdViewPosition::Centered:
            return {centre, middle, w, h};
        case AdViewPosition::CenterLeft:
            return {left, middle, w, h};
        case AdViewPosition::CenterRight:
            return {right, middle, w, h};
        case AdViewPosition::BottomLeft:
            return {left, bottom, w, h};
        case AdViewPosition::BottomCenter:
            return {centre, bottom, w, h};
        case AdViewPosition::BottomRight:
            return {right, bottom, w, h};
    }
    return {centre, bottom, w, h};
}

// Gives the MREC's place in dp, the unit UpdateMRecPosition takes. It is available from creation
// on, even while the ad is hidden or loading; otherwise the rectangle is empty.
engine::Rect MaxSdk::GetMRecLayout(const std::string& adUnitIdentifier) const {
    auto it = _units.find(adUnitIdentifier);
    if (it == _units.end() || it->second.format != MaxAdFormat::MRec || !it->second.created)
        return {};
    const engine::Rect px = ViewRect(it->second);
    const float d = GetScreenDensity();
    return {px.x / d, px.y / d, px.width / d, px.height / d};
}

engine::Rect MaxSdk::CloseButtonRect() const {
    const auto& screen = engine::Engine::Get().screen();
    const float d = GetScreenDensity();
    // Never smaller than a fingertip, whatever the screen's density says.
    const float size = std::max(kCloseButtonDp * d, 36.f),
                margin = std::max(kCloseMarginDp * d, 10.f);
    return {screen.width - margin - size, margin, size, size};
}

MaxAdScreen MaxSdk::Screen() const {
    MaxAdScreen out;
    for (const std::string& id : _viewOrder) {
        // Ids in _viewOrder must stay in _units, as at() throws for a missing one.
        const Unit& u = _units.at(id);
        // A view without a loaded ad is left out, so it neither draws nor takes presses.
        if (!u.created || !u.wantVisible || u.state != UnitState::Ready) continue;
        out.views.push_back({u.format, id, ViewRect(u), u.background});
    }
    if (_shown) {
        const auto& screen = engine::Engine::Get().screen();
        MaxAdScreen::Fullscreen f;
        f.format = _shown->format;
        f.adUnitIdentifier = _shown->unit;
        f.placement = _shown->placement;
        f.area = {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
        f.closeButton = CloseButtonRect();
        f.duration = _shown->duration;
        // Held at zero when the ad stays open past its end: 4 seconds into a 15 second ad leaves
        // 11, and 20 seconds in leaves 0.
        f.secondsLeft =
            static_cast<float>(std::max(0.0, _shown->duration - (Now() - _shown->shownAt)));
        f.closable = ShownClosable();
        f.rewardEarned = _shown->rewardEarned;
        out.fullscreen = std::move(f);
    }
    return out;
}

// Returns true when an ad takes the press. A full-screen ad takes all of them; one that does not
// close it, including a press on the close button too early, counts as a click.
bool MaxSdk::HandlePointerDown(engine::Vec2 pixel) {
    if (_shown) {
        if (ShownClosable() && CloseButtonRect().Contains(pixel)) {
            CloseShown();
        } else {
            const MaxAdInfo info = InfoFor(_shown->unit, _shown->format, _shown->placement);
            auto& ev = CallbacksFor(_shown->format);
            Post(0, [&ev, id = _shown->unit, info] { ev.OnAdClickedEvent.Invoke(id, info); });
        }
        return true;
    }
    const MaxAdScreen screen = Screen();
    // Walked backwards so that where views overlap, the one created last gets the press.
    for (auto it = screen.views.rbegin(); it != screen.views.rend(); ++it) {
        if (!it->area.Contains(pixel)) continue;
        const MaxAdInfo info = InfoFor(it->adUnitIdentifier, it->format);
        auto& ev = CallbacksFor(it->format);
        // One queued callback sends all three events, so no other queued event can come between
        // them.
        Post(0, [&ev, id = it->adUnitIdentifier, info] {
            ev.OnAdClickedEvent.Invoke(id, info);
            ev.OnAdExpandedEvent.Invoke(id, info);
            ev.OnAdCollapsedEvent.Invoke(id, info);
        });
        return true;
    }
    return false;
}

}  // namespace platform

/*
 * Drives the ad SDK in a simulated world and checks what it reports and draws. The fixture turns
 * the callbacks it listens to into short strings in one log, so a test can compare which events
 * came and in what order. Time passes just when a test steps the world, and the answers to load,
 * show and close calls arrive on a later step, not inside the call. A typical test loads until
 * ready, clears the log, shows an ad, runs past a limit set in the settings and reads the log
 * again. The last tests look at the screen handed to a renderer and at the overlay's pixels.
 */
#include "platform/MaxSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/OffscreenBackend.h"
#include "engine/Renderer.h"
#include "platform/AdOverlay.h"

namespace {

// One frame at 60 per second. Time tolerances below are multiples of it, since an answer can be
// noticed only at a frame's end.
constexpr double kDt = 1.0 / 60.0;
const std::string kInter = "inter-unit";
const std::string kReward = "reward-unit";

// The world is declared before the SDK reference, so it already exists when the constructor asks
// for the instance, and it is destroyed after the log.
class MaxSdkTest : public ::testing::Test {
protected:
    // Settings and key go in before InitializeSdk, and the handlers are added once the SDK is up,
    // so the log starts with nothing but the tests' own calls.
    MaxSdkTest() : sdk(platform::MaxSdk::Instance()) {
        sdk.SetSettings(Settings());
        sdk.SetSdkKey("test-key");
        sdk.InitializeSdk();
        Until([&] { return sdk.IsInitialized(); }, 2);
        sdk.Interstitial.OnAdLoadedEvent.Add(
            [this](const std::string& u, const platform::MaxAdInfo&) { Note("loaded " + u); });
        sdk.Interstitial.OnAdLoadFailedEvent.Add(
            [this](const std::string& u, const platform::MaxErrorInfo& e) {
                Note("load failed " + u + " " + platform::MaxErrorCodeName(e.Code));
            });
        // Both formats share these handlers; the unit id in each string tells them apart in the
        // common log.
        for (auto* ev : {&sdk.Interstitial, &sdk.Rewarded}) {
            ev->OnAdDisplayFailedEvent.Add([this](const std::string& u,
                                                  const platform::MaxErrorInfo& e,
                                                  const platform::MaxAdInfo&) {
                Note("display failed " + u + " " + platform::MaxErrorCodeName(e.Code));
            });
            ev->OnAdDisplayedEvent.Add([this](const std::string& u, const platform::MaxAdInfo&) {
                Note("displayed " + u);
            });
            ev->OnAdHiddenEvent.Add(
                [this](const std::string& u, const platform::MaxAdInfo&) { Note("hidden " + u); });
        }
        sdk.Rewarded.OnAdLoadedEvent.Add(
            [this](const std::string& u, const platform::MaxAdInfo&) { Note("loaded " + u); });
        sdk.Rewarded.OnAdReceivedRewardEvent.Add(
            [this](const std::string& u, const platform::MaxReward&, const platform::MaxAdInfo&) {
                Note("reward " + u);
            });
    }

    // The three numbers of a format are its fill rate and its shortest and longest latency, so
    // here each load succeeds after 0.2 s. Shown ads last 5 s and may be closed after 3 s, and the
    // tests choose their waiting times around these two limits.
    static platform::MaxSdkSettings Settings() {
        platform::MaxSdkSettings s;
        s.initSeconds = 0.5f;
        s.interstitial = s.rewarded = {1.f, 0.2f, 0.2f};
        s.interstitialSeconds = s.rewardedSeconds = 5.f;
        s.interstitialClosableAfter = s.rewardedClosableAfter = 3.f;
        return s;
    }
    // Real time, not game time: game time stands still while an ad is shown, so it could not
    // measure how long one lasted.
    double Now() { return w.engine().time().realtimeSinceStartup(); }
    void Note(const std::string& what) { events.push_back(what); }
    // Asks before each step, so a condition that already holds costs no frame. The condition is
    // asked once more after the loop, so one with a side effect is run again after it succeeded
    // and has to remember its answer if the result matters.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds && !done(); t += kDt) w.Step(kDt);
        return done();
    }
    // Leaves both formats ready and the log empty, so that a test's expected list need not begin
    // with the two loaded lines. A failed ASSERT here leaves this helper only; the calling test
    // runs on.
    void LoadBoth() {
        sdk.LoadInterstitial(kInter);
        sdk.LoadRewardedAd(kReward);
        ASSERT_TRUE(Until(
            [&] { return sdk.IsInterstitialReady(kInter) && sdk.IsRewardedAdReady(kReward); }, 2));
        events.clear();
    }

    TestWorld w;
    platform::MaxSdk& sdk;
    std::vector<std::string> events;
};

TEST_F(MaxSdkTest, LoadsAnswerAfterTheirLatencyWithTheirFill) {
    struct Case {
        float fill;
        std::string outcome;
        bool ready;
    };
    // Rates of 1 and 0 make the outcome certain, so no random draw decides this test.
    for (const Case& c : {Case{1.f, "loaded " + kInter, true},
                          Case{0.f, "load failed " + kInter + " NoFill", false}}) {
        SCOPED_TRACE(c.fill);
        auto s = sdk.Settings();
        // Changed after initialization: the new numbers have to hold for the next load.
        s.interstitial = {c.fill, 1.f, 2.f};
        sdk.SetSettings(s);
        events.clear();
        const double start = Now();
        // Compared as a difference, because the second case starts with the first one's load
        // already counted.
        const int loads = sdk.LoadCount(kInter);
        sdk.LoadInterstitial(kInter);
        sdk.LoadInterstitial(kInter);  // already loading: ignored
        EXPECT_EQ(sdk.LoadCount(kInter), loads + 1);
        ASSERT_TRUE(Until([&] { return !events.empty(); }, 3));
        const double took = Now() - start;
        EXPECT_GE(took, 1.0);
        // The longest latency plus two frames, for an answer that falls between steps.
        EXPECT_LE(took, 2.0 + 2 * kDt);
        EXPECT_EQ(events, std::vector<std::string>{c.outcome});
        EXPECT_EQ(sdk.IsInterstitialReady(kInter), c.ready);
        if (c.ready) {
            sdk.ShowInterstitial(kInter);  // spend it, so the next case loads afresh
            // Closing is refused for the first 3 s, so it is tried again on each frame; 6 s is
            // ample.
            Until([&] { return sdk.CloseShownAd(); }, 6);
            // Lets the hidden callback arrive now, before the next case clears the log.
            w.Step();
        }
    }
}

TEST(MaxSdkFillTest, FillRateIsASeededChance) {
    // Plays a whole session in a world of its own and returns one character per load, so two
    // sessions can be compared as strings.
    auto outcomes = [] {
        TestWorld w;
        auto& sdk = platform::MaxSdk::Instance();
        platform::MaxSdkSettings s;
        // With no wait for initialization and no latency, a single step is enough for each answer.
        s.initSeconds = 0;
        s.interstitial = {0.6f, 0.f, 0.f};
        s.autoClose = true;
        sdk.SetSettings(s);
        sdk.SetSdkKey("k");
        sdk.InitializeSdk();
        w.Step();
        std::string out;
        sdk.Interstitial.OnAdLoadedEvent.Add(
            [&](const std::string&, const platform::MaxAdInfo&) { out += '1'; });
        sdk.Interstitial.OnAdLoadFailedEvent.Add(
            [&](const std::string&, const platform::MaxErrorInfo&) { out += '0'; });
        // A filled ad is shown to its end before the next load, so each round begins without a
        // ready ad and adds exactly one character.
        for (int i = 0; i < 200; ++i) {
            sdk.LoadInterstitial("u");
            w.Step();
            if (sdk.IsInterstitialReady("u")) sdk.ShowInterstitial("u");
            while (sdk.IsShowingFullscreenAd()) w.Step(1.0);
            w.Step();
        }
        return out;
    };
    const std::string first = outcomes();
    // One answer to each load: none lost and none given twice.
    ASSERT_EQ(first.size(), 200u);
    const auto filled = std::count(first.begin(), first.end(), '1');
    // A rate of 0.6 over 200 loads gives 120 on average with a standard deviation of about 7, so
    // the bounds lie some four deviations away on either side.
    EXPECT_GT(filled, 90);
    EXPECT_LT(filled, 150);
    EXPECT_EQ(outcomes(), first) << "the same seed gives the same fills";
}

TEST_F(MaxSdkTest, ShownAdCountsDownAndClosesOnlyOnceAllowed) {
    LoadBoth();
    sdk.ShowInterstitial(kInter, "test");
    EXPECT_TRUE(events.empty()) << "callbacks never fire inside the call";
    EXPECT_FALSE(sdk.IsInterstitialReady(kInter)) << "an ad is shown once";
    w.Step();
    EXPECT_EQ(events, std::vector<std::string>{"displayed " + kInter});

    w.RunFor(2);
    auto shown = sdk.Screen().fullscreen;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->placement, "test");
    // Two of the ad's five seconds have passed; the tolerance takes in the extra frame stepped
    // before.
    EXPECT_NEAR(shown->secondsLeft, 3.0, 0.05);
    EXPECT_FALSE(shown->closable);
    EXPECT_FALSE(sdk.CloseShownAd());
    EXPECT_TRUE(sdk.HandlePointerDown(shown->closeButton.Center()))
        << "a press on the cover is the ad's, not the game's";

    // 2 s and 1.1 s make 3.1 s, just beyond the 3 s after which closing is allowed.
    w.RunFor(1.1);
    shown = sdk.Screen().fullscreen;
    ASSERT_TRUE(shown && shown->closable);
    events.clear();
    // The same press that was swallowed without effect before now closes the ad. The SDK stops
    // showing at once, while the hidden callback waits for the next step.
    EXPECT_TRUE(sdk.HandlePointerDown(shown->closeButton.Center()));
    EXPECT_FALSE(sdk.IsShowingFullscreenAd());
    w.Step();
    EXPECT_EQ(events, std::vector<std::string>{"hidden " + kInter});
}

TEST_F(MaxSdkTest, RewardComesOnlyWhenTheVideoRanToItsEnd) {
    struct Case {
        const char* name;
        bool autoClose;
        double closeAfter;  // manual close
        std::vector<std::string> expected;
    };
    // 3.5 s lies between the 3 s that allow closing and the 5 s that earn the reward.
    const Case cases[] = {
        {"closed early", false, 3.5, {"displayed " + kReward, "hidden " + kReward}},
        {"closed by itself",
         true,
         0,
         {"displayed " + kReward, "reward " + kReward, "hidden " + kReward}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBoth();
        sdk.SetAutoClose(c.autoClose);
        sdk.ShowRewardedAd(kReward);
        const double start = Now();
        if (c.autoClose) {
            ASSERT_TRUE(Until([&] { return events.size() == 3; }, 7));
            // The ad ends by itself at its full length, give or take three frames.
            EXPECT_NEAR(Now() - start, 5.0, 3 * kDt);
        } else {
            w.RunFor(c.closeAfter);
            EXPECT_TRUE(sdk.CloseShownAd());
            // Runs on to 6.5 s, past the video's full length, so a reward that still came late
            // would show up in the log.
            w.RunFor(3);
        }
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(MaxSdkTest, ShowingWithoutAReadyAdFailsOnTheNextFrame) {
    sdk.ShowInterstitial(kInter);
    EXPECT_TRUE(events.empty());
    w.Step();
    EXPECT_EQ(events,
              std::vector<std::string>{"display failed " + kInter + " FullscreenAdNotReady"});

    LoadBoth();
    // Two shows within one frame: the first takes the screen, so the second is refused although
    // its ad is ready.
    sdk.ShowInterstitial(kInter);
    sdk.ShowRewardedAd(kReward);
    w.Step();
    EXPECT_EQ(events,
              (std::vector<std::string>{"displayed " + kInter, "display failed " + kReward +
                                                                   " FullscreenAdAlreadyShowing"}))
        << "answers come in the order of the calls";
    EXPECT_TRUE(sdk.IsRewardedAdReady(kReward)) << "a refused show keeps its ad";
}

// Hears the application's pause as the game's components do.
class PauseListener : public engine::Component {
public:
    // Points at the fixture's log, so that pauses and ad callbacks stand in one order. It has to
    // be set before the first pause, as the handler uses it unchecked.
    std::vector<std::string>* events = nullptr;
    void OnApplicationPause(bool paused) override {
        events->push_back(paused ? "paused" : "resumed");
    }
};

// A full-screen ad pauses the application as it does on a phone: the pause comes after
// the displayed callback, ends before the hidden one, and game time stands still
// between. A show that fails pauses nothing; a pause that was there before the ad
// (the window minimised) is not the ad's to end.
TEST_F(MaxSdkTest, AShownAdPausesTheApplicationUntilItIsClosed) {
    auto* listener = w.world().CreateGameObject("Listener")->AddComponent<PauseListener>();
    listener->events = &events;
    sdk.ShowInterstitial(kInter);  // nothing loaded
    w.RunFor(0.5);
    EXPECT_FALSE(w.engine().Paused());
    EXPECT_EQ(events,
              std::vector<std::string>{"display failed " + kInter + " FullscreenAdNotReady"});

    for (bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore ? "already paused" : "running");
        LoadBoth();
        if (pausedBefore) w.engine().SetPaused(true);
        // Drops the line the listener wrote for the pause set just above; what follows is the ad's
        // doing alone.
        events.clear();
        sdk.ShowInterstitial(kInter);
        w.Step();
        const double game = w.engine().time().time();
        bool closed = false;
        // The flag keeps the first success, because Until asks its condition again after the loop,
        // when the ad is already closed.
        ASSERT_TRUE(Until([&] { return closed = closed || sdk.CloseShownAd(); }, 5));
        // Closing alone does not resume the engine; that happens on the step below, together with
        // the hidden callback.
        EXPECT_TRUE(w.engine().Paused());
        EXPECT_EQ(w.engine().time().time(), game) << "game time stood still behind the ad";
        w.Step();
        const std::vector<std::string> want =
            pausedBefore ? std::vector<std::string>{"displayed " + kInter, "hidden " + kInter}
                         : std::vector<std::string>{"displayed " + kInter, "paused", "resumed",
                                                    "hidden " + kInter};
        EXPECT_EQ(events, want);
        EXPECT_EQ(w.engine().Paused(), pausedBefore);
        // Undoes the pause set for the second case; after the first it changes nothing.
        w.engine().SetPaused(false);
    }
}

// Counts the frames and keeps a copy of the latest screen, so a test can look at it after the draw
// call has returned.
struct RecordingRenderer : platform::IMaxAdRenderer {
    int frames = 0;
    platform::MaxAdScreen last;
    void DrawAds(const platform::MaxAdScreen& screen) override {
        ++frames;
        last = screen;
    }
};

TEST_F(MaxSdkTest, BannerAndMRecArePlaceholdersAtTheirPositions) {
    w.engine().screen() = {1080, 1920, 480};  // three pixels per dp
    auto s = sdk.Settings();
    s.banner = s.mrec = {1.f, 0.5f, 0.5f};
    sdk.SetSettings(s);
    RecordingRenderer renderer;
    sdk.SetRenderer(&renderer);
    sdk.CreateBanner("banner", platform::BannerPosition::BottomCenter);
    sdk.CreateMRec("mrec", platform::AdViewPosition::Centered);
    sdk.ShowBanner("banner");
    sdk.ShowMRec("mrec");
    w.Step();
    EXPECT_TRUE(renderer.last.views.empty()) << "nothing is drawn before it has loaded";
    // Just past the latency of 0.5 s, so both views have loaded.
    w.RunFor(0.6);
    ASSERT_EQ(renderer.last.views.size(), 2u);
    // This and the reference below point into the renderer's copy, which the next frame
    // overwrites.
    const auto& banner = renderer.last.views[0];
    EXPECT_EQ(banner.format, platform::MaxAdFormat::Banner);
    // 50 dp at three pixels each are 150 pixels, resting on the bottom edge.
    EXPECT_FLOAT_EQ(banner.area.y, 1920 - 150);
    EXPECT_FLOAT_EQ(banner.area.width, 1080);
    const auto& mrec = renderer.last.views[1];
    // 300 dp are 900 pixels, which leaves (1080 - 900) / 2 = 90 on each side.
    EXPECT_FLOAT_EQ(mrec.area.x, 90);
    EXPECT_FLOAT_EQ(mrec.area.y, (1920 - 750) / 2.f);

    sdk.UpdateMRecPosition("mrec", platform::AdViewPosition::BottomCenter);
    const engine::Rect layout = sdk.GetMRecLayout("mrec");
    // The screen is 1920 / 3 = 640 dp high and the view 250 dp, so its top lies at 390.
    EXPECT_FLOAT_EQ(layout.y, 640 - 250) << "in dp";
    EXPECT_FLOAT_EQ(layout.width, 300);
    sdk.HideBanner("banner");
    const int before = renderer.frames;
    w.Step();
    EXPECT_EQ(renderer.frames, before + 1);
    ASSERT_EQ(renderer.last.views.size(), 1u);
    EXPECT_EQ(renderer.last.views[0].format, platform::MaxAdFormat::MRec);
    // The renderer is local and dies before the fixture's world, so the SDK must let go of it
    // here.
    sdk.SetRenderer(nullptr);
}

TEST(MaxSdkSettingsTest, BadFieldsKeepTheirDefaultsAndNameTheFile) {
    TestWorld w;
    // One good field among three bad ones: a rate above 1, a longest latency below the default
    // shortest one, and a string where a bool belongs. Each is judged by itself, so initSeconds is
    // still taken.
    w.engine().resources().SetOverride(
        "MaxSdkSettings",
        R"({"initSeconds": 2, "rewarded": {"fillRate": 1.5, "maxLatency": 1}, "autoClose": "yes"})");
    const auto s = platform::MaxSdkSettings::Load();
    const platform::MaxSdkSettings defaults;
    EXPECT_FLOAT_EQ(s.initSeconds, 2);
    EXPECT_FLOAT_EQ(s.rewarded.fillRate, defaults.rewarded.fillRate);
    EXPECT_FLOAT_EQ(s.rewarded.maxLatency, defaults.rewarded.minLatency)
        << "below the minimum: raised to it";
    EXPECT_FALSE(s.autoClose);
    EXPECT_TRUE(w.Logged(engine::LogType::Error, "MaxSdkSettings.json: field 'rewarded.fillRate'"));
    EXPECT_TRUE(w.Logged(engine::LogType::Error, "MaxSdkSettings.json: field 'autoClose'"));

    // Text that cannot be parsed yields the defaults throughout, and the error gives the line
    // number.
    w.engine().resources().SetOverride("MaxSdkSettings", "{ not json");
    EXPECT_FLOAT_EQ(platform::MaxSdkSettings::Load().interstitial.fillRate,
                    defaults.interstitial.fillRate);
    EXPECT_TRUE(w.Logged(engine::LogType::Error, "MaxSdkSettings.json:1:"));
}

// The overlay draws what the SDK shows: the cover over the game and, once the ad may
// be closed, its close button where the SDK takes the press.
TEST_F(MaxSdkTest, OverlayCoversTheGameAndShowsTheCloseButtonWhenClosable) {
    w.engine().screen() = {200, 400, 160};
    engine::SceneRenderer scene(nullptr, nullptr, w.log());
    // Built from both the SDK and the scene, and declared after the scene so that it is destroyed
    // first.
    platform::AdOverlay overlay(sdk, scene);
    engine::OffscreenBackend backend;
    engine::FrameSetup setup;
    setup.targetWidth = 200;
    setup.targetHeight = 400;
    setup.view = {0, 0, 200, 400};
    setup.background = {0, 0.6f, 0, 1};  // the game's green
    auto draw = [&] {
        w.Step();  // the SDK hands the overlay this frame's screen
        scene.Render(w.world(), nullptr, backend, setup);
    };
    LoadBoth();
    draw();
    EXPECT_GT(backend.Target().ColorAt(100, 200).g, 0.5f) << "nothing shown: the game shows";
    sdk.ShowRewardedAd(kReward, "test");
    w.RunFor(1);
    draw();
    EXPECT_LT(backend.Target().ColorAt(5, 395).g, 0.2f) << "the cover hides the game";
    // The button's place is known before the ad may be closed, so the same spot can be checked
    // dark now and bright later.
    const engine::Rect close = sdk.Screen().fullscreen->closeButton;
    EXPECT_LT(backend.Target()
                  .ColorAt(static_cast<int>(close.Center().x), static_cast<int>(close.Center().y))
                  .r,
              0.5f)
        << "no close button yet";
    // About 3.5 s into the ad: closable, but short of the 5 s at which it ends.
    w.RunFor(2.5);
    draw();
    EXPECT_GT(backend.Target()
                  .ColorAt(static_cast<int>(close.x + 3), static_cast<int>(close.Center().y))
                  .r,
              0.8f);
    EXPECT_TRUE(sdk.HandlePointerDown(close.Center()));
    draw();
    EXPECT_GT(backend.Target().ColorAt(100, 200).g, 0.5f) << "closed: the game shows again";
}

}  // namespace

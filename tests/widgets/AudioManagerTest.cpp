// The audio managers on the fake clock, heard through the audio log: the music and
// sound switches, the pooled effect players, the tap sounds and the haptics switch.
#include "widgets/AudioManager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "framework/PoolManager.h"
#include "framework/Storage.h"
#include "services/AnalyticsFixture.h"
#include "widgets/AudioClipHelper.h"
#include "widgets/GameClips.h"
#include "widgets/SceneBGM.h"
#include "widgets/SoundPoint.h"
#include "widgets/TapAudio.h"
#include "widgets/VibrationManager.h"

namespace {

// Sound and haptics of the test world both end in one log, which writes to a string stream that
// Heard() reads and empties. SetUp prepares the clips and the pool but no managers: a case first
// stores the switches it wants, then calls Build().
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.engine().audio().SetOutput(&log);
        tw.engine().audio().SetHaptics(&log);
        GameClips::Register(tw.engine().audio());
        // The template must be known under its path before the pool below names it. Each pooled
        // player is an audio source with a SoundPoint on it.
        tw.world().RegisterTemplate(SoundPoint::TemplatePath, [](engine::GameObject& r) {
            r.AddComponent<engine::AudioSource>();
            r.AddComponent<SoundPoint>();
        });
        // Made inactive and switched on once the pool component has its list. The pool starts with
        // two players, a number the pool test relies on.
        engine::GameObject* pools = tw.world().CreateGameObject("Pools", nullptr, false);
        pools->AddComponent<PoolManager>(
            std::vector<ObjectPoolInfo>{{SoundPoint::PoolID, SoundPoint::TemplatePath, 2}});
        pools->SetActive(true);
    }
    // The log is declared after the world, so it is destroyed first. Taking it out here keeps the
    // engine from holding a pointer to a dead log while the world shuts down.
    void TearDown() override {
        tw.engine().audio().SetOutput(nullptr);
        tw.engine().audio().SetHaptics(nullptr);
    }
    // After the stored switches a case sets up: the managers read them as they are made.
    void Build() {
        engine::GameObject* root = tw.world().CreateGameObject("Audio");
        manager = root->AddComponent<AudioManager>();
        clips = root->AddComponent<AudioClipHelper>();
        // The helper is given the same audio object that SetUp registered the clips with, so this
        // relies on SetUp having run.
        clips->LoadClips(tw.engine().audio());
        vibration = root->AddComponent<VibrationManager>();
    }
    std::shared_ptr<const engine::AudioClip> Clip(const char* name) {
        return tw.engine().audio().Clip(name);
    }
    // Walks the whole pool, including players added when it grew. An entry whose object is gone is
    // skipped, and each remaining one adds 1 when it is not available.
    int TakenPlayers() const {
        int taken = 0;
        for (const auto& copy :
             PoolManager::Instance()->GetRecycler(SoundPoint::PoolID)->GetObjectList())
            taken += copy.Get() && !copy.Get()->IsAvailabe();
        return taken;
    }
    // What was heard since the last call, without the times.
    std::vector<std::string> Heard() {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        // A log line starts with its time, followed by a comma. Keeping what follows the first
        // comma leaves, for example, "sound":"victory"} with its closing brace, which is why the
        // expected lines end in a brace without opening one.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(',') + 1));
        // Emptying the stream is what makes the next call return just the newer lines. The input
        // stream above works on its own copy.
        out.str("");
        return lines;
    }

    TestWorld tw;
    AnalyticsFolder files;
    std::ostringstream out;
    engine::NullAudioOutput silent;
    engine::NullHaptics still;
    // Built from the three members before it, so it has to stay declared after them.
    engine::AudioLog log{out, silent, still};
    AudioManager* manager = nullptr;
    AudioClipHelper* clips = nullptr;
    VibrationManager* vibration = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(AudioManagerTest, SoundOffPlaysNoEffectAndTakesNoPooledPlayer) {
    Build();
    manager->Model->IsSoundOpen(false);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Storage::Instance().GetInt("SoundOpenKey", -1), 0);
    clips->PlayVictory();
    clips->PlayBombHit();
    // Looped sounds have a source of their own outside the pool, so the switch is tested on that
    // path separately.
    manager->PlayLoopSound(Clip(GameClips::Intensify));
    EXPECT_EQ(TakenPlayers(), 0);
    EXPECT_FALSE(manager->LoopSoundSource()->isPlaying());
    EXPECT_EQ(Heard(), Lines{});

    manager->Model->IsSoundOpen(true);
    manager->Model->IsSoundOpen(true);  // no change: nothing stored or sent
    clips->PlayVictory();
    EXPECT_EQ(TakenPlayers(), 1);
    EXPECT_EQ(Heard(), Lines{R"("sound":"victory"})"});
    EXPECT_EQ(Storage::Instance().GetInt("SoundOpenKey", -1), 1);
    EXPECT_EQ(files.AppsFlyer(), (EventLines{"SoundOff {}"})) << "only turning off is reported";
}

TEST_F(AudioManagerTest, MusicOffKeepsTheTrackPlayingMutedAndTurningItOnIsHeardAtOnce) {
    // Music is off from the start here, set in the save before the manager exists.
    Storage::Instance().SetBool("BGMOpenKey", false);
    Build();
    bool told = true;
    manager->Model->OnBGMSwtich.Add([&](bool open) { told = open; });
    manager->PlayBGM(Clip(GameClips::BattleTheme), 1.f);
    const engine::AudioSource* bgm = manager->BgmSource();
    EXPECT_EQ(bgm->clip, Clip(GameClips::BattleTheme));
    EXPECT_TRUE(bgm->isPlaying());
    // Muting disables the source and leaves it playing. That is why turning music on later logs an
    // unmute and not a new play.
    EXPECT_FALSE(bgm->enabled());
    EXPECT_EQ(Heard(), Lines{R"("music":"battle theme","action":"play muted"})"});

    manager->Model->IsBgmOpen(true);
    EXPECT_TRUE(told);
    EXPECT_TRUE(bgm->enabled());
    manager->Model->IsBgmOpen(false);
    EXPECT_FALSE(told);
    EXPECT_EQ(Heard(), (Lines{R"("music":"battle theme","action":"unmute"})",
                              R"("music":"battle theme","action":"mute"})"}));
    EXPECT_EQ(Storage::Instance().GetInt("BGMOpenKey", -1), 0);
    // One event, from switching off during the test. Starting with music already off in the save
    // reports nothing.
    EXPECT_EQ(files.AppsFlyer(), (EventLines{"MusicOff {}"}));
}

TEST_F(AudioManagerTest, TheTrackAlreadySetIsNotRestartedAndAnotherReplacesIt) {
    Build();
    // Inactive until its clip is set, because activating the scene object is what starts the
    // music.
    engine::GameObject* scene = tw.world().CreateGameObject("SceneBGM", nullptr, false);
    scene->AddComponent<SceneBGM>()->_bgmClip = Clip(GameClips::BattleTheme);
    scene->SetActive(true);
    // Neither this call nor the one with no clip changes anything: the volume stays at 1 and no
    // line is logged.
    manager->PlayBGM(Clip(GameClips::BattleTheme), 0.5f);
    manager->PlayBGM(nullptr, 1.f);
    EXPECT_EQ(manager->BgmSource()->volume, 1.f) << "the scene's music plays at full volume";
    manager->ContinueBGM();  // playing: not started again
    // A different clip stops the old track first, so this call logs a stop and then a play.
    manager->PlayBGM(Clip(GameClips::LoadingTheme), 1.f);
    manager->StopBGM();
    // StopBGM keeps the clip, so the loading theme can start again here. CloseBGM below stops it
    // and also clears the clip, leaving nothing to continue.
    manager->ContinueBGM();
    manager->CloseBGM();
    EXPECT_EQ(manager->BgmSource()->clip, nullptr);
    EXPECT_EQ(Heard(), (Lines{R"("music":"battle theme","action":"play"})",
                              R"("music":"battle theme","action":"stop"})",
                              R"("music":"loading theme","action":"play"})",
                              R"("music":"loading theme","action":"stop"})",
                              R"("music":"loading theme","action":"play"})",
                              R"("music":"loading theme","action":"stop"})"}));
}

TEST_F(AudioManagerTest, EachEffectHoldsAPooledPlayerForTwoAndAHalfSeconds) {
    Build();
    clips->PlayButtonTap();  // under a tenth of a second long
    tw.RunFor(1.0);
    clips->PlayCoin();
    EXPECT_EQ(TakenPlayers(), 2);
    // The tap started at 0 s and the coin at 1 s. At 2.45 s both players are still held, at 2.55 s
    // the tap's is back, and at 3.55 s the coin's is too, having been due at 3.5 s.
    tw.RunFor(1.45);
    EXPECT_EQ(TakenPlayers(), 2);
    tw.RunFor(0.1);
    EXPECT_EQ(TakenPlayers(), 1) << "the tap's player is back after 2.5 s";
    tw.RunFor(1.0);
    EXPECT_EQ(TakenPlayers(), 0);
    // A third at once grows the pool of two rather than cutting one short.
    for (int i = 0; i < 3; ++i) clips->PlayLightning();
    EXPECT_EQ(TakenPlayers(), 3);
    // One tap, one coin and three lightning strikes: the strike that made the pool grow was heard
    // as well.
    EXPECT_EQ(Heard().size(), 5u);
}

TEST_F(AudioManagerTest, TapSoundsFollowTheirControlWhileActive) {
    Build();
    engine::GameObject* buttonObj = engine::CreateUIObject(tw.world(), "Button", nullptr, true);
    auto* button = buttonObj->AddComponent<engine::Button>();
    auto* buttonTap = buttonObj->AddComponent<ButtonTapAuido>();
    engine::GameObject* toggleObj = engine::CreateUIObject(tw.world(), "Toggle", nullptr, true);
    auto* toggle = toggleObj->AddComponent<engine::Toggle>();
    toggleObj->AddComponent<ToggleTapAudio>();
    button->onClick.Invoke();
    // Flipping the value raises the toggle's change event, and its sound is logged under the same
    // name as a button's.
    toggle->SetIsOn(!toggle->isOn());
    buttonTap->SetEnabled(false);
    // The event is raised directly, so the silence comes from the disabled tap component and not
    // from the button refusing a press. The toggle below is silenced the other way, by
    // deactivating its whole object.
    button->onClick.Invoke();
    toggleObj->SetActive(false);
    toggle->onValueChanged.Invoke(true);
    EXPECT_EQ(Heard(), (Lines{R"("sound":"button tap"})", R"("sound":"button tap"})"}));
}

TEST_F(AudioManagerTest, VibrationPulsesOnlyWhileOpenAndTurningItOffIsReported) {
    Build();
    // With nothing stored, vibration starts switched on.
    EXPECT_TRUE(vibration->IsOpen());
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "VibrationManager is open"));
    vibration->LightImpact();
    vibration->SetIsOpen(false);
    // These two pulses come while the switch is off and must leave no trace, so the log holds just
    // the light one before and the heavy one after.
    vibration->MediumImpact();
    vibration->HeavyImpact();
    EXPECT_EQ(Storage::Instance().GetInt("VibrationOpenKey", -1), 0);
    vibration->SetIsOpen(true);
    vibration->HeavyImpact();
    EXPECT_EQ(Heard(), (Lines{R"("haptic":"light"})", R"("haptic":"heavy"})"}));
    EXPECT_EQ(files.AppsFlyer(), (EventLines{"VibrateOff {}"}));
}

// A switch left in the save as something other than 1 or 0.
struct BrokenSwitch {
    const char* key;
    // Each case writes through a different Storage setter, so the write is kept as a function. A
    // plain pointer is enough because the lambdas capture nothing.
    void (*store)(const char* key);
};

TEST_F(AudioManagerTest, ASwitchStoredWithAWrongTypeReadsAsOnAndIsStoredBack) {
    // The text and the float have the wrong type, while 7 is an integer but neither 0 nor 1. The
    // float is 0, which would read as off if it were converted, yet it must read as on.
    const BrokenSwitch cases[] = {
        {"SoundOpenKey", [](const char* k) { Storage::Instance().SetString(k, "off"); }},
        {"BGMOpenKey", [](const char* k) { Storage::Instance().SetFloat(k, 0.f); }},
        {"VibrationOpenKey", [](const char* k) { Storage::Instance().SetInt(k, 7); }},
    };
    // Stored before Build(), since the managers read and repair their switches while they are
    // being made.
    for (const BrokenSwitch& c : cases) c.store(c.key);
    Build();
    EXPECT_TRUE(manager->Model->IsSoundOpen());
    EXPECT_TRUE(manager->Model->IsBgmOpen());
    EXPECT_TRUE(vibration->IsOpen());
    for (const BrokenSwitch& c : cases) {
        // Read from the engine's settings rather than through Storage, to show that the repaired
        // value of 1 was written back and not just assumed in memory.
        EXPECT_EQ(tw.engine().settings().GetInt(c.key), 1) << c.key;
        EXPECT_TRUE(tw.Logged(engine::LogType::Warning, std::string("Stored setting ") + c.key))
            << c.key;
    }
    EXPECT_EQ(files.AppsFlyer(), EventLines{}) << "a repaired switch is no player's choice";
}

}  // namespace

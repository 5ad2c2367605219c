#include "scenes/GameWiring.h"

#include <cmath>
#include <utility>

#include "app/App.h"
#include "app/LocalUserSystem.h"
#include "battle/ActorConfig.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "battle/GameEffectManager.h"
#include "battle/GameManager.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "features/FlyChestSystem.h"
#include "features/GameGuideSystem.h"
#include "features/PropSystem.h"
#include "features/RemoteControlSystem.h"
#include "framework/Dialog.h"
#include "framework/GameFeedback.h"
#include "framework/LDebug.h"
#include "framework/PoolManager.h"
#include "screens/RatingSystem.h"
#include "screens/ResultDialogs.h"
#include "services/ADMudule.h"
#include "services/FirebaseManager.h"
#include "services/SDKConst.h"
#include "services/SDKManager.h"
#include "services/StaticModule.h"
#include "widgets/AudioClipHelper.h"
#include "widgets/AudioManager.h"
#include "widgets/FeelHooks.h"
#include "widgets/SoundPoint.h"
#include "widgets/VibrationManager.h"

namespace {

void ReportLevelDecided(int levelID, bool won) {
    if (won) {
        StaticModule::CompletedStage(levelID);
    } else {
        StaticModule::FailedStage(levelID, ToString(StaticFailType::Fail));
    }
}

void OpenResultDialog(bool won) {
    using Veyloft::Dialog::DialogManager;
    if (!DialogManager::IsInited()) return;
    Veyloft::Dialog::Dialog* dialog = nullptr;
    if (won) {
        dialog = DialogManager::Instance()->GetDialog<WinDialog>();
    } else {
        dialog = DialogManager::Instance()->GetDialog<FailDialog>();
    }
    if (dialog) dialog->Activate();
}

// The battle's music stops on a result, and the result has its own sound.
void PlayLevelDecided(int, bool won) {
    if (AudioManager::IsInited()) AudioManager::Instance()->StopBGM();
    if (!AudioClipHelper::IsInited()) return;
    if (won) {
        AudioClipHelper::Instance()->PlayVictory();
    } else {
        AudioClipHelper::Instance()->PlayFail();
    }
}

// The managers are asked only once they exist: a cue must not make a stand-in one.
void PlayCue(FeedbackCue cue) {
    AudioClipHelper* clips = AudioClipHelper::IsInited() ? AudioClipHelper::Instance() : nullptr;
    VibrationManager* pulses =
        VibrationManager::IsInited() ? VibrationManager::Instance() : nullptr;
    switch (cue) {
        case FeedbackCue::ShowDialog:
            if (clips) clips->PlayShowDialogClip();
            break;
        case FeedbackCue::LineTake:
            if (pulses) pulses->LightImpact();
            break;
        case FeedbackCue::LineCreate:
            if (pulses) pulses->LightImpact();
            if (clips) clips->PlayLineCreate();
            break;
        case FeedbackCue::Lightning:
            if (clips) clips->PlayLightning();
            break;
        case FeedbackCue::FrozenFire:
            if (clips) clips->PlayFrozenFire();
            break;
        case FeedbackCue::FrozenHit:
            if (pulses) pulses->MediumImpact();
            if (clips) clips->PlayFrozenHit();
            break;
        case FeedbackCue::BombFire:
            if (clips) clips->PlayBombFire();
            break;
        case FeedbackCue::BombHit:
            if (pulses) pulses->MediumImpact();
            if (clips) clips->PlayBombHit();
            break;
        case FeedbackCue::Intensify:
            if (clips) clips->PlayIntensify();
            break;
        case FeedbackCue::PlayerLevelUp:
            if (clips) clips->PlayPlayerLevelUp();
            break;
        case FeedbackCue::MusicStart:
            if (AudioManager::IsInited()) AudioManager::Instance()->ContinueBGM();
            break;
    }
}

// Each handler is the first on its event, where the call it replaces stood.
void WireLevelSystem(LevelSystem& levels) {
    levels.OnLevelDecided.Add(ReportLevelDecided);
    levels.OnLevelDecided.Add(PlayLevelDecided);
    levels.OnShowResult.Add(OpenResultDialog);
}

// The two remote keys that feature switches keep, copied after each activation; a
// value out of its switch's range is logged and the switch keeps its own.
void CopyRemoteSwitches() {
    auto& remote = App::Instance().GetSystem<RemoteControlSystem>();
    const std::string source = "the remote configuration";
    std::string error;
    const auto duration =
        FirebaseRemoteConfigManager::GetValue<std::int64_t>(SDKConst::REMOTE_FREE_COIN_DURATION);
    if (!remote.SetRemoteValue(SDKConst::REMOTE_FREE_COIN_DURATION, duration, source, error))
        LDebug::LogWarning("RemoteControlSystem", error);
    const bool check =
        FirebaseRemoteConfigManager::GetValue<bool>(SDKConst::REMOTE_IS_OPEN_IOS_CHECK);
    if (!remote.SetRemoteValue(SDKConst::REMOTE_IS_OPEN_IOS_CHECK, check, source, error))
        LDebug::LogWarning("RemoteControlSystem", error);
    const std::string debug = remote.GetDebugString();
    LDebug::Log("Fetch remote config success.GetDebugStr:" + debug +
                ", RemoteControlSystem:" + debug);
}

}  // namespace

void WireGame() {
    GameFeedback::SetHandler(PlayCue);
    // The root's order: LocalUserSystem, LineSystem, ActorSystem, LevelSystem,
    // GameGuideSystem, FlyChestSystem, PropSystem, RatingSystem, RemoteControlSystem
    // (the one that stays when the others are unloaded).
    GameSystemEntry remoteControl = GameSystemEntry::Of<RemoteControlSystem>();
    remoteControl.unregisterSystem = nullptr;
    App::SetGameSystems({GameSystemEntry::Of<LocalUserSystem>(), GameSystemEntry::Of<LineSystem>(),
                         GameSystemEntry::Of<ActorSystem>(),
                         GameSystemEntry::Of<LevelSystem>(WireLevelSystem),
                         GameSystemEntry::Of<GameGuideSystem>(),
                         GameSystemEntry::Of<FlyChestSystem>(), GameSystemEntry::Of<PropSystem>(),
                         GameSystemEntry::Of<RatingSystem>(), std::move(remoteControl)});
    // Each source asks the root when it is used, as the direct calls did, so nothing
    // is built earlier than before.
    ADMudule::SetCurrentLevel(
        [] { return App::Instance().GetSystem<LevelSystem>().LevelID().Value(); });
    ADMudule::SetWatchADPlus([] { App::Instance().GameStatic().WatchADPlus(); });
    StaticModule::SetNewPlayerDay([] { return App::Instance().Model().GetNewPlayerDay(); });
    SDKManager::referUserHandler = [](int userId) {
        App::Instance().GetSystem<LocalUserSystem>().SetReferUser(userId);
    };
    SDKManager::shareLinkHandler = [](const std::string& link) {
        App::Instance().LocalUser().AppsFlyShareLink = link;
    };
    FirebaseRemoteConfigManager::OnActivated = CopyRemoteSwitches;
    // The screens' switches and sounds: the stored switches and silence until the audio
    // model, the vibration manager and the clip player are handed in here.
    FeelHooks::Install(nullptr, nullptr);
}

namespace {
// A busy battle plays a dozen sounds at once. Towers add a strike each time they are
// ready and the player's buildings a level-up at most as often as troops arrive, each
// sound held for its whole length.
std::size_t BattleSoundsAtOnce() {
    std::size_t towers = 0;
    double events = 0;
    for (const GameActor* a : App::Instance().GetSystem<ActorSystem>().NowLevelActors()) {
        towers += a->Type() == ActorType::Building_Tower;
        if (a->ownActorData) events += LevelLoader::TroopEventsPerSecond(*a->ownActorData);
    }
    const float interval =
        ActorConfig::Instance().ShortestCreateChildTime(ActorType::Building_Tower);
    const std::size_t strikes =
        interval > 0
            ? static_cast<std::size_t>(std::ceil(AudioClipHelper::EffectDuration / interval))
            : 1;
    return 16 + towers * strikes + LevelLoader::EventsIn(events, AudioClipHelper::EffectDuration);
}
}  // namespace

void WireBattle(GameManager& gameManager) {
    gameManager.OnStartGame.Add([](int levelID) { StaticModule::BeginStage(levelID); });
    gameManager.OnGameStarted.Add([](int) { ADMudule::ShowBanner(); });
    gameManager.OnGameReady.Add(
        [] { App::Instance().GetSystem<FlyChestSystem>().PrepareFlyChest(); });
    // Last, once the level and everything it shows are made: the sounds' pool, and room
    // for every renderer to be switched on without growing the world's list.
    gameManager.OnGameReady.Add([] {
        if (PoolManager::IsInited())
            PoolManager::Instance()->ReservePool(SoundPoint::PoolID, BattleSoundsAtOnce(),
                                                 GameEffectManager::EffectGrowBlock);
        engine::Engine::Get().world().ReserveRenderers();
    });
}

void KeepProgressOnQuit() {
    if (!App::HasInstance()) return;
    auto& eng = engine::Engine::Get();
    const bool movedOn = App::Instance().GetSystem<LevelSystem>().SettlePendingPass();
    bool paid = false;
    for (WinDialog* d : eng.world().FindObjectsOfType<WinDialog>()) {
        if (!d->gameObject().activeSelf() || d->CoinsPaid()) continue;
        d->KeepUnpaidCoins();
        paid = true;
    }
    // Won in the second before the dialog opens: nobody has shown the coins yet.
    if (movedOn && !paid) WinDialog::PayWinCoins(WinDialog::GetWinCoinCount());
    if (movedOn || paid)
        eng.log().Write(engine::LogType::Log, "Closing: kept the win's level and coins");
}

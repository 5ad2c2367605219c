#include "scenes/GameWiring.h"

#include <utility>

#include "app/App.h"
#include "app/LocalUserSystem.h"
#include "battle/ActorSystem.h"
#include "battle/GameManager.h"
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
#include "screens/ResultDialogs.h"
#include "services/ADMudule.h"
#include "services/StaticModule.h"
#include "widgets/AudioClipHelper.h"
#include "widgets/AudioManager.h"
#include "widgets/FeelHooks.h"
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

}  // namespace

void WireGame() {
    GameFeedback::SetHandler(PlayCue);
    // The root's order: LocalUserSystem, LineSystem, ActorSystem, LevelSystem,
    // GameGuideSystem, FlyChestSystem, PropSystem, RatingSystem, RemoteControlSystem
    // (the one that stays when the others are unloaded). The systems not built yet
    // join in their place.
    GameSystemEntry remoteControl = GameSystemEntry::Of<RemoteControlSystem>();
    remoteControl.unregisterSystem = nullptr;
    App::SetGameSystems(
        {GameSystemEntry::Of<LocalUserSystem>(), GameSystemEntry::Of<LineSystem>(),
         GameSystemEntry::Of<ActorSystem>(), GameSystemEntry::Of<LevelSystem>(WireLevelSystem),
         GameSystemEntry::Of<GameGuideSystem>(), GameSystemEntry::Of<FlyChestSystem>(),
         GameSystemEntry::Of<PropSystem>(), std::move(remoteControl)});
    // Each source asks the root when it is used, as the direct calls did, so nothing
    // is built earlier than before.
    ADMudule::SetCurrentLevel(
        [] { return App::Instance().GetSystem<LevelSystem>().LevelID().Value(); });
    ADMudule::SetWatchADPlus([] { App::Instance().GameStatic().WatchADPlus(); });
    StaticModule::SetNewPlayerDay([] { return App::Instance().Model().GetNewPlayerDay(); });
    // The screens' switches and sounds: the stored switches and silence until the audio
    // model, the vibration manager and the clip player are handed in here.
    FeelHooks::Install(nullptr, nullptr);
}

void WireBattle(GameManager& gameManager) {
    gameManager.OnStartGame.Add([](int levelID) { StaticModule::BeginStage(levelID); });
    gameManager.OnGameStarted.Add([](int) { ADMudule::ShowBanner(); });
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

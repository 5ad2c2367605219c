#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Enumerations whose value names are sent as parameter values.
enum class StaticFailType : std::int32_t { Fail = 0, Exit = 1, Restart = 2 };
enum class UseCoinType : std::int32_t { BuyProp = 0, BuyLife = 1, Buy6HLife = 2, ComeBack = 3 };
enum class CoinNotEnoughType : std::int32_t {
    BuyLife = 0,
    BuyProp = 1,
    ComeBack = 2,
    GameSkin = 3
};

// The value's name as sent ("Fail", "BuyProp"...).
const char* ToString(StaticFailType type);
const char* ToString(UseCoinType type);
const char* ToString(CoinNotEnoughType type);

// The analytics hub: one operation per thing worth counting. Each fixes the event
// and parameter names the dashboards know and hands the event to IStaticDelegate.
// Levels go out as five-character stage ids. Main thread only.
class StaticModule {
public:
    static constexpr const char* GameFlowKey = "StaticModule_GameFlowKey";

    // "00012" for 12: zeros in front up to five characters; five or more digits get none.
    static std::string StageNumToString(int num);

    // Where the new-player events read the whole calendar days since the first start
    // (AppModel's count, which lives in the app above the hub); the game puts it in at
    // start-up. Without it no day is known and those events send nothing.
    static void SetNewPlayerDay(std::function<double()> newPlayerDay);

    // Once per installation each (the day rule is the caller's).
    static void LoginSecondDay();
    static void LoginThirdDay();
    static void LoginSevenDay();
    static void SetAccount(const std::string& accountId);

    // Once per installation each.
    static void GameFlow_LoadingCompleted();
    static void GameFlow_EnterHome();
    static void GameFlow_EnterGame();
    static void GameFlow_InitSuccess();

    static void BeginStage(int num);
    static void CompletedStage(int num);
    // `cause` is a StaticFailType name; the game sends "Fail".
    static void FailedStage(int num, const std::string& cause);

    // Adverts; `pos` is the placement's name.
    static void RewardTriger(const std::string& pos);
    static void WatchRewardAds(const std::string& pos);
    static void RewardLoading();
    static void RewardLoadingYes();
    static void RewardLoadingReplace();
    static void RewardLoadingNo();
    static void RewardCompleted();
    static void RewardCancel();
    static void ADInsertitialTriger(const std::string& pos);
    static void WatchInsertitialAds(const std::string& pos);
    static void ADInsertitialNo();
    static void ADInsertitialTrigerBegin1(const std::string& pos);
    static void ADInsertitialTrigerBegin2(const std::string& pos);
    static void WatchAd1();
    static void WatchAd5();
    static void WatchAd10();
    static void WatchAd20();

    static void ShareSuccess();
    static void Click_EmailFeedback();
    static void RemoteNotificationReceive();
    static void LocalNofificationScheduled();
    static void LocalNofificationCancel();
    static void LocalNofificationInvokeApp();
    static void SwitchMusicOff();
    static void SwitchSoundOff();
    static void SwitchVibrateOff();

    static void AppsFlyerInstallStatus(const std::string& status);
    static void AppsFlyerMediaSource(const std::string& mediaSource);
    // "normal" or "cash".
    static void AppsFlyerPlayerType(const std::string& type);
    // The event is named by `type`.
    static void ABTestPlayer(const std::string& type);

    // `id` is the prop's goods name ("Bomb", "Intensify", "Frozen").
    static void UseProp(const std::string& id);
    static void UsePropStage(int stageID);
    static void NewPlayerOpenApp(int count);
    // Carries the application's version.
    static void NewPlayer();

    static void UIPoint_Home_Enter();
    static void UIPoint_Dialog_Enter(const std::string& dialogName);
    static void UIPoint_Dialog_Exit(const std::string& dialogName);
    static void CompletedStageGreater5();
    static void CompletedStageGreater10();
    // One parameter named by the stage id, with the count as its value.
    static void CompletedStageRemainStep(int num, int remainStep);
    static void CompletedStageRemainLife(int num, int remainLife);
    static void CompletedStageFailCount(int num, int failCount);
    static void CompletedStageGetStarCount(int starCount);
    static void BeginTutorial();
    static void FinishTutorial();
    static void Rating_Popup();
    static void Rating_Cancle();
    static void Rating_StarUnder4();
    static void Rating_GoToGP();
    static void Rating_GoToAppStore();
    static void SetLevel(int level);
    static void RemoteSuccessUsedDefaultTheme();
    static void BindFacebook();
    static void OpenStarChest();
    static void OpenLevelChest();
    static void OpenHalloweenChest();
    static void ShowUnlockBG(int id);
    static void UseCoin(UseCoinType type);
    static void CoinNotEnough(CoinNotEnoughType type);
    static void LifeNo(int stageID);

    // These look at the calendar days since the first start and send nothing later on.
    static void CompletedStageNewPlayer(int num);
    static void NewPlayerBackHome(int stageID);
    static void NewPlayerFirstOpenBackHome(int ABTestID, int openAPPCount);
    static void NewPlayerFirstOpenBackHomeStage(int ABTestID, int openAPPCount, int stageID);
    static void NewPlayerFirstDayStageBegin(int ABTestID, int stageID);
    static void NewPlayerFirstDayStageComplete(int ABTestID, int stageID);

    static void LuckyChestShow();
    static void LuckyChestGetFreeReward();
    static void LuckyChestGetRewardByAD();
    static void GameSkinOpenUI();
    static void GameSkinFreeOpenUI();
    static void GameSkinFreeClaim();
    static void GameSkinBuy(int ID);
    static void GameSkinUse(int ID);
    static void MainTaskGetReward(int level);
    static void MainTaskGetRewardDouble(int level);
    static void WeeklyChallengeEnterTopRankLevel(int level);
    static void WeeklyChallengeClaimReward(int level);
    static void WeeklyChallengeEnterTopRankDay(int day);
    static void CheckInDaySum(int day);
    static void CheckInShow(int step);
    static void ChangeNameShow(int stageID);
    static void ChangeNameSuccess(int stageID);
    static void RankUIShow(int stageID);
};

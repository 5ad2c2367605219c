/*
 * Turns calls from the game into analytics events with fixed names and hands them to
 * IStaticDelegate. Plain events pass through the Send helpers, level events through SendStage,
 * which pads the number, and stage progress, level and account use the delegate's own calls. Two
 * gates can hold an event back: a flag in Storage, which lets it out once, and the new player's
 * day, read from the function given to SetNewPlayerDay. That function must be set before the
 * day-gated events are called, or they stay silent.
 */
#include "services/StaticModule.h"

#include <limits>
#include <vector>

#include "BuildInfo.h"
#include "framework/StaticReset.h"
#include "framework/Storage.h"
#include "services/IStaticDelegate.h"

namespace {

// The flag is stored before the event goes out, so an event that a sink drops is not retried.
bool FirstTimeFor(const std::string& flagKey) {
    Storage& storage = Storage::Instance();
    // Only the key's presence counts, not the value stored under it.
    if (storage.HasKey(flagKey)) return false;
    storage.SetBool(flagKey, true);
    return true;
}

// Gives keys such as "GameFlow_EnterHome_StaticModule_GameFlowKey". Changing either half makes
// installations that already sent the event send it once more.
std::string GameFlowFlag(const std::string& prefix) {
    return prefix + StaticModule::GameFlowKey;
}

void Send(const std::string& name) {
    IStaticDelegate::LogEvent(name);
}
void Send(const std::string& name, const std::string& parameterName, const std::string& value) {
    IStaticDelegate::LogEvent(name, parameterName, value);
}
// The level travels as padded text: 7 is sent as "00007".
void SendStage(const std::string& name, const std::string& parameterName, int level) {
    Send(name, parameterName, StaticModule::StageNumToString(level));
}

// Setter and readers share this one function object through the reference. It is built on first
// use and is empty until SetNewPlayerDay fills it.
std::function<double()>& NewPlayerDaySource() {
    static std::function<double()> source;
    return source;
}
// No day known reads as long past the first days.
double NewPlayerDay() {
    // Infinity fails each `<=` test below, so no separate check for a missing source is needed.
    // The source is asked anew on each call, so a change of day shows at once.
    const auto& source = NewPlayerDaySource();
    return source ? source() : std::numeric_limits<double>::infinity();
}
// Day 0 is the day of the first start; a negative count is taken as the first day too.
bool IsFirstCalendarDay() {
    return NewPlayerDay() <= 0;
}

}  // namespace

const char* ToString(StaticFailType type) {
    switch (type) {
        case StaticFailType::Fail:
            return "Fail";
        case StaticFailType::Exit:
            return "Exit";
        case StaticFailType::Restart:
            return "Restart";
    }
    // Reached only by a number outside the enumeration, for instance from a cast; it then reads as
    // the zero value's name. The two functions below do likewise.
    return "Fail";
}

const char* ToString(UseCoinType type) {
    switch (type) {
        case UseCoinType::BuyProp:
            return "BuyProp";
        case UseCoinType::BuyLife:
            return "BuyLife";
        case UseCoinType::Buy6HLife:
            return "Buy6HLife";
        case UseCoinType::ComeBack:
            return "ComeBack";
    }
    return "BuyProp";
}

const char* ToString(CoinNotEnoughType type) {
    switch (type) {
        case CoinNotEnoughType::BuyLife:
            return "BuyLife";
        case CoinNotEnoughType::BuyProp:
            return "BuyProp";
        case CoinNotEnoughType::ComeBack:
            return "ComeBack";
        case CoinNotEnoughType::GameSkin:
            return "GameSkin";
    }
    return "BuyLife";
}

std::string StaticModule::StageNumToString(int num) {
    // Widened before the sign is turned, because negating the smallest int would overflow an int.
    long long rest = num < 0 ? -static_cast<long long>(num) : num;
    int digits = 1;
    // Counts the decimal digits: 12 is divided once, giving two digits and so three zeros,
    // "00012". 0 never enters the loop, counts as one digit and gives "00000".
    while (rest >= 10) {
        rest /= 10;
        ++digits;
    }
    // The test keeps 5 - digits from going negative, which as an unsigned length would be huge:
    // 123456 has six digits and gets no zeros.
    return std::string(digits < 5 ? static_cast<std::size_t>(5 - digits) : 0, '0') +
           std::to_string(num);
}

// A later call replaces the earlier source, and an empty function makes the day unknown again.
void StaticModule::SetNewPlayerDay(std::function<double()> newPlayerDay) {
    // Keeps repeated calls from registering the reset hook more than once. The hook clears this
    // flag along with the source, so the first call after a reset registers it again.
    static bool registered = false;
    if (!registered) {
        registered = true;
        Tessel::StaticReset::Register([] {
            NewPlayerDaySource() = nullptr;
            registered = false;
        });
    }
    NewPlayerDaySource() = std::move(newPlayerDay);
}

// No day is checked here: the first call sends the event whatever the date, and uses up the flag.
void StaticModule::LoginSecondDay() {
    if (FirstTimeFor("LoginSecondDay_StaticModule")) Send("LoginSecondDay");
}
void StaticModule::LoginThirdDay() {
    if (FirstTimeFor("LoginThirdDay_StaticModule")) Send("LoginThirdDay");
}
void StaticModule::LoginSevenDay() {
    if (FirstTimeFor("LoginSevenDay_StaticModule")) Send("LoginSevenDay");
}
void StaticModule::SetAccount(const std::string& accountId) {
    IStaticDelegate::SetAccount(accountId);
}

// The flag's key and the event's name are separate texts here, so one can change without the
// other.
void StaticModule::GameFlow_LoadingCompleted() {
    if (FirstTimeFor(GameFlowFlag("GameFlow_LoadingCompleted_"))) Send("GameFlow_LoadingCompleted");
}
void StaticModule::GameFlow_EnterHome() {
    if (FirstTimeFor(GameFlowFlag("GameFlow_EnterHome_"))) Send("GameFlow_EnterHome");
}
void StaticModule::GameFlow_EnterGame() {
    if (FirstTimeFor(GameFlowFlag("GameFlow_EnterGame_"))) Send("GameFlow_EnterGame");
}
// The flag's key is also the event's name here, so a change to GameFlowKey would rename this event
// as well.
void StaticModule::GameFlow_InitSuccess() {
    const std::string key = GameFlowFlag("GameFlow_InitSuccess_");
    if (FirstTimeFor(key)) Send(key);
}

// Stage progress goes through the delegate's own stage calls instead of LogEvent, so a sink can
// treat it apart from ordinary events.
void StaticModule::BeginStage(int num) {
    IStaticDelegate::BeginStage(StageNumToString(num));
}
void StaticModule::CompletedStage(int num) {
    IStaticDelegate::CompletedStage(StageNumToString(num));
}
void StaticModule::FailedStage(int num, const std::string& cause) {
    IStaticDelegate::FailedStage(StageNumToString(num), cause);
}

// The quoted names are what goes out, letter for letter. A changed spelling, here or in the
// methods below, would count as a different event.
void StaticModule::RewardTriger(const std::string& pos) {
    Send("AD_Reward_Triger", "pos", pos);
}
void StaticModule::WatchRewardAds(const std::string& pos) {
    Send("AD_Reward_Watch", "pos", pos);
}
void StaticModule::RewardLoading() {
    Send("AD_Reward_Loading");
}
void StaticModule::RewardLoadingYes() {
    Send("AD_Reward_Loading_Yes");
}
void StaticModule::RewardLoadingReplace() {
    Send("AD_Reward_Loading_Replace");
}
void StaticModule::RewardLoadingNo() {
    Send("AD_Reward_Loading_No");
}
void StaticModule::RewardCompleted() {
    Send("AD_Reward_Completed");
}
void StaticModule::RewardCancel() {
    Send("AD_Reward_Cancel");
}
void StaticModule::ADInsertitialTriger(const std::string& pos) {
    Send("AD_Insertitial_Triger", "pos", pos);
}
void StaticModule::WatchInsertitialAds(const std::string& pos) {
    Send("AD_Insertitial_Watch", "pos", pos);
}
void StaticModule::ADInsertitialNo() {
    Send("AD_Insertitial_No");
}
void StaticModule::ADInsertitialTrigerBegin1(const std::string& pos) {
    Send("AD_Insertitial_Triger_Begin_1", "pos", pos);
}
void StaticModule::ADInsertitialTrigerBegin2(const std::string& pos) {
    Send("AD_Insertitial_Triger_Begin_2", "pos", pos);
}
// Nothing is counted here or in the three methods below; the caller decides when the number is
// reached, and each call sends.
void StaticModule::WatchAd1() {
    Send("WatchAd1");
}
void StaticModule::WatchAd5() {
    Send("WatchAd5");
}
void StaticModule::WatchAd10() {
    Send("WatchAd10");
}
void StaticModule::WatchAd20() {
    Send("WatchAd20");
}

void StaticModule::ShareSuccess() {
    Send("ShareSuccess");
}
void StaticModule::Click_EmailFeedback() {
    Send("Click_EmailFeedback");
}
void StaticModule::RemoteNotificationReceive() {
    Send("RemoteNotification_Receive");
}
void StaticModule::LocalNofificationScheduled() {
    Send("LocalNofification_Scheduled");
}
void StaticModule::LocalNofificationCancel() {
    Send("LocalNofification_Cancel");
}
void StaticModule::LocalNofificationInvokeApp() {
    Send("LocalNofification_InvokeApp");
}
// Only switching off has an event; this and the next two have no counterpart for switching on.
void StaticModule::SwitchMusicOff() {
    Send("MusicOff");
}
void StaticModule::SwitchSoundOff() {
    Send("SoundOff");
}
void StaticModule::SwitchVibrateOff() {
    Send("VibrateOff");
}

void StaticModule::AppsFlyerInstallStatus(const std::string& status) {
    Send("AppsFlyer_Install_Type", "status", status);
}
void StaticModule::AppsFlyerMediaSource(const std::string& mediaSource) {
    Send("AppsFlyer_Media_Source", "media_source", mediaSource);
}
void StaticModule::AppsFlyerPlayerType(const std::string& type) {
    Send("AppsFlyer_Player_Type", "type", type);
}
void StaticModule::ABTestPlayer(const std::string& type) {
    Send(type);
}

void StaticModule::UseProp(const std::string& id) {
    Send("UseProp", "id", id);
}
void StaticModule::UsePropStage(int stageID) {
    SendStage("UsePropStage", "level", stageID);
}
// Sent as a plain decimal, without the zeros that levels get.
void StaticModule::NewPlayerOpenApp(int count) {
    Send("NewPlayerOpenApp", "count", std::to_string(count));
}
// No flag guards this event, so the caller must see to it that it is sent once.
void StaticModule::NewPlayer() {
    Send("NewPlayer", "version", LINEHOLDS_VERSION);
}

void StaticModule::UIPoint_Home_Enter() {
    Send("UIPoint_Home_Enter");
}
// The dialog's name becomes part of the event's name, so "Shop" gives "UIPoint_Shop_Enter" and
// each dialog is an event of its own.
void StaticModule::UIPoint_Dialog_Enter(const std::string& dialogName) {
    Send("UIPoint_" + dialogName + "_Enter");
}
void StaticModule::UIPoint_Dialog_Exit(const std::string& dialogName) {
    Send("UIPoint_" + dialogName + "_Exit");
}
void StaticModule::CompletedStageGreater5() {
    Send("CompletedStageGreater5");
}
void StaticModule::CompletedStageGreater10() {
    Send("CompletedStageGreater10");
}
// Stage 12 finished with 3 steps left sends the parameter "00012" with the value "3".
void StaticModule::CompletedStageRemainStep(int num, int remainStep) {
    Send("CompletedStageRemainStep", StageNumToString(num), std::to_string(remainStep));
}
void StaticModule::CompletedStageRemainLife(int num, int remainLife) {
    Send("CompletedStageRemainLife", StageNumToString(num), std::to_string(remainLife));
}
void StaticModule::CompletedStageFailCount(int num, int failCount) {
    Send("CompletedStageFailCount", StageNumToString(num), std::to_string(failCount));
}
// Calls the delegate directly because the Send helpers carry only text, while this count goes out
// as a number.
void StaticModule::CompletedStageGetStarCount(int starCount) {
    IStaticDelegate::LogEvent("CompletedStageGetStarCount", "star",
                              static_cast<std::int32_t>(starCount));
}
void StaticModule::BeginTutorial() {
    Send("Tutorial_Begin");
}
void StaticModule::FinishTutorial() {
    Send("Tutorial_Finish");
}
void StaticModule::Rating_Popup() {
    Send("Rating_Popup");
}
void StaticModule::Rating_Cancle() {
    Send("Rating_Cancle");
}
// The event's name differs from the method's, so look for the quoted text when matching it to a
// report.
void StaticModule::Rating_StarUnder4() {
    Send("Rating_RatingStarUnder4");
}
void StaticModule::Rating_GoToGP() {
    Send("Rating_GoToGP");
}
void StaticModule::Rating_GoToAppStore() {
    Send("Rating_GoToAppStore");
}
// The level goes out as a plain integer, without padding.
void StaticModule::SetLevel(int level) {
    IStaticDelegate::LevelUp(level);
}
void StaticModule::RemoteSuccessUsedDefaultTheme() {
    Send("RemoteSuccessUsedDefaultTheme");
}
void StaticModule::BindFacebook() {
    Send("BindFacebook");
}
void StaticModule::OpenStarChest() {
    Send("OpenStarChest");
}
void StaticModule::OpenLevelChest() {
    Send("OpenLevelChest");
}
void StaticModule::OpenHalloweenChest() {
    Send("OpenHalloweenChest");
}
void StaticModule::ShowUnlockBG(int id) {
    Send("Unlock_BG", "ID", std::to_string(id));
}
// The argument's type picks the ToString overload, so the value's name is sent and not its number.
void StaticModule::UseCoin(UseCoinType type) {
    Send("UseCoin", "type", ToString(type));
}
void StaticModule::CoinNotEnough(CoinNotEnoughType type) {
    Send("Coin_Not_Enough", "type", ToString(type));
}
void StaticModule::LifeNo(int stageID) {
    SendStage("Life_No", "level", stageID);
}

void StaticModule::CompletedStageNewPlayer(int num) {
    // Read once, so that the three comparisons see the same day.
    const double day = NewPlayerDay();
    // Days count from 0 but the names from 1: day 0 sends Day1, day 1 Day2, day 2 Day3. Day 3 and
    // later, or an unknown day, leaves the name null and nothing is sent.
    const char* name = day <= 0   ? "CompletedStageNewPlayerDay1"
                       : day <= 1 ? "CompletedStageNewPlayerDay2"
                       : day <= 2 ? "CompletedStageNewPlayerDay3"
                                  : nullptr;
    if (name) SendStage(name, "Level", num);
}
void StaticModule::NewPlayerBackHome(int stageID) {
    if (IsFirstCalendarDay()) SendStage("NewPlayerBackHome", "level", stageID);
}
// Needs both the first calendar day and an open count of at most 1, so a second start on the same
// day sends nothing.
void StaticModule::NewPlayerFirstOpenBackHome(int ABTestID, int openAPPCount) {
    if (openAPPCount <= 1 && IsFirstCalendarDay())
        Send("NewPlayerFirstOpenBackHome", "ABTestID", std::to_string(ABTestID));
}
// The test's id is the parameter's name and the stage its value: test 2 at stage 7 sends "2" with
// "00007".
void StaticModule::NewPlayerFirstOpenBackHomeStage(int ABTestID, int openAPPCount, int stageID) {
    if (openAPPCount <= 1 && IsFirstCalendarDay()) {
        SendStage("NewPlayerFirstOpenBackHomeStage", std::to_string(ABTestID), stageID);
    }
}
// The open count plays no part here or in the next method, so later starts on the first day still
// send.
void StaticModule::NewPlayerFirstDayStageBegin(int ABTestID, int stageID) {
    if (IsFirstCalendarDay())
        SendStage("NewPlayerFirstDayStageBegin", std::to_string(ABTestID), stageID);
}
void StaticModule::NewPlayerFirstDayStageComplete(int ABTestID, int stageID) {
    if (IsFirstCalendarDay())
        SendStage("NewPlayerFirstDayStageComplete", std::to_string(ABTestID), stageID);
}

void StaticModule::LuckyChestShow() {
    Send("LuckyChestShow");
}
void StaticModule::LuckyChestGetFreeReward() {
    Send("LuckyChestGetFreeReward");
}
void StaticModule::LuckyChestGetRewardByAD() {
    Send("LuckyChestGetRewardByAD");
}
void StaticModule::GameSkinOpenUI() {
    Send("GameSkinOpenUI");
}
void StaticModule::GameSkinFreeOpenUI() {
    Send("GameSkinFreeOpenUI");
}
void StaticModule::GameSkinFreeClaim() {
    Send("GameSkinFreeClaim");
}
// Skin ids are sent as plain decimals, since only levels are padded.
void StaticModule::GameSkinBuy(int ID) {
    Send("GameSkinBuy", "ID", std::to_string(ID));
}
void StaticModule::GameSkinUse(int ID) {
    Send("GameSkinUse", "ID", std::to_string(ID));
}
void StaticModule::MainTaskGetReward(int level) {
    SendStage("MainTaskGetReward", "level", level);
}
void StaticModule::MainTaskGetRewardDouble(int level) {
    SendStage("MainTaskGetRewardDouble", "level", level);
}
void StaticModule::WeeklyChallengeEnterTopRankLevel(int level) {
    SendStage("WeeklyChallengeEnterTopRankLevel", "level", level);
}
void StaticModule::WeeklyChallengeClaimReward(int level) {
    SendStage("WeeklyChallengeClaimReward", "level", level);
}
// A day is not a stage, so it skips the padding that the two methods above apply: day 3 is sent as
// "3".
void StaticModule::WeeklyChallengeEnterTopRankDay(int day) {
    Send("WeeklyChallengeEnterTopRankDay", "day", std::to_string(day));
}
void StaticModule::CheckInDaySum(int day) {
    Send("CheckInDaySum", "DaySum", std::to_string(day));
}
void StaticModule::CheckInShow(int step) {
    Send("CheckInShow", "Step", std::to_string(step));
}
// This and the two methods below send on each call; none keeps a flag.
void StaticModule::ChangeNameShow(int stageID) {
    SendStage("ChangeNameShow", "level", stageID);
}
void StaticModule::ChangeNameSuccess(int stageID) {
    SendStage("ChangeNameSuccess", "level", stageID);
}
void StaticModule::RankUIShow(int stageID) {
    SendStage("RankUIShow", "level", stageID);
}

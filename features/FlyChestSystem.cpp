/*
 * Filters the chest's reward sets once their asset has loaded, decides whether a chest may fly,
 * and pays out the one a player opens. InGameCheck asks CheckFlyChest on its updates; ShowFlyChest
 * raises flyChestShowing, and the overlay's hide callback lowers it and restarts the wait. The
 * stored count of opened chests picks the reward set and also decides whether the next chest costs
 * a video, so ClaimFlyChest reads the set before it adds to the count. Init has to run before
 * anything reads that count, because it creates the stored value.
 */
#include "features/FlyChestSystem.h"

#include "app/App.h"
#include "battle/ActorTypes.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "features/FlyChestAnimDialog.h"
#include "framework/Dialog.h"
#include "services/StaticModule.h"

// ---- reward sets -------------------------------------------------------------------

void FlyChestConfig::OnInit() {
    auto& log = engine::Engine::Get().log();
    const std::string file = ResourcePath() + ".json";
    const GoodsConfig& goods = GoodsConfig::Instance();
    for (std::size_t i = 0; i < _configs.size(); ++i) {
        FlyChestData& set = _configs[i];
        const std::string where = file + ": " + ListField + "[" + std::to_string(i) + "] (set " +
                                  std::to_string(set.IntID) + ")";
        // Good entries are copied over in their order, so a bad one leaves no gap: of three
        // rewards whose second has Count 0, the first and third remain as a list of two.
        std::vector<RewardData> kept;
        for (std::size_t r = 0; r < set.Rewards.size(); ++r) {
            const RewardData& reward = set.Rewards[r];
            const std::string field = where + ": Rewards[" + std::to_string(r) + "]";
            if (!goods.HasConfigByID(reward.GoodsID)) {
                log.Write(engine::LogType::Error,
                          field + ": GoodsID " + std::to_string(reward.GoodsID) +
                              " is not in the goods catalogue; the reward is left out");
            } else if (reward.Count < 1 || reward.Count > MaxRewardCount) {
                log.Write(engine::LogType::Error,
                          field + ": Count " + std::to_string(reward.Count) +
                              " is out of range (1 to " + std::to_string(MaxRewardCount) +
                              "); the reward is left out");
            } else {
                kept.push_back(reward);
            }
        }
        set.Rewards = std::move(kept);
        // An emptied set keeps its place in the list. Removing it would shift the later sets to
        // other turns of the rotation.
        if (set.Rewards.empty())
            log.Write(engine::LogType::Error,
                      where + ": the set has no rewards; a chest drawing it pays nothing");
    }
    if (_configs.size() < static_cast<std::size_t>(FlyChestSystem::RewardSetCount)) {
        log.Write(engine::LogType::Error, file + ": " + std::to_string(_configs.size()) +
                                              " reward sets where the chest takes turns over " +
                                              std::to_string(FlyChestSystem::RewardSetCount) +
                                              "; a chest drawing a missing one pays nothing");
    }
}

// ---- system ------------------------------------------------------------------------

void FlyChestSystem::Init() {
    _getFlyChestRewardCount =
        std::make_unique<PersistenceData<int>>("FlyChestSystem_GetFlyChestRewardCount", 0);
    lastShowFlyChestTime = engine::Engine::Get().time().UtcNow();
}

void FlyChestSystem::CheckFlyChest() {
    if (CanShowFlyChest()) ShowFlyChest();
}

bool FlyChestSystem::CanShowFlyChest() const {
    // Holds from launch until the hide callback, so the wait is not even looked at while a chest
    // is out.
    if (flyChestShowing) return false;
    if (App::Instance().GetSystem<LevelSystem>().LevelID().Value() < GameConst::FlyChestBeginLv)
        return false;
    const std::int64_t waited = engine::Engine::Get().time().UtcNow().CivilMilliseconds() -
                                lastShowFlyChestTime.CivilMilliseconds();
    // The offset is in seconds and the difference in milliseconds, so an offset of 60 asks for
    // 60000. A wait of exactly that length passes.
    if (waited < static_cast<std::int64_t>(GameConst::FlyChestOffsetTime * 1000)) return false;
    return GameManager::IsInited() && GameManager::Instance()->NowGameState() == GameState::Play;
}

void FlyChestSystem::ShowFlyChest() {
    lastShowFlyChestTime = engine::Engine::Get().time().UtcNow();
    // Raised before the overlay is asked for, so that a hide, whether from the branch below or
    // from the callback, has the last word on the flag.
    flyChestShowing = true;
    using Veyloft::Dialog::DialogManager;
    FlyChestAnimDialog* overlay = DialogManager::IsInited()
                                      ? DialogManager::Instance()->GetDialog<FlyChestAnimDialog>()
                                      : nullptr;
    if (!overlay) {
        // Nothing to fly with: count this one as over, so the minute starts again.
        HideFlyChest();
        return;
    }
    // The callback holds a plain pointer to this system, which therefore has to outlive the
    // overlay's use of it.
    overlay->Show([this] { HideFlyChest(); });
}

void FlyChestSystem::HideFlyChest() {
    // Replaces the time stamped at launch, so the wait runs from the end. With an offset of 60
    // seconds, a chest launched at 0:00 and over at 0:40 lets the next one fly from 1:40.
    lastShowFlyChestTime = engine::Engine::Get().time().UtcNow();
    flyChestShowing = false;
}

const std::vector<RewardData>& FlyChestSystem::GetRewardDatas() const {
    const auto& sets = FlyChestConfig::Instance().All();
    const std::size_t index = SetIndex();
    // The fallback is a member because a reference is returned; a temporary empty list would be
    // gone before the caller could read it.
    return index < sets.size() ? sets[index].Rewards : _noRewards;
}

std::size_t FlyChestSystem::SetIndex() const {
    // A stored count gone negative (an edited save) still picks one of the sets.
    const int n = _getFlyChestRewardCount->Value() % RewardSetCount;
    // The remainder keeps the sign of the count: 7 gives 1, while -4 gives -1 and becomes 2.
    return static_cast<std::size_t>(n < 0 ? n + RewardSetCount : n);
}

void FlyChestSystem::AddGetFlyChestRewardCount() {
    _getFlyChestRewardCount->SetValue(_getFlyChestRewardCount->Value() + 1);
}

void FlyChestSystem::ClaimFlyChest(std::size_t count, bool byVideo) {
    const auto& sets = FlyChestConfig::Instance().All();
    const std::size_t index = SetIndex();
    const int setID = index < sets.size() ? sets[index].IntID : 0;
    // A copy, since the cut below must not shorten the configured set for later chests. A count
    // above the set's size pays the whole set.
    std::vector<RewardData> paid = GetRewardDatas();
    if (paid.size() > count) paid.resize(count);
    for (const RewardData& r : paid) RewardClaimHandle::ClaimReward(r, false);
    // Moves SetIndex on to the next set, so the set id and the rewards are taken above.
    AddGetFlyChestRewardCount();
    if (byVideo) {
        StaticModule::LuckyChestGetRewardByAD();
    } else {
        StaticModule::LuckyChestGetFreeReward();
    }
    OnFlyChestOpened.Invoke(setID, paid, byVideo);
}

void FlyChestSystem::PrepareFlyChest() {
    using Veyloft::Dialog::DialogManager;
    if (App::Instance().GetSystem<LevelSystem>().LevelID().Value() < GameConst::FlyChestBeginLv)
        return;
    if (DialogManager::IsInited()) DialogManager::Instance()->PreloadDialog<FlyChestAnimDialog>();
}

void FlyChestSystem::RestartFlyChestTimer() {
    lastShowFlyChestTime = engine::Engine::Get().time().UtcNow();
}

engine::Random& FlyChestSystem::Rng() {
    // Seeding again on a later call would restart the stream and repeat its first draws.
    if (!_randomSeeded) {
        _random.InitState(engine::Engine::Get().random().Seed() ^ 0xc4e57f1u);
        _randomSeeded = true;
    }
    return _random;
}

// ---- per-frame check ----------------------------------------------------------------

void InGameCheck::Update() {
    App::Instance().GetSystem<FlyChestSystem>().CheckFlyChest();
}

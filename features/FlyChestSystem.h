#pragma once
#include <memory>
#include <vector>

#include "app/VeySystem.h"
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Event.h"
#include "engine/Random.h"
#include "features/GoodsConfig.h"
#include "framework/PersistenceData.h"
#include "framework/ScriptableConfigGroup.h"

// One reward set of the flying chest.
struct FlyChestData : IConfig {
    int IntID = 0;
    std::vector<RewardData> Rewards;

    int ID() const override { return IntID; }
    template <class IO>
    void Fields(IO& io) {
        io.Field("IntID", IntID);
        io.Field("Rewards", Rewards);
    }
};

// The chest's reward sets, used in list order. Rewards naming goods the catalogue
// lacks, or counts out of range, are left out when the asset loads; a set left
// empty, or fewer than three sets, get one log line each.
class FlyChestConfig : public ScriptableConfigGroup<FlyChestData, FlyChestConfig> {
public:
    static constexpr int MaxRewardCount = 100000;
    void OnInit() override;
};

// Decides when a bonus chest flies over the battle and which rewards it holds: from
// level 6 on, while the battle plays, at most once a minute counted from the end of
// the last chest (from start-up for the first). The first chest a player opens is
// free; every later one costs a rewarded video. The rewards rotate through three sets.
class FlyChestSystem : public VeySystem {
public:
    static constexpr int RewardSetCount = 3;

    void Init() override;
    void Destroy() override {}

    PersistenceData<int>& GetFlyChestRewardCount() { return *_getFlyChestRewardCount; }
    bool FlyChestShowing() const { return flyChestShowing; }
    engine::DateTime LastShowFlyChestTime() const { return lastShowFlyChestTime; }

    void CheckFlyChest();
    bool CanShowFlyChest() const;
    void ShowFlyChest();
    void HideFlyChest();
    bool FlyChestNeedAD() const { return _getFlyChestRewardCount->Value() > 0; }
    // The set at index (chests opened) mod 3; empty when the asset has no such set.
    const std::vector<RewardData>& GetRewardDatas() const;
    void AddGetFlyChestRewardCount();
    // Credits the first `count` rewards of the current set, counts the chest as opened
    // and tells the listeners (the chest dialog calls this once per opened chest).
    void ClaimFlyChest(std::size_t count, bool byVideo);
    // Starts the minute again from now (a headless battle counts it from its own start).
    void RestartFlyChestTimer();
    // Builds the chest's overlay at level load on the levels that show it, so that the
    // chest flying in mid-battle builds nothing; when it shows does not change.
    void PrepareFlyChest();
    // The chest's own random stream, seeded from the game's seed on first use, so a
    // chest never moves the battle's draws.
    engine::Random& Rng();

    // The chest came into view; the player tapped it; it was opened: (set id, the
    // rewards paid, opened by a video).
    engine::Event<> OnFlyChestShown;
    engine::Event<> OnFlyChestTapped;
    engine::Event<int, const std::vector<RewardData>&, bool> OnFlyChestOpened;

private:
    std::size_t SetIndex() const;

    std::unique_ptr<PersistenceData<int>> _getFlyChestRewardCount;
    bool flyChestShowing = false;           // a chest is on its way or its dialog is open
    engine::DateTime lastShowFlyChestTime;  // UTC: a change of summer time must not move the minute
    engine::Random _random;
    bool _randomSeeded = false;
    const std::vector<RewardData> _noRewards;
};

// Lets the flying chest appear, every frame of the battle, when its rules allow.
class InGameCheck : public engine::Component {
public:
    void Update() override;
};

#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "framework/ScriptableConfigGroup.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

enum class GoodType : int { Coin = 0, Prop = 1 };
constexpr bool IsDefinedValue(GoodType, int v) {
    return v == 0 || v == 1;
}

// Ids of the goods the game refers to by name; the names are also what analytics gets.
enum class GoodIDs : int { Coin = 1, Bomb = 101, Intensify = 102, Frozen = 103 };
const char* GoodIDName(int id);

// One catalogue record.
struct GoodsData : IConfig {
    int IntID = 0;
    std::string Name;
    std::string NameTag;
    int UnlockLevel = 0;
    GoodType Type = GoodType::Coin;
    int Price = 0;
    std::string Remark;
    std::string DescribeTag;
    std::string Icon;  // sprite name

    int ID() const override { return IntID; }
    template <class IO>
    void Fields(IO& io) {
        io.Field("IntID", IntID);
        io.Field("Name", Name);
        io.Field("NameTag", NameTag);
        io.Field("UnlockLevel", UnlockLevel, 0, 1000000);
        io.Field("Type", Type);
        io.Field("Price", Price, 0, 1000000);
        io.Field("Remark", Remark);
        io.Field("DescribeTag", DescribeTag);
        io.Field("Icon", Icon);
    }
};

// Everything the player can own or be given.
class GoodsConfig : public ScriptableConfigGroup<GoodsData, GoodsConfig> {
public:
    std::vector<const GoodsData*> FindAllPropDatas() const;
};

// One reward: which goods item and how many.
struct RewardData {
    int GoodsID = 0;
    int Count = 0;
    template <class IO>
    void Fields(IO& io) {
        io.Field("GoodsID", GoodsID);
        io.Field("Count", Count, 0, 1000000);
    }
};

class RewardClaimHandle {
public:
    // The one place a reward is credited; doubled when asked.
    static void ClaimReward(const RewardData& reward, bool isDouble);
};

class GoodsExtension {
public:
    // Coins for the coin record, the stock for a prop, -1 for any other kind.
    static int GetGoodsNum(const GoodsData* origin);
};

// Shows one reward inside a dialog: the goods item's icon and the count.
class GoodsRewardEntry : public engine::Component {
public:
    engine::Text* _textCoinNum = nullptr;
    engine::Image* _iconImage = nullptr;

    const std::optional<RewardData>& NowRewardData() const { return _nowRewardData; }
    // No data keeps what is shown; an id missing from the catalogue keeps icon and count.
    void SetData(const RewardData* data);

private:
    std::optional<RewardData> _nowRewardData;
};

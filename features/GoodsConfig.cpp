/*
 * Turns goods ids into names, stock counts, credited rewards and the reward view of a dialog. The
 * catalogue record found by id decides by its type where an amount lives: coins in the currency
 * model, props in PropSystem. Claiming and counting branch on that type in the same way, so a new
 * kind of goods needs a case in both.
 */
#include "features/GoodsConfig.h"

#include "app/App.h"
#include "engine/UI.h"
#include "features/PropSystem.h"
#include "framework/EngineExtension.h"
#include "framework/Log.h"
#include "framework/StringFormat.h"

const char* GoodIDName(int id) {
    switch (static_cast<GoodIDs>(id)) {
        case GoodIDs::Coin:
            return "Coin";
        case GoodIDs::Bomb:
            return "Bomb";
        case GoodIDs::Intensify:
            return "Intensify";
        case GoodIDs::Frozen:
            return "Frozen";
    }
    // Ids outside the enum end here, so callers get an empty name and never null.
    return "";
}

std::vector<const GoodsData*> GoodsConfig::FindAllPropDatas() const {
    std::vector<const GoodsData*> out;
    for (auto& g : All()) {
        if (g.Type == GoodType::Prop) out.push_back(&g);
    }
    return out;
}

void RewardClaimHandle::ClaimReward(const RewardData& reward, bool isDouble) {
    const GoodsData* record = GoodsConfig::Instance().GetConfigByID(reward.GoodsID);
    if (!record) {
        Tessel::Log::Error("ClaimReward: no goods with id " + std::to_string(reward.GoodsID));
        return;
    }
    // A Count of 50 credits 50, or 100 when doubled.
    const int n = isDouble ? 2 * reward.Count : reward.Count;
    switch (record->Type) {
        case GoodType::Coin: {
            auto& coin = App::Instance().CurrencyModel().Coin;
            coin.SetValue(coin.Value() + n);
            break;
        }
        case GoodType::Prop:
            App::Instance().GetSystem<PropSystem>().AddProp(reward.GoodsID, n);
            break;
    }
}

int GoodsExtension::GetGoodsNum(const GoodsData* origin) {
    if (!origin) {
        Tessel::Log::Error("GetGoodsNum GoodsData null");
        return 0;
    }
    switch (origin->Type) {
        case GoodType::Coin:
            return App::Instance().CurrencyModel().Coin.Value();
        case GoodType::Prop: {
            auto* stock = App::Instance().GetSystem<PropSystem>().FindProp(origin->IntID);
            // A prop without a stock record counts as 0, which keeps -1 for unknown kinds.
            return stock ? stock->Value() : 0;
        }
    }
    return -1;
}

void GoodsRewardEntry::SetData(const RewardData* data) {
    if (!data) return;
    // Copied before the catalogue lookup, so NowRewardData() holds the new reward even when its id
    // is unknown and the picture stays.
    _nowRewardData = *data;
    const GoodsData* goods = GoodsConfig::Instance().GetConfigByID(data->GoodsID);
    if (!goods) return;
    if (_iconImage) {
        _iconImage->sprite = goods->Icon;
        ImageExtension::SetNativeProportion(*_iconImage, false);
    }
    if (_textCoinNum) _textCoinNum->text = StringFormat("{0}", data->Count);
}

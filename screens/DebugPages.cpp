/*
 * Builds the debug console's tabs as lists of labelled actions. A page's constructor fills
 * _buttons, and Press finds an entry by its label and runs it without needing a window. The
 * lambdas look up dialogs, systems and models when pressed, not when the page is built, so
 * building the pages touches none of them.
 */
#include "screens/DebugPages.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppModel.h"
#include "battle/LevelSystem.h"
#include "features/PropSystem.h"
#include "framework/Dialog.h"
#include "framework/Storage.h"
#include "screens/ResultDialogs.h"
#include "services/ADMudule.h"

namespace {

using Veyloft::Dialog::DialogManager;

template <class T>
void ShowDialog() {
    if (!DialogManager::IsInited()) return;
    if (T* d = DialogManager::Instance()->GetDialog<T>()) d->Activate();
}

}  // namespace

bool IDebugPage::Press(const std::string& label) const {
    // The first matching label wins, so labels must be unique within a page. A button without an
    // action still gives true: the result tells that the label was found, not that something ran.
    for (const DebugButton& b : Buttons()) {
        if (b.label != label) continue;
        if (b.action) b.action();
        return true;
    }
    return false;
}

DebugPlayer::DebugPlayer() {
    // The special offer action captures this, so a page must not be copied or moved once built:
    // the copied lambda would still write to the old object. Its index runs from 1 to 16 and
    // wraps: 15 gives 16, 16 gives 1.
    _buttons = {
        {"Show FailDialog", [] { ShowDialog<FailDialog>(); }},
        {"Show WinDialog", [] { ShowDialog<WinDialog>(); }},
        {"Show SavingPotResultDialog", nullptr},
        {"Show Rating IOS", nullptr},
        {"Show Rating Android", nullptr},
        {"Show Star Chest Dialog", nullptr},
        {"Show Background Unlock Anim", nullptr},
        {"Add Prop",
         [] {
             auto& props = App::Instance().GetSystem<PropSystem>();
             for (int id : {101, 102, 103}) props.AddProp(id, 10);
         }},
        {"Show Special Offer Way 1",
         [this] { specialOfferIndex = specialOfferIndex >= 16 ? 1 : specialOfferIndex + 1; }},
    };
}

DebugAD::DebugAD() {
    _buttons = {
        {"ShowBanner", [] { ADMudule::ShowBanner(); }},
        {"HideBanner", [] { ADMudule::HideBanner(); }},
        {"ShowInterstitial", [] { ADMudule::ShowInterstitialAds(std::string("test")); }},
        {"ShowRewarded", [] { ADMudule::ShowRewardedAd(std::string("test"), nullptr); }},
    };
}

DebugGoldenKey::DebugGoldenKey() {
    _buttons = {
        {"Delete All Data", [] { Storage::Instance().DeleteAll(); }},
        {"Add 1000 Coin",
         [] {
             auto& coin = App::Instance().CurrencyModel().Coin;
             // With 400 coins left to the cap, a press adds 400 and not 1000.
             coin.SetValue(std::min(coin.Value() + 1000, AppCurrencyModel::MaxCoin));
         }},
    };
}

DebugLevel::DebugLevel() {
    _buttons = {
        {"Pass Level", [] { App::Instance().GetSystem<LevelSystem>().PassLevel(); }},
        {"Fail Level", [] { App::Instance().GetSystem<LevelSystem>().FailLevel(); }},
        {"Last Level",
         [] {
             auto& level = App::Instance().GetSystem<LevelSystem>().LevelID();
             // Level 5 becomes 4, but level 1 gives max(0, 1) and stays at 1.
             level.SetValue(std::max(level.Value() - 1, 1));
         }},
        {"Next Level",
         [] {
             auto& level = App::Instance().GetSystem<LevelSystem>().LevelID();
             level.SetValue(std::min(level.Value() + 1, LevelSystem::MaxLevelNumber));
         }},
    };
}

std::vector<std::unique_ptr<IDebugPage>> MakeDebugPages() {
    std::vector<std::unique_ptr<IDebugPage>> pages;
    pages.push_back(std::make_unique<DebugPlayer>());
    pages.push_back(std::make_unique<DebugAD>());
    pages.push_back(std::make_unique<DebugGoldenKey>());
    pages.push_back(std::make_unique<DebugLevel>());
    return pages;
}

/*
 * Runs one showing of the flying chest, from the pause of the battle to its resumption. Show
 * resets the flags and activates the dialog, a click opens the chest directly or after a rewarded
 * video, and OpenChest pays and starts the timer that ends in Close. Show and Close both raise
 * _shown, which is how a late video or timer learns that its showing is over.
 */
#include "screens/FlyChestDialog.h"

#include <algorithm>

#include "app/App.h"
#include "battle/GameManager.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "features/FlyChestSystem.h"
#include "features/GoodsConfig.h"
#include "framework/JobUtils.h"
#include "services/ADMudule.h"
#include "services/ADTypes.h"
#include "services/AdCalls.h"

namespace {
void SetShown(engine::GameObject* go, bool show) {
    if (go && go->activeSelf() != show) go->SetActive(show);
}
FlyChestSystem& Chests() {
    return App::Instance().GetSystem<FlyChestSystem>();
}
}  // namespace

void FlyChestDialog::Show(std::function<void()> hideCallBack) {
    ++_shown;
    ADMudule::ShowMRecAndHideBanner();
    OnHideAction = std::move(hideCallBack);
    _opened = false;
    _isOpen = true;
    SetShown(chestClosePanel, true);
    SetShown(chestOpenPanel, false);
    // Only a playing battle is paused, and only then continued on closing.
    _pausedBattle =
        GameManager::IsInited() && GameManager::Instance()->NowGameState() == GameState::Play;
    if (_pausedBattle) GameManager::Instance()->Pause();
    Activate();
}

void FlyChestDialog::OnEnable() {
    const bool needAD = Chests().FlyChestNeedAD();
    for (engine::GameObject* badge : flyChestADObjs) SetShown(badge, needAD);
    for (engine::GameObject* badge : flyChestFreeObjs) SetShown(badge, !needAD);
    if (btnOpenChest) _open = btnOpenChest->onClick.Add([this] { OnClickOpen(); });
    if (btnClose) _close = btnClose->onClick.Add([this] { Close(); });
}

void FlyChestDialog::OnDisable() {
    if (btnOpenChest) btnOpenChest->onClick.Remove(_open);
    if (btnClose) btnClose->onClick.Remove(_close);
}

void FlyChestDialog::OnClickOpen() {
    if (_opened) return;
    if (!Chests().FlyChestNeedAD()) {
        OpenChest(false);
        return;
    }
    // The video can end after the dialog is destroyed, closed or shown again, so the callback
    // holds a weak handle and the number of its showing. Clicked in showing 3, it finds 4 after a
    // close and gives up.
    engine::Weak<FlyChestDialog> self = engine::MakeWeak(this);
    const int shown = _shown;
    AdCalls::ShowRewarded(ToString(RewardPos::FlyChest).c_str(), [self, shown](bool ok) {
        FlyChestDialog* d = self.Get();
        // A failed video leaves the chest closed and the dialog open for another try.
        if (!ok || !d || d->_shown != shown || d->_opened || !d->_isOpen) return;
        d->OpenChest(true);
    });
}

void FlyChestDialog::OpenChest(bool byVideo) {
    // Set at once below, _opened makes a second call return here, so one showing pays once.
    if (_opened || !_isOpen) return;
    _opened = true;
    SetShown(chestClosePanel, false);
    SetShown(chestOpenPanel, true);
    const std::vector<RewardData> rewards = Chests().GetRewardDatas();
    // Pays no more rewards than there are entries to show them: 4 rewards and 3 entries claim 3.
    // With 2 rewards and 3 entries, the last entry is hidden.
    const std::size_t paid = std::min(rewards.size(), goodsRewardEntrys.size());
    for (std::size_t i = 0; i < goodsRewardEntrys.size(); ++i) {
        GoodsRewardEntry* entry = goodsRewardEntrys[i];
        if (!entry) continue;
        SetShown(&entry->gameObject(), i < paid);
        if (i < paid) entry->SetData(&rewards[i]);
    }
    Chests().ClaimFlyChest(paid, byVideo);
    engine::Weak<FlyChestDialog> self = engine::MakeWeak(this);
    const int shown = _shown;
    // If the player closes the dialog within the delay, Close has already raised _shown and the
    // timer does nothing.
    JobUtils::Delay(CloseDelay, [self, shown] {
        FlyChestDialog* d = self.Get();
        if (d && d->_shown == shown) d->Close();
    });
}

void FlyChestDialog::Close() {
    if (!_isOpen) return;
    // Cleared before the hide action runs, so a Close called from inside that action returns at
    // once.
    _isOpen = false;
    ++_shown;
    if (_pausedBattle && GameManager::IsInited()) GameManager::Instance()->Continue();
    _pausedBattle = false;
    if (auto hide = std::move(OnHideAction)) hide();
    // A moved-from std::function has no specified content, so it is emptied explicitly.
    OnHideAction = nullptr;
    Deactivate();
    ADMudule::ShowBannerAndHideMRec();
}

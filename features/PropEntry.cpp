/*
 * Drives a prop button through its whole life: what it shows, what a press costs and the cooldown
 * afterwards. RefreshView redraws everything from the stock, the coins and the level, and runs
 * again whenever stock, coins or language change. A press in OnClickUseProp spends stock, then
 * coins, then asks for a video, and each way ends in HandleUseProp, which applies the effect and
 * starts the cooldown. _coolingDown blocks presses until the delayed job clears it. The overlay
 * only displays the cooldown and does not decide when it ends.
 */
#include "features/PropEntry.h"

#include "app/App.h"
#include "battle/GameFightActor.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "features/GameGuideSystem.h"
#include "features/GoodsConfig.h"
#include "features/PropSystem.h"
#include "framework/JobUtils.h"
#include "framework/LocalizationEvent.h"
#include "framework/LocalizationManager.h"
#include "framework/LocalizedText.h"
#include "framework/Log.h"
#include "framework/StringFormat.h"
#include "services/AdCalls.h"
#include "services/StaticModule.h"

// ---- cooldown overlay --------------------------------------------------------------

void PropCountDownUI::Show(float countDownTime, bool showText) {
    if (textCountDown) {
        textCountDown->text = NumberToString(countDownTime, true);
        textCountDown->gameObject().SetActive(showText);
    }
    if (imgCountDown) {
        imgCountDown->fillAmount = 1;
        engine::Image* img = imgCountDown;
        // The fill drains smoothly by tween, while Update steps the number once a second.
        engine::Engine::Get()
            .tweens()
            .To([img] { return img->fillAmount; }, [img](float v) { img->fillAmount = v; }, 0.f,
                countDownTime)
            .SetEase(engine::Ease::Linear)
            .SetTarget(img);
    }
    countDownTimeSum = countDownTime;
    passTimeSum = 0;
    lastRefreshTime = GameFightActor::Now();
    showFlag = true;
    gameObject().SetActive(true);
}

void PropCountDownUI::Hide() {
    gameObject().SetActive(false);
    showFlag = false;
}

void PropCountDownUI::Update() {
    if (!showFlag) return;
    const double now = GameFightActor::Now();
    // Steps by one for each full second on the battle clock. A cooldown of 5 shows 5, 4, 3, 2, 1,
    // 0.
    if (now - lastRefreshTime >= 1.0) {
        lastRefreshTime = now;
        passTimeSum += 1;
    }
    const float left = countDownTimeSum - passTimeSum;
    // 0 is still shown, so the overlay hides itself only one step after it; the button's own
    // delayed job also calls Hide.
    if (left >= 0) {
        if (textCountDown) textCountDown->text = NumberToString(left, true);
    } else {
        Hide();
    }
}

// ---- prop button -------------------------------------------------------------------

namespace {
int LevelNow() {
    return App::Instance().GetSystem<LevelSystem>().LevelID().Value();
}
void Show(engine::GameObject* o, bool on) {
    // Accepts null for parts a button does not have, and leaves an object alone when it is already
    // in the wanted state.
    if (o && o->activeSelf() != on) o->SetActive(on);
}
}  // namespace

void PropEntry::Awake() {
    propGoodsData = GoodsConfig::Instance().GetConfigByID(propID);
    propData = PropConfig::Instance().FindPropData(propID);
    if (!propGoodsData || !propData) {
        // Either record missing makes Unlocked() false, so the button shows its lock and ignores
        // presses.
        Tessel::Log::Error(StringFormat("Prop {0} is missing from {1}: its button stays locked",
                                        propID, !propGoodsData ? "GoodsConfig" : "PropConfig"));
    }
    FillDescription();
}

void PropEntry::FillDescription() {
    if (!desPanel || !propGoodsData) return;
    engine::Text* text = desPanel->GetComponentInChildren<engine::Text>(true);
    if (!text) return;
    // Set at once, so the panel never shows empty; the tag keeps it in the player's language.
    text->text = LocalizationManager::Instance().GetTextByTag(propGoodsData->DescribeTag);
    if (auto* tagged = text->gameObject().GetComponent<LocalizedText>())
        tagged->SetTag(propGoodsData->DescribeTag);
}

bool PropEntry::Unlocked() const {
    // The null checks matter to the press path: OnClickUseProp and HandleUseProp read both records
    // without testing them again.
    return propGoodsData && propData && LevelNow() >= propGoodsData->UnlockLevel;
}

bool PropEntry::HintDue() const {
    // Due only on the unlock level itself. A prop unlocked at level 3 hints on level 3 until first
    // pressed, and no longer on level 4.
    return propGoodsData && LevelNow() == propGoodsData->UnlockLevel &&
           !App::Instance().GetSystem<PropSystem>().HasFinishGuide(propID);
}

void PropEntry::RefreshView() {
    auto& props = App::Instance().GetSystem<PropSystem>();
    PersistenceData<int>* stock = props.FindProp(propID);
    const int s = stock ? stock->Value() : 0;
    const int c = App::Instance().CurrencyModel().Coin.Value();
    const int p = propGoodsData ? propGoodsData->Price : 0;
    if (textCount) textCount->text = std::to_string(s);
    // _lastStock is -1 before the first refresh, so opening the button with a stock of 2 plays
    // nothing, while a later rise from 2 to 3 starts the arrival.
    if (_lastStock >= 0 && s > _lastStock && arrivalObj) {
        _arrivalLeft = ArrivalSeconds;
        arrivalObj->gameObject().SetActive(true);
    }
    _lastStock = s;
    if (textPrice) textPrice->text = std::to_string(p);
    // Exactly one of the three badges is on. At a price of 80, a stock of 2 shows the count; no
    // stock and 100 coins shows the price; no stock and 50 coins shows the video badge.
    // OnClickUseProp pays in the same order, so the two must change together.
    Show(countObj, s > 0);
    Show(priceObj, s <= 0 && c >= p);
    Show(adObj, s <= 0 && c < p);
    Show(lockObj, !Unlocked());
    if (lockText && propGoodsData)
        lockText->text = LocalizationManager::Instance().GetTextByTag("upper_level",
                                                                      {propGoodsData->UnlockLevel});
    if (propBtn) propBtn->interactable = Unlocked() && !_coolingDown;
}

// Falls from above the button, shrinking into it, and is gone on landing.
void PropEntry::Update() {
    if (_arrivalLeft <= 0 || !arrivalObj) return;
    // Unscaled time, so the flight goes on when game time is slowed or stopped.
    _arrivalLeft -= engine::Engine::Get().time().unscaledDeltaTime();
    if (_arrivalLeft <= 0) {
        arrivalObj->gameObject().SetActive(false);
        return;
    }
    const float t = 1.f - _arrivalLeft / ArrivalSeconds;
    // Ease-out: fast at first, slow on landing. Halfway, with 0.35 s left, t is 0.5 and eased
    // 0.75, which gives a height of 130 and a scale of 1.2; it starts at 520 and 1.8.
    const float eased = 1.f - (1.f - t) * (1.f - t);
    arrivalObj->anchoredPosition = {0, ArrivalHeight * (1.f - eased)};
    const float scale = 1.8f - 0.8f * eased;
    arrivalObj->transform().SetLocalScale({scale, scale, 1});
}

void PropEntry::CheckGuide() {
    // One hint at a time: a guide step's words and hand come first, the prop's after.
    const bool due = HintDue() && App::Instance().GetSystem<GameGuideSystem>().GuideOnScreen() == 0;
    Show(guideHandObj, due);
    Show(desPanel, due);
}

void PropEntry::OnEnable() {
    // Each id kept here is needed by OnDisable to remove its listener; without that, every enable
    // would add another.
    if (propBtn) _click = propBtn->onClick.Add([this] { OnClickUseProp(); });
    auto& props = App::Instance().GetSystem<PropSystem>();
    _count = props.OnPropCountChanged.Add([this](int id, int) {
        if (id == propID) RefreshView();
    });
    auto& guide = App::Instance().GetSystem<GameGuideSystem>();
    _guideShown = guide.OnGuideShown.Add([this](const GuideLevelData&) { CheckGuide(); });
    _guideHidden = guide.OnGuideHidden.Add([this](int, bool) { CheckGuide(); });
    _coins = App::Instance().CurrencyModel().Coin.OnValueChange.Add(
        [this](const int&, const int&) { RefreshView(); });
    _language = LocalizationEvent::OnLanguageChangedEvent.Add(
        [this](const std::string&) { RefreshView(); });
    // Catches up on changes missed while disabled. _lastStock survives the disable, so a stock
    // that grew meanwhile starts its arrival here.
    RefreshView();
    // OnDisable hid the flying icon, and RefreshView shows it only on a new rise, so an
    // interrupted arrival is shown again here.
    if (_arrivalLeft > 0 && arrivalObj) Show(&arrivalObj->gameObject(), true);
    CheckGuide();
}

void PropEntry::OnDisable() {
    if (propBtn) propBtn->onClick.Remove(_click);
    Show(desPanel, false);  // it may sit outside the button, on the battle panel
    // An arrival cut short by hiding (a retry's reload) plays in full once shown again.
    if (_arrivalLeft > 0) _arrivalLeft = ArrivalSeconds;
    if (arrivalObj) Show(&arrivalObj->gameObject(), false);
    LocalizationEvent::OnLanguageChangedEvent.Remove(_language);
    // At shutdown App may already be gone. The language event is not reached through App, so it is
    // removed before this check.
    if (!App::HasInstance()) return;
    App::Instance().GetSystem<PropSystem>().OnPropCountChanged.Remove(_count);
    App::Instance().GetSystem<GameGuideSystem>().OnGuideShown.Remove(_guideShown);
    App::Instance().GetSystem<GameGuideSystem>().OnGuideHidden.Remove(_guideHidden);
    App::Instance().CurrencyModel().Coin.OnValueChange.Remove(_coins);
}

void PropEntry::OnClickUseProp() {
    if (!Unlocked() || _coolingDown) return;
    // Once the battle is decided a press costs nothing and does nothing.
    if (GameManager::IsInited() && GameManager::Instance()->IsDecided()) return;
    auto& props = App::Instance().GetSystem<PropSystem>();
    // The hint ends with the first accepted press, whichever way that press is paid for.
    if (HintDue()) {
        props.FinishGuide(propID);
        Show(guideHandObj, false);
        Show(desPanel, false);
    }
    PersistenceData<int>* stock = props.FindProp(propID);
    auto& coin = App::Instance().CurrencyModel().Coin;
    const int price = propGoodsData->Price;
    if (stock && stock->Value() > 0) {
        props.UseProp(propID, 1);
        HandleUseProp();
    } else if (coin.Value() >= price) {
        coin.SetValue(coin.Value() - price);
        HandleUseProp();
    } else {
        // The video's answer may come after the button is destroyed, so the callback holds it
        // weakly. A watched video applies the prop at once and never touches the stock.
        engine::Weak<PropEntry> self = engine::MakeWeak(this);
        AdCalls::ShowRewarded("BuyProp", [self](bool ok) {
            if (ok && self) self->HandleUseProp();
        });
    }
}

void PropEntry::HandleUseProp() {
    auto& props = App::Instance().GetSystem<PropSystem>();
    props.ApplyBattleEffect(propID);
    StaticModule::UseProp(GoodIDName(propID));
    StaticModule::UsePropStage(LevelNow());
    // workingTime only tells whether the prop is a lasting one; it stays in the working list for
    // countDownTime, until the job below removes it.
    const bool lasting = propData->workingTime > 0;
    if (lasting) props.AddWorkProp(propID);
    if (countDownUI) countDownUI->Show(propData->countDownTime, true);
    // Set before RefreshView, which reads it to make the button unpressable.
    _coolingDown = true;
    RefreshView();
    engine::Weak<PropEntry> self = engine::MakeWeak(this);
    const int id = propID;
    JobUtils::Delay(propData->countDownTime, [self, lasting, id] {
        // Done before the button is looked up, with a copied id, so the working prop ends even if
        // its button has been destroyed.
        if (lasting && App::HasInstance())
            App::Instance().GetSystem<PropSystem>().RemoveWorkProp(id);
        PropEntry* e = self.Get();
        if (!e) return;
        e->_coolingDown = false;
        if (e->countDownUI) e->countDownUI->Hide();
        e->RefreshView();
    });
}

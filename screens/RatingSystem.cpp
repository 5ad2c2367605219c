/*
 * Asks the player for a star rating and leads them to the store page. CheckAndShowRating tests the
 * conditions, opens the dialog and notes the showing. A tapped star writes its index into the
 * RatingModel, whose event makes the subscribed stars relight themselves; the confirm button reads
 * the same count back. Init has to run before stars or dialog are enabled, because they reach the
 * model through RatingSystem.
 */
#include "screens/RatingSystem.h"

#include <cstdio>

#include "app/App.h"
#include "battle/LevelSystem.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "framework/DataFormater.h"
#include "framework/LDebug.h"
#include "framework/Storage.h"
#include "platform/UrlOpener.h"
#include "services/NetworkSetting.h"

namespace {
constexpr const char* kBlink = "IsBlink";

RatingModel& Model() {
    return App::Instance().GetSystem<RatingSystem>().Model();
}
}  // namespace

int RatingModel::GetToLastShowTime() const {
    return DataFormater::NowTimeStamp() - LastShowTimestamp;
}

void RatingSystem::Init() {
    _model = std::make_unique<RatingModel>();
}

std::string RatingSystem::TodayKey() {
    const engine::DateTime now = DataFormater::Now();
    char date[16];
    std::snprintf(date, sizeof date, "%04d_%02d_%02d", now.Year(), now.Month(), now.Day());
    return std::string(DailyPassLevelKeyPrefix) + date;
}

// The daily count blocks a second showing on one date, so within a run the gap matters just after
// midnight: shown at 23:58, a check at 00:01 finds a new key but only 180 seconds gone, under 300,
// and refuses. Level 9 is refused, level 10 passes.
bool RatingSystem::CanShowRatingNow() {
    const Storage& storage = Storage::Instance();
    return !storage.GetBool(HasGotoTheMarketKey, false) &&
           _model->GetToLastShowTime() >= MaxTimeGapToShow && storage.GetInt(TodayKey(), 0) <= 0 &&
           App::Instance().GetSystem<LevelSystem>().LevelID().Value() > 9;
}

void RatingSystem::CheckAndShowRating() {
    if (!CanShowRatingNow()) return;
    using Veyloft::Dialog::DialogManager;
    // Leaves before the day's count is spent, so a later check can still show the prompt.
    if (!DialogManager::IsInited()) return;
    if (auto* dialog = DialogManager::Instance()->GetDialog<RatingStarDialog>()) dialog->Activate();
    Storage& storage = Storage::Instance();
    storage.SetInt(TodayKey(), storage.GetInt(TodayKey(), 0) + 1);
    _model->LastShowTimestamp = DataFormater::NowTimeStamp();
}

// ---- star -----------------------------------------------------------------------------

void RatingClickableStar::Awake() {
    if (!_starButton) _starButton = gameObject().GetComponent<engine::Button>();
}

void RatingClickableStar::OnEnable() {
    _changed = Model().OnRatingStarChanged.Add([this](int stars) { Light(stars); });
    if (_starButton)
        _click = _starButton->onClick.Add([this] { Model().SetCurrentRatingStar(_starIndex); });
    // Starts the star dark even if the dialog's reset to 0 was sent before this star had
    // subscribed.
    Light(0);
}

void RatingClickableStar::OnDisable() {
    // Model() goes through App::Instance(), so it is asked only while an App exists.
    if (App::HasInstance()) Model().OnRatingStarChanged.Remove(_changed);
    if (_starButton) _starButton->onClick.Remove(_click);
}

// With 3 chosen, the stars of index 1 to 3 light up and 4 and 5 go dark. A new count also ends a
// blink.
void RatingClickableStar::Light(int stars) {
    const bool lit = stars >= _starIndex;
    if (_starOnImg) _starOnImg->SetActive(lit);
    if (_starOffImg) _starOffImg->SetActive(!lit);
    SetBlink(false);
}

bool RatingClickableStar::IsLit() const {
    return _starOnImg && _starOnImg->activeSelf();
}

void RatingClickableStar::ShowBlink() {
    SetBlink(true);
}

void RatingClickableStar::SetBlink(bool blink) {
    if (_reminderAnimator && _reminderAnimator->gameObject().activeInHierarchy())
        _reminderAnimator->SetBool(kBlink, blink);
}

// ---- dialog ---------------------------------------------------------------------------

void RatingStarDialog::OnEnable() {
    Veyloft::Dialog::Dialog::OnEnable();
    Model().SetCurrentRatingStar(0);
    if (_rateButton) _rate = _rateButton->onClick.Add([this] { OnRate(); });
}

void RatingStarDialog::OnDisable() {
    if (_rateButton) _rateButton->onClick.Remove(_rate);
    Veyloft::Dialog::Dialog::OnDisable();
}

void RatingStarDialog::OnRate() {
    // Zero means no star was chosen: the dialog stays open and nothing is stored.
    if (Model().CurrentRatingStar() == 0) {
        if (_lastStar) _lastStar->ShowBlink();
        return;
    }
    Storage::Instance().SetBool(RatingSystem::HasGotoTheMarketKey, true);
    if (Configs::publishUrl.empty()) {
        LDebug::LogWarning("RatingStarDialog", "no store page is configured (publishUrl)");
    } else {
        platform::UrlOpener::Open(Configs::publishUrl);
    }
    Deactivate();
}

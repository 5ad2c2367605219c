#pragma once
#include <string>

#include "app/VeySystem.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "framework/Dialog.h"

namespace engine {
class Animator;
class Button;
class Image;
}  // namespace engine

// The prompt's state in this run; nothing of it is stored.
class RatingModel {
public:
    RatingModel() {
        OnRatingStarChanged.Add([](int) {});
    }

    engine::Event<int> OnRatingStarChanged;
    int ShowRatingNum = 0;
    int LastShowTimestamp = 0;  // 0 at start: the first check of a run passes the gap

    int CurrentRatingStar() const { return _curRatingStar; }
    void SetCurrentRatingStar(int stars) {
        _curRatingStar = stars;
        OnRatingStarChanged.Invoke(stars);
    }
    // Seconds since the last showing of this run.
    int GetToLastShowTime() const;

private:
    int _curRatingStar = 0;
};

// Decides when to ask for a rating: past level 9, at most once a day and five minutes
// apart, until the player has been sent to the store once.
class RatingSystem : public VeySystem {
public:
    static constexpr int MaxTimeGapToShow = 300;  // seconds
    static constexpr const char* HasGotoTheMarketKey = "HasGotoTheMarketKey";
    static constexpr const char* DailyPassLevelKeyPrefix = "DailyPassLevelKey_";

    void Init() override;
    void Destroy() override {}

    RatingModel& Model() { return *_model; }
    bool CanShowRatingNow();
    void CheckAndShowRating();
    // "DailyPassLevelKey_" and today's local date as yyyy_MM_dd.
    static std::string TodayKey();

private:
    std::unique_ptr<RatingModel> _model;
};

// One of the five stars: lit up to the chosen count, and the fifth may blink.
class RatingClickableStar : public engine::Component {
public:
    engine::GameObject* _starOnImg = nullptr;
    engine::GameObject* _starOffImg = nullptr;
    int _starIndex = 1;
    engine::Animator* _reminderAnimator = nullptr;  // may be absent
    engine::Button* _starButton = nullptr;          // on the same object, found when made

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ShowBlink();
    void SetBlink(bool blink);
    bool IsLit() const;

private:
    void Light(int stars);
    engine::EventId _click = 0, _changed = 0;
};

// Five stars and a confirm button; any count of stars opens the store page.
class RatingStarDialog : public Veyloft::Dialog::Dialog {
public:
    RatingClickableStar* _lastStar = nullptr;
    engine::Button* _rateButton = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void OnRate();

private:
    engine::EventId _rate = 0;
};

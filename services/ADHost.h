#pragma once
#include <memory>
#include <string>

// What the ad flow needs from outside itself: the analytics hub's ad events, the
// ad-loading dialog, the toast window and localised texts. The analytics hub
// (StaticModule), the dialog manager with ADLoadingDialog, FloatingWindow and the
// localisation manager plug in here by installing one implementation; until then
// LoggingADHost writes each call to the log.
class IADHost {
public:
    virtual ~IADHost() = default;

    // Analytics, one call per hub operation of the same name.
    virtual void RewardTriger(const std::string& pos) = 0;
    virtual void WatchRewardAds(const std::string& pos) = 0;
    virtual void RewardLoading() = 0;
    virtual void RewardLoadingYes() = 0;
    virtual void RewardLoadingReplace() = 0;
    virtual void RewardLoadingNo() = 0;
    virtual void RewardCompleted() = 0;
    virtual void RewardCancel() = 0;
    virtual void ADInsertitialTriger(const std::string& pos) = 0;
    virtual void WatchInsertitialAds(const std::string& pos) = 0;
    virtual void ADInsertitialNo() = 0;

    // Screens. Closing a dialog that is not open does nothing.
    virtual void ShowADLoadingDialog() = 0;
    virtual void CloseADLoadingDialog() = 0;
    // A short toast message.
    virtual void ShowFloatingWindow(const std::string& text) = 0;
    virtual std::string GetTextByTag(const std::string& tag) = 0;
};

// Writes every call to the log under the title "ADHost"; a tag is its own text.
class LoggingADHost final : public IADHost {
public:
    void RewardTriger(const std::string& pos) override;
    void WatchRewardAds(const std::string& pos) override;
    void RewardLoading() override;
    void RewardLoadingYes() override;
    void RewardLoadingReplace() override;
    void RewardLoadingNo() override;
    void RewardCompleted() override;
    void RewardCancel() override;
    void ADInsertitialTriger(const std::string& pos) override;
    void WatchInsertitialAds(const std::string& pos) override;
    void ADInsertitialNo() override;
    void ShowADLoadingDialog() override;
    void CloseADLoadingDialog() override;
    void ShowFloatingWindow(const std::string& text) override;
    std::string GetTextByTag(const std::string& tag) override { return tag; }
};

// Holds the installed host for the run.
class ADHost {
public:
    static IADHost& Get();
    static void Install(std::unique_ptr<IADHost> host);

private:
    static std::unique_ptr<IADHost>& Slot();
};

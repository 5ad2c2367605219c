/*
 * Stands in for the surroundings of the ad flow in tests: the void calls each append one entry to
 * a list owned by the test, which then compares the whole sequence. The text lookup is the
 * exception, as it answers the caller and records nothing.
 */
#pragma once
#include <string>
#include <vector>

#include "services/ADHost.h"

// Writes down every call of the ad flow to the outside, in order, as "Name" or
// "Name:argument".
class RecordingADHost final : public IADHost {
public:
    // Keeps a reference, so the list must outlive this object and may be read or cleared by the
    // test between steps.
    explicit RecordingADHost(std::vector<std::string>& out) : _out(out) {}
    void RewardTriger(const std::string& pos) override { _out.push_back("RewardTriger:" + pos); }
    void WatchRewardAds(const std::string& pos) override {
        _out.push_back("WatchRewardAds:" + pos);
    }
    void RewardLoading() override { _out.push_back("RewardLoading"); }
    void RewardLoadingYes() override { _out.push_back("RewardLoadingYes"); }
    void RewardLoadingReplace() override { _out.push_back("RewardLoadingReplace"); }
    void RewardLoadingNo() override { _out.push_back("RewardLoadingNo"); }
    void RewardCompleted() override { _out.push_back("RewardCompleted"); }
    void RewardCancel() override { _out.push_back("RewardCancel"); }
    void ADInsertitialTriger(const std::string& pos) override {
        _out.push_back("ADInsertitialTriger:" + pos);
    }
    void WatchInsertitialAds(const std::string& pos) override {
        _out.push_back("WatchInsertitialAds:" + pos);
    }
    void ADInsertitialNo() override { _out.push_back("ADInsertitialNo"); }
    void ShowADLoadingDialog() override { _out.push_back("ShowADLoadingDialog"); }
    void CloseADLoadingDialog() override { _out.push_back("CloseADLoadingDialog"); }
    // The entry leaves out the Show of the method name: the text Hello is recorded as
    // FloatingWindow:Hello.
    void ShowFloatingWindow(const std::string& text) override {
        _out.push_back("FloatingWindow:" + text);
    }
    // The answer carries the tag itself, so a text built from it shows which tag was asked for,
    // whatever the language.
    std::string GetTextByTag(const std::string& tag) override { return "<" + tag + ">"; }

private:
    std::vector<std::string>& _out;
};

#pragma once
#include <string>

#include "engine/Component.h"

// Shown while a requested rewarded video is still loading: a "loading" label whose
// dots cycle and a bar that creeps towards full, closing the dialog when it gets
// there (about 9.75 s), unless the ad flow closes it first.
//
// Until the dialog framework exists this is a plain component on its own object:
// Show and Close switch that object, and the label and bar are the two small
// interfaces below, which the UI toolkit's text label and filled progress bar
// implement. Both are optional.
class ADLoadingDialog : public engine::Component {
public:
    class ILabel {
    public:
        virtual ~ILabel() = default;
        virtual std::string Text() const = 0;
        virtual void SetText(const std::string& text) = 0;
    };
    // A bar that moves its fill towards a target at its own speed.
    class IProgressBar {
    public:
        virtual ~IProgressBar() = default;
        virtual void ResetToEmpty() = 0;
        virtual void MoveTowards(float target) = 0;
    };

    ILabel* loadingText = nullptr;       // not owned
    IProgressBar* progressBar = nullptr;  // not owned
    float timeSum = 0;        // seconds since the dialog opened
    float progressValue = 0;  // 0..1
    bool showAnim = false;    // true while animating

    void Show();
    // Fill per second after `timeSum` seconds open.
    static float Speed(float timeSum);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    virtual void Close();

private:
    void AnimateLabel();
};

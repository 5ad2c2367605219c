#pragma once
#include <memory>
#include <string>

#include "framework/Dialog.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// Shown while a requested rewarded video is still loading: a "loading" label whose
// dots cycle and a bar that creeps towards full, closing the dialog when it gets
// there (about 9.75 s), unless the ad flow closes it first. The label and the bar
// are small interfaces (a text label and a filled bar implement them); both optional.
class ADLoadingDialog : public Veyloft::Dialog::Dialog {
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

    ILabel* loadingText = nullptr;        // not owned
    IProgressBar* progressBar = nullptr;  // not owned
    float timeSum = 0;                    // seconds since the dialog opened
    float progressValue = 0;              // 0..1
    bool showAnim = false;                // true while animating

    void Show();
    // Points the label at a UI text; the dialog keeps the adapter.
    void BindLabel(engine::Text* text);
    // Fill per second after `timeSum` seconds open.
    static float Speed(float timeSum);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    virtual void Close();

private:
    void AnimateLabel();
    std::unique_ptr<ILabel> _ownLabel;
};

// A bar whose fill image moves towards its target at a steady speed, so jumps in the
// target read as a smooth sweep.
class FilledProgressBar : public engine::Component, public ADLoadingDialog::IProgressBar {
public:
    engine::Image* fill = nullptr;  // horizontal fill
    float speed = 1.5f;             // fill per second

    void ResetToEmpty() override;
    void MoveTowards(float target) override { _target = target; }
    float Target() const { return _target; }
    void Update() override;

private:
    float _target = 0;
};

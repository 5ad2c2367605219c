/*
 * Runs a timed wait display: each frame the dialog advances its progress, passes it to the bar as
 * a target and closes itself once full. OnEnable resets the progress, so each opening starts from
 * zero. The bar sweeps towards its target in its own Update.
 */
#include "screens/ADLoadingDialog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "services/ADHost.h"

namespace {
constexpr int kFramesPerDot = 30;
constexpr std::size_t kMaxDots = 3;

// Holds the text weakly: once it is destroyed, reads give an empty string and writes do nothing.
class TextLabel final : public ADLoadingDialog::ILabel {
public:
    explicit TextLabel(engine::Text* text) : _text(engine::MakeWeak(text)) {}
    std::string Text() const override { return _text ? _text->text : std::string(); }
    void SetText(const std::string& t) override {
        if (_text) _text->text = t;
    }

private:
    engine::Weak<engine::Text> _text;
};
}  // namespace

// The rate falls in steps: 4 s at 0.17 gives 0.68, 3 s at 0.07 brings 0.89, and the last 0.11 at
// 0.04 takes 2.75 s.
float ADLoadingDialog::Speed(float seconds) {
    if (seconds <= 4.f) return 0.17f;
    if (seconds <= 7.f) return 0.07f;
    if (seconds <= 10.f) return 0.04f;
    return 0.01f;
}

void ADLoadingDialog::Show() {
    Activate();
}

void ADLoadingDialog::Close() {
    Deactivate();
}

void ADLoadingDialog::BindLabel(engine::Text* text) {
    _ownLabel = text ? std::make_unique<TextLabel>(text) : nullptr;
    loadingText = _ownLabel.get();
}

// Clears the target as well as the fill, or the next Update would sweep back towards the old
// target.
void FilledProgressBar::ResetToEmpty() {
    _target = 0;
    if (fill) fill->fillAmount = 0;
}

void FilledProgressBar::Update() {
    if (!fill) return;
    // Unscaled time keeps the sweep moving when the game's time scale is 0.
    const float step = speed * engine::Engine::Get().time().unscaledDeltaTime();
    const float now = fill->fillAmount;
    fill->fillAmount =
        now < _target ? std::min(_target, now + step) : std::max(_target, now - step);
}

void ADLoadingDialog::OnEnable() {
    timeSum = 0;
    progressValue = 0;
    if (progressBar) progressBar->ResetToEmpty();
    showAnim = true;
}

void ADLoadingDialog::OnDisable() {
    showAnim = false;
}

void ADLoadingDialog::AnimateLabel() {
    if (!loadingText || engine::Engine::Get().time().frameCount() % kFramesPerDot != 0) return;
    std::string text = loadingText->Text() + ".";
    const std::size_t firstDot = text.find('.');
    // Counts from the first dot to the end: a fourth character there restores the plain text.
    if (firstDot != std::string::npos && text.size() - firstDot > kMaxDots) {
        text = ADHost::Get().GetTextByTag("loading");
    }
    loadingText->SetText(text);
}

void ADLoadingDialog::Update() {
    if (!showAnim) return;
    AnimateLabel();
    // Tested before advancing, so the full target reaches the bar a frame before the dialog
    // closes.
    if (progressValue >= 1.f) {
        showAnim = false;
        Close();
        return;
    }
    const float dt = engine::Engine::Get().time().deltaTime();
    timeSum += dt;
    progressValue = std::min(1.f, progressValue + Speed(timeSum) * dt);
    if (progressBar) progressBar->MoveTowards(progressValue);
}
